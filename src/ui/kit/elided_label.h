#pragma once

#include <QLabel>
#include <QString>

namespace kalinor {

// One line of text that shortens itself with "…" when its room is too narrow, instead of
// pushing its row wider; the whole text stays in the tooltip and the accessible name.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_fullText;
};

} // namespace kalinor
