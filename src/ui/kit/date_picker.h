#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace kalinor {

// A month calendar that pops up under a control: the month and year ("Март 2024") with buttons
// for the previous and next month, the weekdays Пн…Вс and the days of the month, today outlined
// and the chosen day filled. Days outside minimum…maximum cannot be chosen.
// Keys: the arrows move the day, PageUp/PageDown the month (a move past a bound stops at it),
// Enter picks the day, Escape closes. The popup deletes itself when closed.
// Object names: "date-picker", its days "date-picker-day-YYYY-MM-DD", the month buttons
// "date-picker-previous" and "date-picker-next".
class DatePicker : public QWidget
{
    Q_OBJECT

public:
    DatePicker(QDate selected, QDate minimum, QDate maximum, QWidget *anchor);

    // Places the calendar at `anchorRect` (global coordinates) inside the window and shows it
    // with the keyboard on the chosen day.
    void open(const QRect &anchorRect);

    // The day under the keyboard and the month shown.
    QDate cursorDate() const { return m_cursor; }
    QString title() const;

Q_SIGNALS:
    void datePicked(QDate date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void moveCursor(QDate date);
    void showMonth();
    void focusCursorDay(Qt::FocusReason reason);
    void pick(QDate date);

    QDate m_selected;
    QDate m_minimum;
    QDate m_maximum;
    QDate m_cursor;
    QDate m_today;
    QLabel *m_title;
    QToolButton *m_previous;
    QToolButton *m_next;
    QWidget *m_grid;
    QList<QAbstractButton *> m_days;
    QRect m_anchorRect;
};

} // namespace kalinor
