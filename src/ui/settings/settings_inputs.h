#pragma once

#include "exchange/exchange_controller.h"
#include "ui/documents/document_inputs.h"
#include "ui/kit/theme.h"

#include <functional>

namespace kalinor {

class WorkspaceController;

// What the settings page and its dialogs are given by the shell: the controller (snapshot and
// settings), the exchange operations (backups, restore, CSV, the cloud), the document inputs
// (documents folder, clock, report runner, settings), the shell's restore confirmation, the
// theme change, and the way to the services page.
struct SettingsInputs
{
    WorkspaceController *controller = nullptr;
    ExchangeController *exchange = nullptr;
    DocumentInputs documents;
    RestoreConfirmation confirmRestore;
    // Applies and stores the theme mode (the shell's changeThemeMode); the current mode is
    // Theme::mode().
    std::function<void(ThemeMode)> changeThemeMode;
    std::function<void()> openServices;
};

} // namespace kalinor
