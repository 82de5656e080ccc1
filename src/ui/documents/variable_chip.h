#pragma once

#include <QAbstractButton>

namespace kalinor {

// One variable of the catalogue as a chip: its name, " · " and its value on one line no wider
// than maximumWidth, cut with "…"; the text (and what screen readers hear) is the whole line.
class VariableChip : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int maximumWidth = 260;

    VariableChip(const QString &variable, const QString &label, QWidget *parent = nullptr);

    const QString &variable() const { return m_variable; }
    void setValue(const QString &value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_variable;
    QString m_value;
};

} // namespace kalinor
