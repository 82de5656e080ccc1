#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace kalinor {

// An icon of the Material Icons font by its name ("today", "school", "add"), drawn in one colour.
QPixmap materialPixmap(const QString &name, const QColor &color, int size = 24);
QIcon materialIcon(const QString &name, const QColor &color, int size = 24);

// The progress ring of work under way: three quarters of a circle inside `box`, turned
// clockwise by `angle` degrees.
void paintBusyRing(QPainter &painter, const QRectF &box, int angle, const QColor &color);

} // namespace kalinor
