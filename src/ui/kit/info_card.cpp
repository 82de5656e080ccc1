/*
 * Paints a rounded card with a layered shadow and a border, raised by up to 4 px under the mouse.
 * Enter and leave animate m_lift between 0 and 1, each step repaints, and the paint derives the
 * card's offset, shadow colour and border colour from that one value.
 */
#include "info_card.h"

#include "theme.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace kalinor {

namespace {

constexpr qreal radius = 20;

} // namespace

InfoCard::InfoCard(int padding, QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    // Contents stay inside the painted card, which is inset by liftRoom above and below.
    setContentsMargins(padding, padding + liftRoom, padding, padding + liftRoom);
    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_lift = value.toReal();
        update();
    });
}

void InfoCard::animateTo(qreal target)
{
    m_animation->stop();
    // Starting from the current lift lets a leave during the rise turn back from where the card
    // is, without a jump.
    m_animation->setStartValue(m_lift);
    m_animation->setEndValue(target);
    m_animation->start();
}

void InfoCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    animateTo(1);
    QWidget::enterEvent(event);
}

void InfoCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    animateTo(0);
    QWidget::leaveEvent(event);
}

void InfoCard::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal lift = 4 * m_lift;
    // At rest the card is inset 4 px top and bottom; fully lifted, lift is 4, so it starts at the
    // top and ends 8 px above the bottom.
    const QRectF card = QRectF(rect()).adjusted(0, liftRoom - lift, 0, -liftRoom - lift);

    // The shadow: a few widening translucent outlines below the card.
    const QColor restShadow =
        theme.dark ? withAlpha(Qt::black, 0.18) : withAlpha(theme.onSurface, 0.02);
    const QColor liftedShadow = withAlpha(theme.primary, 0.08);
    const qreal offset = 2 + 2 * m_lift; // kept inside the room below the card
    // The outermost outline, step 3, is the widest and gets a third of the shade's alpha; step 1
    // gets all of it.
    for (int step = 3; step >= 1; --step) {
        QColor shade = m_lift > 0.5 ? liftedShadow : restShadow;
        shade.setAlphaF(shade.alphaF() * (4 - step) / 3.0f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(
            card.translated(0, offset / 2).adjusted(-step, -step + 1, step, step), radius + step,
            radius + step);
    }

    QColor border =
        theme.dark ? withAlpha(theme.onSurface, 0.08) : withAlpha(theme.onSurface, 0.04);
    if (m_lift > 0) {
        const QColor hoverBorder = withAlpha(theme.primary, 0.30);
        // Every channel, alpha included, moves linearly toward the hover border; at lift 0.5 it is
        // halfway.
        border = QColor::fromRgbF(
            border.redF() + (hoverBorder.redF() - border.redF()) * float(m_lift),
            border.greenF() + (hoverBorder.greenF() - border.greenF()) * float(m_lift),
            border.blueF() + (hoverBorder.blueF() - border.blueF()) * float(m_lift),
            border.alphaF() + (hoverBorder.alphaF() - border.alphaF()) * float(m_lift));
    }
    painter.setBrush(theme.card);
    painter.setPen(QPen(border, 1.5));
    // The 0.75 inset keeps the 1.5 px pen wholly inside the card.
    painter.drawRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
}

} // namespace kalinor
