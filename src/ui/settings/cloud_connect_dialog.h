#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace kalinor {

class CloudSync;

// The dialog "Подключить Яндекс.Диск": the login and the application password (masked, with a
// button that shows it), both required. "Подключить" tests the connection through
// cloud.connectCloud with both trimmed; on success the dialog closes and yields true, on failure
// it shows the error in red under the fields and stays open. Closing it yields false.
// Object names: "cloud-connect-dialog", the fields "cloud-login" and "cloud-password", the
// show/hide button "cloud-password-visibility", "cloud-cancel", "cloud-connect", the error line
// "cloud-error".
QCoro::Task<bool> showCloudConnectDialog(QWidget *parent, CloudSync &cloud);

} // namespace kalinor
