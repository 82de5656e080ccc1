/*
 * Paints one roster row entirely in paintEvent from texts cached by showStudent. showStudent
 * derives the name, the initial letter, the detail line and a debt badge from a Student, and
 * repaints only when one of them changes. paintEvent draws the card's fill and outline, the press
 * or hover overlay, and the focus ring. It then draws the avatar, the optional badge on the right,
 * and the name and detail elided into the width left between them. The checked state mirrors the
 * selection, but only setSelected changes it, because nextCheckState does nothing. Enter emits
 * activated with the id, and Up and Down emit stepRequested with -1 or 1.
 */
#include "student_roster_row.h"

#include "domain/formatters.h"
#include "ui/kit/accessibility.h"
#include "ui/kit/theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace kalinor {

namespace {

// Layout sizes in pixels: corner radius, side padding, avatar diameter, gaps, and the badge's
// padding and height.
constexpr qreal radius = 14;
constexpr int sidePadding = 12;
constexpr int avatarSize = 40;
constexpr int textGap = 12;
constexpr int badgePadding = 8;
constexpr int badgeHeight = 22;
constexpr int linesGap = 2;

// The same font functions serve painting and measuring, so the line heights used for centring
// match the drawn text.
QFont nameFont()
{
    return Theme::font(10, QFont::Bold);
}

QFont detailFont()
{
    return Theme::font(9);
}

QFont letterFont()
{
    return Theme::font(12, QFont::Bold);
}

} // namespace

StudentRosterRow::StudentRosterRow(QWidget *parent)
    : RowButton(parent)
{
    // Checkable so that the checked state can carry the selection.
    setCheckable(true);
    setProperty("choice", true); // one student of the list: a radio button to screen readers
    installKitAccessibility();
    // A fixed height, taken from sizeHint's rowHeight.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StudentRosterRow::showStudent(const Student &student)
{
    // The full name is shown and read aloud, while the letter comes from the trimmed `name` field
    // alone.
    const QString name = student.fullName();
    const QString shownName = student.name.trimmed();
    // Example: "  анна" gives "А"; an empty name gives "?".
    const QString letter = shownName.isEmpty() ? QStringLiteral("?") : shownName.left(1).toUpper();
    const QString subject = student.subject.trimmed();
    const QString detail = subject.isEmpty() ? QStringLiteral("Без предмета") : subject;
    // A badge only for a negative balance: -1500 shows money(-1500), while zero or above shows
    // none.
    const QString badge = student.balance < 0 ? money(student.balance) : QString();
    // The id is stored before the early return, so a reused row showing identical texts still
    // reports the right student.
    m_id = student.id;
    if (name == m_name && letter == m_letter && detail == m_detail && badge == m_badge)
        return;
    m_name = name;
    m_letter = letter;
    m_detail = detail;
    m_badge = badge;
    setAccessibleName(name);
    // Example: "Математика, долг " followed by the badge text, or just the detail when there is no
    // debt.
    setAccessibleDescription(badge.isEmpty() ? detail : detail + QStringLiteral(", долг ") + badge);
    update();
}

void StudentRosterRow::forgetStudent()
{
    m_id.clear();
}

void StudentRosterRow::setSelected(bool selected)
{
    if (selected != isChecked())
        setChecked(selected);
}

void StudentRosterRow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a row with no student is consumed and emits nothing.
        if (!m_id.isEmpty())
            Q_EMIT activated(m_id);
        return;
    case Qt::Key_Up:
        // Up and Down are consumed here; the owner decides which row is the neighbour.
        Q_EMIT stepRequested(-1);
        return;
    case Qt::Key_Down:
        Q_EMIT stepRequested(1);
        return;
    default:
        // All other keys keep RowButton's behaviour.
        RowButton::keyPressEvent(event);
    }
}

void StudentRosterRow::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    const bool selected = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 so that the border of up to 2 pixels is not clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);

    // Selected: a 0.10 accent tint with a 1.5-pixel accent border. Otherwise the card colour with
    // a faint outline, 0.10 in dark themes and 0.08 in light ones.
    painter.setBrush(selected ? withAlpha(theme.primary, 0.10) : theme.card);
    painter.setPen(
        QPen(selected ? theme.primary : withAlpha(theme.onSurface, theme.dark ? 0.10 : 0.08),
             selected ? 1.5 : 1));
    painter.drawRoundedRect(box, radius, radius);
    // Drawn over the base: a 0.10 tint while pressed, 0.05 while hovered.
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(theme.primary, isDown() ? 0.10 : 0.05));
        painter.drawRoundedRect(box, radius, radius);
    }
    // The focus ring goes on top of every fill.
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.primary, 2));
        painter.drawRoundedRect(box, radius, radius);
    }

    // Centred vertically: at the row height of 64 the avatar's top is (64 - 40) / 2 = 12.
    const QRect avatar(sidePadding, (height() - avatarSize) / 2, avatarSize, avatarSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected ? theme.primary : withAlpha(theme.primary, 0.14));
    painter.drawEllipse(avatar);
    painter.setFont(letterFont());
    painter.setPen(selected ? theme.onPrimary : theme.primary);
    painter.drawText(avatar, Qt::AlignCenter, m_letter);

    int right = width() - sidePadding;
    if (!m_badge.isEmpty()) {
        const QFont font = Theme::font(9, QFont::Medium);
        // Text advance plus 8 on each side; a 60-pixel text gives a 76-pixel badge whose right
        // edge sits 12 from the row's edge.
        const int badgeWidth = QFontMetrics(font).horizontalAdvance(m_badge) + 2 * badgePadding;
        const QRect badge(right - badgeWidth, (height() - badgeHeight) / 2, badgeWidth,
                          badgeHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(theme.error, 0.14));
        painter.drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
        painter.setFont(font);
        painter.setPen(theme.error);
        painter.drawText(badge, Qt::AlignCenter, m_badge);
        // The texts then stop 12 pixels before the badge.
        right = badge.left() - textGap;
    }

    // avatar.right() is 12 + 40 - 1 = 51, so the texts start at 51 + 1 + 12 = 64.
    const int left = avatar.right() + 1 + textGap;
    // Clamped to 0 so a very narrow row yields no negative width.
    const int textWidth = std::max(0, right - left);
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics detailMetrics(detailFont());
    // Centres the two lines and the gap between them as one block.
    const int top = (height() - nameMetrics.height() - linesGap - detailMetrics.height()) / 2;
    painter.setFont(nameFont());
    painter.setPen(theme.onSurface);
    painter.drawText(QRect(left, top, textWidth, nameMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_name, Qt::ElideRight, textWidth));
    painter.setFont(detailFont());
    painter.setPen(theme.onSurfaceVariant);
    painter.drawText(
        QRect(left, top + nameMetrics.height() + linesGap, textWidth, detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        detailMetrics.elidedText(m_detail, Qt::ElideRight, textWidth));
}

} // namespace kalinor
