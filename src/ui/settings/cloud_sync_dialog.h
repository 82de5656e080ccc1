#pragma once

#include "exchange/exchange_controller.h"

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace kalinor {

// The dialog "Яндекс.Диск синхронизация" of a connected cloud: the account `login`, a status line
// once an action ran, "Бэкап в облако" (uploads the current data), "Восстановить" (restores from
// the cloud file after `confirmRestore`), "Отключить" (after a confirmation forgets the
// connection and closes the dialog) and "Закрыть". While an upload or a restore runs the three
// actions are disabled; "Закрыть" is not, and the operation finishes without the dialog.
// Yields true when the cloud was disconnected, false when the dialog was just closed.
// Object names: "cloud-sync-dialog", "cloud-account", "cloud-status", "cloud-upload",
// "cloud-restore", "cloud-disconnect", "cloud-close", the confirmation "cloud-disconnect-confirm".
QCoro::Task<bool> showCloudSyncDialog(QWidget *parent, ExchangeController &exchange,
                                      const QString &login, RestoreConfirmation confirmRestore);

} // namespace kalinor
