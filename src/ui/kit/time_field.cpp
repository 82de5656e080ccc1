/*
 * Adds a quarter-hour picker to a text field. The clock button and the keys caught by eventFilter
 * both call showPopup. showPopup builds a SelectPopup of the day's 96 times, opens it over the
 * field and writes the chosen time back. m_popupOpen is cleared by the popup's closed signal and
 * read by popup() and by showPopup's guard, so a request while a list is open does nothing.
 */
#include "time_field.h"

#include "buttons.h"
#include "domain/formatters.h"
#include "select_popup.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace kalinor {

namespace {

constexpr int stepMinutes = 15;
constexpr int minutesPerDay = 24 * 60;
constexpr int visibleRows = 8; // two hours; the rest of the day scrolls

// Gives "00:00", "00:15" … "23:45": 96 entries.
QStringList quarterHours()
{
    QStringList times;
    for (int minute = 0; minute < minutesPerDay; minute += stepMinutes)
        times.append(QTime(minute / 60, minute % 60).toString(QStringLiteral("HH:mm")));
    return times;
}

} // namespace

TimeField::TimeField(const QString &label, QWidget *parent)
    : TextField(label, QStringLiteral("ЧЧ:ММ"), {}, parent)
    , m_label(label)
    , m_button(iconButton(QStringLiteral("schedule"), QStringLiteral("Выбрать время")))
{
    edit()->setInputMethodHints(Qt::ImhPreferNumbers);
    edit()->installEventFilter(this);
    // The keyboard opens the list from the field itself, so the button stays out of the Tab
    // chain.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setIconSize(QSize(20, 20));
    addTrailing(m_button);
    connect(m_button, &QToolButton::clicked, this, &TimeField::showPopup);
    // textEdited fires on the user's typing, not on setText, so a choice from the list emits
    // timeEdited itself.
    connect(edit(), &QLineEdit::textEdited, this, &TimeField::timeEdited);
}

std::optional<QTime> TimeField::time() const
{
    return parseTimeOfDay(text());
}

bool TimeField::validate()
{
    const bool valid = time().has_value();
    setError(valid ? QString() : QStringLiteral("Введите ЧЧ:ММ"));
    return valid;
}

SelectPopup *TimeField::popup() const
{
    // A popup that has closed but is not yet deleted counts as none; the QPointer is null once the
    // popup is deleted.
    return m_popupOpen ? m_popup.data() : nullptr;
}

void TimeField::showPopup()
{
    if (popup())
        return;
    const QStringList times = quarterHours();
    const std::optional<QTime> typed = time();
    // Only a time on a quarter is marked: 9:30 is "09:30", row 38, while 9:31 finds no row and
    // gives -1.
    const int exact = typed ? int(times.indexOf(typed->toString(QStringLiteral("HH:mm")))) : -1;
    m_popup = new SelectPopup(times, exact, m_label, this);
    m_popup->setObjectName(edit()->objectName() + QStringLiteral("-popup"));
    m_popup->setMaximumRows(visibleRows);
    if (typed) {
        // The quarter at or after the typed time, so that the list opens where the user is.
        const int minutes = typed->hour() * 60 + typed->minute();
        // Rounds up: 9:31 is minute 571, and (571 + 14) / 15 = 39, the row "09:45". 23:50 gives
        // 96, which the modulo wraps to row 0, "00:00".
        m_popup->setCursorRow(((minutes + stepMinutes - 1) / stepMinutes) % int(times.size()));
    }
    connect(m_popup, &SelectPopup::chosen, this, [this, times](int index) {
        edit()->setText(times[index]);
        Q_EMIT timeEdited();
    });
    connect(m_popup, &SelectPopup::closed, this, [this] { m_popupOpen = false; });
    m_popupOpen = true;
    m_popup->open(QRect(edit()->mapToGlobal(QPoint(0, 0)), edit()->size()));
}

bool TimeField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool alt = key->modifiers().testFlag(Qt::AltModifier);
        // Returning true keeps the key from reaching the line edit.
        if (key->key() == Qt::Key_F4 || key->key() == Qt::Key_Down
            || (alt && key->key() == Qt::Key_Up)) {
            showPopup();
            return true;
        }
    }
    return TextField::eventFilter(watched, event);
}

} // namespace kalinor
