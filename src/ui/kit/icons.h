#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kalinor {

// An icon of the Material Icons font by its name ("today", "school", "add"), drawn in one colour.
QPixmap materialPixmap(const QString &name, const QColor &color, int size = 24);
QIcon materialIcon(const QString &name, const QColor &color, int size = 24);

} // namespace kalinor
