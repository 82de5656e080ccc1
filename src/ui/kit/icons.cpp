/*
 * Renders named Material Icons glyphs into transparent pixmaps at the screen's pixel density, and
 * draws the arc of a busy indicator.
 */
#include "icons.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

namespace kalinor {

QPixmap materialPixmap(const QString &name, const QColor &color, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap has size × ratio device pixels but a logical size of `size`: at 24 and ratio 2 it
    // holds 48×48 pixels shown as 24×24.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(size);
    painter.setFont(font);
    painter.setPen(color);
    // The font turns the icon's name into its glyph through a ligature.
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
    return pixmap;
}

QIcon materialIcon(const QString &name, const QColor &color, int size)
{
    return QIcon(materialPixmap(name, color, size));
}

void paintBusyRing(QPainter &painter, const QRectF &box, int angle, const QColor &color)
{
    constexpr int arcSpan = 270;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt's arc angles are sixteenths of a degree counted counter-clockwise, hence the negated
    // start that turns the ring clockwise.
    painter.drawArc(box, -angle * 16, arcSpan * 16);
    painter.restore();
}

} // namespace kalinor
