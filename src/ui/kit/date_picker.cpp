/*
 * Implements a popup month calendar. It has a fixed grid of 42 reused day buttons, and showMonth
 * refills them for the month that holds the cursor date, hiding the cells outside that month.
 * Every move goes through moveCursor: the keys, the month buttons and the constructor's start all
 * clamp the cursor to minimum…maximum, and showMonth then redraws the title, the month buttons'
 * enabled state and each cell. Day buttons pass the navigation keys up to the popup, which moves
 * the cursor and then focuses the cursor's cell. pick emits datePicked and closes the popup, which
 * then deletes itself.
 */
#include "date_picker.h"

#include "buttons.h"
#include "popup_surface.h"
#include "theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

// A cell is 40 pixels square. Seven columns by six rows make 42 cells, which is enough for any
// month: a 31-day month starting on Sunday needs 6 + 31 = 37 cells.
constexpr int cell = 40;
constexpr int columns = 7;
constexpr int rows = 6;

// One Russian locale, built on first use, names the months, weekdays and accessible dates whatever
// the system locale is.
const QLocale &russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// Upper-cases only the first character, so a lower-case name such as "март" becomes "Март". An
// empty string stays empty.
QString capitalized(const QString &text)
{
    return text.left(1).toUpper() + text.mid(1);
}

// One day of the month: a circle filled in the primary colour when chosen, outlined when it is
// today, with a ring while it has the keyboard.
class DayButton final : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

    // Refills a reused cell for one date. The text is the day number, the object name carries the
    // ISO date, and the accessible name is the full date with its weekday plus the today and
    // chosen marks. A cell that is not allowed is disabled, so it cannot be clicked. setVisible
    // undoes a hide left from an earlier month.
    void setDay(QDate date, bool chosen, bool today, bool allowed)
    {
        m_date = date;
        m_chosen = chosen;
        m_today = today;
        setText(QString::number(date.day()));
        setObjectName(QStringLiteral("date-picker-day-") + date.toString(Qt::ISODate));
        QString name = russian().toString(date, QStringLiteral("d MMMM yyyy, dddd"));
        if (today)
            name += QStringLiteral(", сегодня");
        if (chosen)
            name += QStringLiteral(", выбрано");
        setAccessibleName(name);
        setEnabled(allowed);
        setVisible(true);
        update();
    }

    QDate date() const { return m_date; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Moving and picking belong to the calendar around the days.
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // An ignored key event goes on to the parent, m_grid, and from there to
            // DatePicker::keyPressEvent. Other keys, such as Space, keep the ordinary button
            // behaviour.
            event->ignore();
            return;
        default:
            QAbstractButton::keyPressEvent(event);
        }
    }

    // Draws in layers. A filled 17-pixel disc marks the chosen day; otherwise a translucent disc
    // shows hover or press. A 1-pixel ring at 16.5 marks today unless it is chosen, and a 2-pixel
    // focus ring at 19 still fits inside the 40-pixel cell. The text colour goes by priority:
    // disabled, then chosen, then today, then plain.
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette &theme = Theme::palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        painter.setPen(Qt::NoPen);
        if (m_chosen) {
            painter.setBrush(theme.primary);
            painter.drawEllipse(centre, 17, 17);
        } else if (isEnabled() && (isDown() || underMouse())) {
            painter.setBrush(withAlpha(theme.onSurface, isDown() ? 0.12 : 0.08));
            painter.drawEllipse(centre, 17, 17);
        }
        if (m_today && !m_chosen) {
            painter.setPen(QPen(theme.primary, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, 16.5, 16.5);
        }
        if (hasFocus()) {
            painter.setPen(QPen(theme.primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, 19, 19);
        }
        const QColor text = !isEnabled() ? withAlpha(theme.onSurface, 0.38)
            : m_chosen                   ? theme.onPrimary
            : m_today                    ? theme.primary
                                         : theme.onSurface;
        painter.setPen(text);
        painter.setFont(Theme::font(10, m_chosen || m_today ? QFont::Medium : QFont::Normal));
        painter.drawText(rect(), Qt::AlignCenter, this->text());
    }

private:
    QDate m_date;
    bool m_chosen = false;
    bool m_today = false;
};

// The static cast holds because the constructor fills m_days only with DayButton objects.
DayButton *dayButton(QAbstractButton *button)
{
    return static_cast<DayButton *>(button);
}

} // namespace

