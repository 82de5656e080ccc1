/*
 * Paints a fixed pixmap over part of its parent with an opacity animated from 1 to 0, repainting
 * at each step, and deletes itself once the animation finishes; the animation is its child and
 * goes with it.
 */
#include "fading_snapshot.h"

#include <QPainter>
#include <QVariantAnimation>

namespace kalinor {

FadingSnapshot::FadingSnapshot(const QPixmap &picture, const QRect &geometry, int durationMs,
                               QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setObjectName(QStringLiteral("fading-snapshot"));
    // Clicks pass through to whatever lies under the fading picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(geometry);
    raise();
    show();
    auto *fade = new QVariantAnimation(this);
    fade->setDuration(durationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
    connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
    fade->start();
}

void FadingSnapshot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(0, 0, m_picture);
}

} // namespace kalinor
