#pragma once

#include "exchange/exchange_controller.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace kalinor {

// The cloud dialog of the settings: "Подключить Яндекс.Диск" (login and application password,
// the password masked with a button that shows it) while the cloud is not connected, else
// "Яндекс.Диск синхронизация" (upload, restore with the confirmation, disconnect). Reads the
// connection through exchange.cloud(); ends when the dialog is closed. The messages that follow a
// closing ("Успешно подключено к Яндекс.Диску!", "Облако отключено.") are snacks over the
// window of `parent`; so is the error of a credential store that cannot be read, and then no
// dialog opens.
// Object names: "cloud-connect-dialog" (fields "cloud-login", "cloud-password", the show/hide
// button "cloud-password-visibility", buttons "cloud-connect", "cloud-cancel", error line
// "cloud-error"), "cloud-sync-dialog" (the account line "cloud-account", buttons "cloud-upload",
// "cloud-restore", "cloud-disconnect", "cloud-close", status line "cloud-status", the
// confirmation "cloud-disconnect-confirm").
QCoro::Task<> showCloudDialog(QWidget *parent, ExchangeController &exchange,
                              RestoreConfirmation confirmRestore);

} // namespace kalinor
