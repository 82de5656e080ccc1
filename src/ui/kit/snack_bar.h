#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace kalinor {

// A short message at the bottom of the window that goes by itself, with an optional action.
class SnackBar : public QWidget
{
    Q_OBJECT

public:
    // Shows the message over the window of `anchor` for `durationMs`, replacing an earlier one.
    static SnackBar *show(QWidget *anchor, const QString &text, int durationMs = 4000,
                          const QString &actionText = {}, std::function<void()> action = {});
    // The message on screen in the window of `anchor`, if any.
    static SnackBar *current(QWidget *anchor);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SnackBar(QWidget *window, const QString &text, const QString &actionText,
             std::function<void()> action);
    void place();

    QLabel *m_label;
};

} // namespace kalinor
