#pragma once

#include "domain/tutor_models.h"
#include "ui/kit/row_button.h"

namespace kalinor {

// One student in the roster's list beside the selected card: a round avatar with the first
// letter of the name, the name on one line, the subject (or "Без предмета") under it, and a small
// red badge with the balance when the student owes money. The selected row is tinted and edged
// in the accent colour (its avatar filled with it); screen readers hear a radio button, checked
// while selected. A click selects it, Enter opens it, Up and Down ask for the neighbouring row.
// Painted in one go, of one height; rows are reused for other students.
class StudentRosterRow : public RowButton
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 64;

    explicit StudentRosterRow(QWidget *parent = nullptr);

    // Shows a student (or the same one changed): repainted only when something differs.
    void showStudent(const Student &student);
    void forgetStudent();
    const QString &studentId() const { return m_id; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    const QString &letter() const { return m_letter; }
    const QString &detail() const { return m_detail; }
    // The debt shown in the badge; empty without a debt.
    const QString &badge() const { return m_badge; }

    QSize sizeHint() const override { return {0, rowHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void activated(const QString &studentId);
    void stepRequested(int step);

protected:
    void nextCheckState() override { } // the owner says which row is selected
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_id;
    QString m_name;
    QString m_letter;
    QString m_detail;
    QString m_badge;
};

} // namespace kalinor