// The cursor starts at the selected date clamped into range, so a selection outside the bounds
// opens on the month of the nearest bound. std::clamp needs minimum not after maximum. Qt::Popup
// makes this a top-level popup that closes on a click outside it.
DatePicker::DatePicker(QDate selected, QDate minimum, QDate maximum, QWidget *anchor)
    : QWidget(anchor, Qt::Popup)
    , m_selected(selected)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_cursor(std::clamp(selected, minimum, maximum))
    , m_today(QDate::currentDate())
    , m_title(new QLabel(this))
    , m_previous(
          iconButton(QStringLiteral("chevron_left"), QStringLiteral("Предыдущий месяц"), this))
    , m_next(iconButton(QStringLiteral("chevron_right"), QStringLiteral("Следующий месяц"), this))
    , m_grid(new QWidget(this))
{
    // Every close, whether from Escape, a pick or a click outside, destroys the popup, so each
    // opening builds a new DatePicker.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("date-picker"));
    setAccessibleName(QStringLiteral("Выбор даты"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 0, 0);
    m_title->setObjectName(QStringLiteral("date-picker-title"));
    m_title->setProperty("role", QStringLiteral("strong"));
    header->addWidget(m_title, 1);
    m_previous->setObjectName(QStringLiteral("date-picker-previous"));
    m_next->setObjectName(QStringLiteral("date-picker-next"));
    header->addWidget(m_previous);
    header->addWidget(m_next);
    column->addLayout(header);

    auto *weekdays = new QHBoxLayout;
    weekdays->setSpacing(0);
    // The weekday headers run Monday to Sunday, matching the Monday-first offset used in
    // showMonth.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        auto *initial = new QLabel(capitalized(russian().dayName(day, QLocale::ShortFormat)), this);
        initial->setAlignment(Qt::AlignCenter);
        initial->setFixedSize(cell, cell);
        initial->setProperty("role", QStringLiteral("caption"));
        weekdays->addWidget(initial);
    }
    column->addLayout(weekdays);

    m_grid->setFixedSize(columns * cell, rows * cell);
    // Cells are placed by hand: cell i sits in column i % 7 and row i / 7. For example, cell 9
    // lands at x 80, y 40.
    for (int i = 0; i < columns * rows; ++i) {
        auto *day = new DayButton(m_grid);
        day->setGeometry((i % columns) * cell, (i / columns) * cell, cell, cell);
        day->setAttribute(Qt::WA_Hover);
        day->setCursor(Qt::PointingHandCursor);
        // The date is read when the click happens, because showMonth reuses the same cell for
        // other dates.
        connect(day, &QAbstractButton::clicked, this, [this, day] { pick(day->date()); });
        m_days.append(day);
    }
    column->addWidget(m_grid);

    // addMonths keeps the day where the new month has it, else it takes the last day, so 31
    // January moves to the end of February.
    connect(m_previous, &QToolButton::clicked, this,
            [this] { moveCursor(m_cursor.addMonths(-1)); });
    connect(m_next, &QToolButton::clicked, this, [this] { moveCursor(m_cursor.addMonths(1)); });
    showMonth();
}

// The size hint is taken first, and popupGeometry places the popup against anchorRect within the
// parent window's bounds. m_anchorRect is kept for mousePressEvent. focusCursorDay runs after show
// because it skips cells that are not visible.
void DatePicker::open(const QRect &anchorRect)
{
    const QSize size = sizeHint();
    m_anchorRect = anchorRect;
    setGeometry(popupGeometry(anchorRect, size, popupBounds(parentWidget()), size.height()));
    show();
    focusCursorDay(Qt::PopupFocusReason);
}

// For March 2024 this gives "Март 2024".
QString DatePicker::title() const
{
    return capitalized(russian().standaloneMonthName(m_cursor.month())) + QLatin1Char(' ')
        + QString::number(m_cursor.year());
}

// Up and Down step a whole week of 7 days, so Up from 20 March lands on 13 March; a step into
// another month changes the month shown. Keys not listed go to QWidget and skip the refocus below.
void DatePicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moveCursor(m_cursor.addDays(-1));
        break;
    case Qt::Key_Right:
        moveCursor(m_cursor.addDays(1));
        break;
    case Qt::Key_Up:
        moveCursor(m_cursor.addDays(-columns));
        break;
    case Qt::Key_Down:
        moveCursor(m_cursor.addDays(columns));
        break;
    case Qt::Key_PageUp:
        moveCursor(m_cursor.addMonths(-1));
        break;
    case Qt::Key_PageDown:
        moveCursor(m_cursor.addMonths(1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pick(m_cursor);
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The keyboard follows the day it moved to.
    focusCursorDay(Qt::OtherFocusReason);
}

// Paints the shared popup surface behind the child widgets.
void DatePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPopupSurface(painter, rect());
}

void DatePicker::mousePressEvent(QMouseEvent *event)
{
    // Every press is handed, with the anchor rectangle saved by open, to
    // keepAnchorPressFromReopening before the default handling.
    keepAnchorPressFromReopening(this, m_anchorRect, event);
    QWidget::mousePressEvent(event);
}

// Clamping makes a move past a bound stop at it. With maximum 15 March and the cursor on 10 March,
// PageDown computes 10 April and sets the cursor to 15 March.
void DatePicker::moveCursor(QDate date)
{
    m_cursor = std::clamp(date, m_minimum, m_maximum);
    showMonth();
}

// first and last bound the cursor's month. Each month button is enabled only when the neighbouring
// month has a day inside the range.
void DatePicker::showMonth()
{
    m_title->setText(title());
    const QDate first(m_cursor.year(), m_cursor.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    m_previous->setEnabled(first > m_minimum);
    m_next->setEnabled(last < m_maximum);
    // This is the number of Monday-first cells before the 1st. A month starting on Wednesday has
    // offset 2, so cells 0 and 1 fall before the 1st and are hidden.
    const int offset = first.dayOfWeek() - Qt::Monday;
    for (int i = 0; i < m_days.size(); ++i) {
        auto *day = dayButton(m_days[i]);
        const QDate date = first.addDays(i - offset);
        if (date < first || date > last) {
            day->hide();
            continue;
        }
        day->setDay(date, date == m_selected, date == m_today,
                    date >= m_minimum && date <= m_maximum);
        // Only the day under the keyboard is in the Tab chain: the arrows reach the others.
        day->setFocusPolicy(date == m_cursor ? Qt::StrongFocus : Qt::NoFocus);
    }
}

// Since showMonth always follows the cursor, the cursor's date lies in the shown month, and at
// most one visible cell matches it.
void DatePicker::focusCursorDay(Qt::FocusReason reason)
{
    for (QAbstractButton *day : std::as_const(m_days)) {
        if (day->isVisible() && dayButton(day)->date() == m_cursor)
            day->setFocus(reason);
    }
}

// Dates out of range are ignored. The signal is emitted before close, which then schedules the
// deletion of the popup.
void DatePicker::pick(QDate date)
{
    if (date < m_minimum || date > m_maximum)
        return;
    m_selected = date;
    Q_EMIT datePicked(date);
    close();
}

} // namespace kalinor
