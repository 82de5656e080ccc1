#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>

namespace kalinor {

// What a day cell of a month grid shows.
struct CalendarCellLook
{
    // A line or an icon under the day number; `error` draws it in the error colour.
    struct Mark
    {
        QString text; // the line's text, or the icon's name
        bool error = false;

        friend bool operator==(const Mark &, const Mark &) = default;
    };

    int day = 0;
    bool inMonth = true; // outside the focused month the number is dimmed
    bool selected = false; // bold number on a highlighted background
    bool errorBorder = false;
    QList<Mark> lines;
    QList<Mark> icons; // a row of small icons under the lines
    QString label; // what a screen reader reads

    friend bool operator==(const CalendarCellLook &, const CalendarCellLook &) = default;
};

// One painted day of a month grid: a button (pressed with the mouse, Space or Enter) that asks
// its grid to move the keyboard focus when an arrow key is pressed on it.
class CalendarDayCell : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CalendarDayCell(QWidget *parent = nullptr);

    void setLook(const CalendarCellLook &look);
    const CalendarCellLook &look() const { return m_look; }

Q_SIGNALS:
    // An arrow key: `columns` and `rows` to go, each -1, 0 or 1.
    void stepRequested(int columns, int rows);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    CalendarCellLook m_look;
};

} // namespace kalinor
