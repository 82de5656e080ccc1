#pragma once

#include <QString>

class QPushButton;
class QToolButton;
class QWidget;

namespace kalinor {

// Filled-tonal buttons: the primary colour's light tint as the fill, the primary colour as the
// text; a text button with an optional icon, and a round icon-only one named by its tooltip.
QPushButton *tonalButton(const QString &text, const QString &icon = {}, QWidget *parent = nullptr);
QToolButton *tonalIconButton(const QString &icon, const QString &tooltip,
                             QWidget *parent = nullptr);

} // namespace kalinor
