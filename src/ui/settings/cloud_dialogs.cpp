/*
 * Chooses which cloud dialog to open from the stored settings. openCloudDialog reads CloudSettings
 * through exchange->cloud(); it opens the sync dialog when `enabled` holds the text "true" and the
 * connect dialog otherwise. After either dialog closes it shows a snack over the window of the
 * page. A failed read is shown as a snack, and no dialog opens.
 */
#include "cloud_dialogs.h"

#include "cloud_connect_dialog.h"
#include "cloud_sync_dialog.h"
#include "domain/errors.h"
#include "exchange/cloud_sync.h"
#include "ui/kit/snack_bar.h"

#include <QPointer>
#include <QWidget>

namespace kalinor {

namespace {

// `parent` is a QPointer, so a page deleted during any await is noticed.
QCoro::Task<> openCloudDialog(QPointer<QWidget> parent, ExchangeController *exchange,
                              RestoreConfirmation confirmRestore)
{
    if (!parent)
        co_return;
    // The window outlives the page that asked, and carries the messages that follow a dialog.
    const QPointer<QWidget> window = parent->window();
    CloudSettings settings;
    QString failure;
    try {
        QCoro::Task<CloudSettings> reading = exchange->cloud()->getCloudSettings();
        settings = co_await std::move(reading);
    } catch (const Error &error) {
        failure = error.message();
    }
    // The page went away during the read: no dialog and no message.
    if (!parent)
        co_return;
    if (!failure.isEmpty()) {
        SnackBar::show(window, failure);
        co_return;
    }
    // A plain text comparison; any other value, the empty one included, leads to the connect
    // dialog.
    if (settings.enabled == QLatin1StringView("true")) {
        QCoro::Task<bool> syncing = showCloudSyncDialog(
            parent, *exchange, settings.username.value_or(QString()), std::move(confirmRestore));
        const bool disconnected = co_await std::move(syncing);
        if (disconnected && window)
            SnackBar::show(window, QStringLiteral("Облако отключено."));
        co_return;
    }
    QCoro::Task<bool> connecting = showCloudConnectDialog(parent, *exchange->cloud());
    const bool connected = co_await std::move(connecting);
    if (connected && window)
        SnackBar::show(window, QStringLiteral("Успешно подключено к Яндекс.Диску!"));
}

} // namespace

QCoro::Task<> showCloudDialog(QWidget *parent, ExchangeController &exchange,
                              RestoreConfirmation confirmRestore)
{
    // Wraps the raw parent into the QPointer that the coroutine checks after each await.
    return openCloudDialog(parent, &exchange, std::move(confirmRestore));
}

} // namespace kalinor
