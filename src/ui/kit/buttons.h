#pragma once

#include <QString>

class QPushButton;
class QToolButton;
class QWidget;

namespace kalinor {

// Buttons in the three Material variants, with an optional icon of the icon font.
QPushButton *filledButton(const QString &text, const QString &icon = {}, QWidget *parent = nullptr);
QPushButton *outlinedButton(const QString &text, const QString &icon = {},
                            QWidget *parent = nullptr);
QPushButton *textButton(const QString &text, const QString &icon = {}, QWidget *parent = nullptr);
// A round icon button with a tooltip (its accessible name too).
QToolButton *iconButton(const QString &icon, const QString &tooltip, QWidget *parent = nullptr);

} // namespace kalinor
