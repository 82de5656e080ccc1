#pragma once

#include "ui/kit/theme.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace kalinor {

// The dialog "Тема приложения": "Как в системе", "Светлая" and "Темная", each a row with a radio
// mark, starting on `current`. A choice stays inside the dialog; "Отмена" changes nothing;
// "Применить" closes the dialog and only then calls `apply` with the chosen mode, as the very last
// step (applying a theme may rebuild the page that opened the dialog).
// Object names: "theme-dialog", the rows "theme-option-<system|light|dark>", "theme-cancel",
// "theme-apply".
QCoro::Task<> showThemeDialog(QWidget *parent, ThemeMode current,
                              std::function<void(ThemeMode)> apply);

// The name of a mode as the settings show it.
QString themeModeLabel(ThemeMode mode);

} // namespace kalinor
