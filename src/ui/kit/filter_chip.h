#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace kalinor {

// A chip that a click switches on and off: outlined while off, tinted with a check mark while on,
// with a ring while it has the keyboard. Screen readers hear a toggle button named by its text.
QPushButton *filterChip(const QString &text, QWidget *parent = nullptr);

// The look of such a chip (and of the kit's choice chips), as a style sheet for a QPushButton.
QString chipStyleSheet();

} // namespace kalinor
