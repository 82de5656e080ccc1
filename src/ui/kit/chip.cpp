/*
 * Gives a QLabel a rounded tinted background per tone, with the text colour left to the
 * application style sheet through the "chip" property. StatusPill maps a student status onto these
 * tones.
 */
#include "chip.h"

#include "theme.h"

#include <QPainter>
#include <QStyle>

namespace kalinor {

Chip::Chip(const QString &text, Tone tone, QWidget *parent)
    : QLabel(text, parent)
{
    setContentsMargins(10, 3, 10, 3);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTone(tone);
}

void Chip::setTone(Tone tone)
{
    // The text colour comes from the application's style sheet, by the "chip" property: a style
    // sheet of its own would make every chip parse and polish separately.
    const ThemePalette &theme = Theme::palette();
    const char *name = "neutral";
    switch (tone) {
    case Tone::neutral:
        m_fill = withAlpha(theme.onSurface, 0.06);
        break;
    case Tone::primary:
        m_fill = withAlpha(theme.primary, 0.12);
        name = "primary";
        break;
    case Tone::success:
        m_fill = withAlpha(theme.success, 0.14);
        name = "success";
        break;
    case Tone::warning:
        m_fill = withAlpha(theme.warning, 0.14);
        name = "warning";
        break;
    case Tone::muted:
        m_fill = withAlpha(theme.onSurface, 0.04);
        name = "muted";
        break;
    }
    const QString value = QLatin1StringView(name);
    // Only a changed property needs a re-polish, and only once the chip has been polished, so that
    // the style sheet applies the new colour.
    if (property("chip").toString() != value) {
        setProperty("chip", value);
        if (testAttribute(Qt::WA_WState_Polished)) {
            style()->unpolish(this);
            style()->polish(this);
        }
    }
    update();
}

void Chip::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    // Half the height as radius makes the ends fully round.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(rect(), radius, radius);
    // The painter is ended before QLabel paints its text on the same widget, over the fill.
    painter.end();
    QLabel::paintEvent(event);
}

namespace {

Chip::Tone statusTone(StudentStatus status)
{
    switch (status) {
    case StudentStatus::active:
        return Chip::Tone::success;
    case StudentStatus::paused:
        return Chip::Tone::warning;
    case StudentStatus::archived:
        // Archived falls through to muted.
        break;
    }
    return Chip::Tone::muted;
}

} // namespace

StatusPill::StatusPill(StudentStatus status, QWidget *parent)
    : Chip(label(status), statusTone(status), parent)
{ }

} // namespace kalinor
