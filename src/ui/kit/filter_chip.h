#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace kalinor {

// A chip that a click switches on and off: outlined while off, tinted with a check mark while on,
// with a ring while it has the keyboard. Screen readers hear a toggle button named by its text.
QPushButton *filterChip(const QString &text, QWidget *parent = nullptr);

} // namespace kalinor
