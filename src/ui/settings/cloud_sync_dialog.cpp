/*
 * Builds the dialog for a connected cloud and runs its three actions. Upload and restore both go
 * through runTransfer, which takes a factory for the operation's task; it locks the actions with
 * setBusy, shows the progress and then the success text or the error in the status line.
 * disconnectCloud first asks through confirmAction, then awaits CloudSync::disconnectCloud and
 * accepts the dialog on success, which awaitDisconnected turns into true. All three paths share
 * m_busy, so only one action runs at a time.
 */
#include "cloud_sync_dialog.h"

#include "domain/errors.h"
#include "exchange/cloud_sync.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/confirmation_dialog.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialog_run.h"
#include "ui/kit/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace kalinor {

namespace {

constexpr int syncDialogWidth = 400;

// The dialog of a connected cloud: who is connected, the last action's outcome and the actions.
// Accepted once the cloud was disconnected.
class CloudSyncDialog : public DialogFrame
{
public:
    CloudSyncDialog(ExchangeController &exchange, const QString &login,
                    RestoreConfirmation confirmRestore, QWidget *parent);

private:
    // Runs one transfer with its progress and outcome in the status line; a press while another
    // action runs is ignored.
    QCoro::Task<> runTransfer(QString progress, QString success,
                              std::function<QCoro::Task<>()> start);
    QCoro::Task<> disconnectCloud();
    void setBusy(bool busy);
    void setStatus(const QString &text, bool failed);

    ExchangeController &m_exchange;
    // A copy passed to every restore run.
    RestoreConfirmation m_confirmRestore;
    QLabel *m_status;
    QPushButton *m_upload;
    QPushButton *m_restore;
    QPushButton *m_disconnect;
    QPointer<QWidget> m_focusBeforeBusy; // the action pressed, which takes the keyboard back
    // Set by setBusy and, during the disconnect confirmation, directly by disconnectCloud.
    bool m_busy = false;
};

CloudSyncDialog::CloudSyncDialog(ExchangeController &exchange, const QString &login,
                                 RestoreConfirmation confirmRestore, QWidget *parent)
    : DialogFrame(QStringLiteral("Яндекс.Диск синхронизация"), syncDialogWidth, parent)
    , m_exchange(exchange)
    , m_confirmRestore(std::move(confirmRestore))
    , m_status(new QLabel(this))
    , m_upload(filledButton(QStringLiteral("Бэкап в облако"), QStringLiteral("upload"), this))
    , m_restore(outlinedButton(QStringLiteral("Восстановить"), QStringLiteral("download"), this))
    , m_disconnect(textButton(QStringLiteral("Отключить"), {}, this))
{
    setObjectName(QStringLiteral("cloud-sync-dialog"));
    const ThemePalette &theme = Theme::palette();

    auto *account = new QLabel(QStringLiteral("Подключено под аккаунтом: ") + login, this);
    account->setObjectName(QStringLiteral("cloud-account"));
    account->setWordWrap(true);
    body()->addWidget(account);
    m_status->setObjectName(QStringLiteral("cloud-status"));
    m_status->setWordWrap(true);
    m_status->hide();
    body()->addWidget(m_status);

    m_upload->setObjectName(QStringLiteral("cloud-upload"));
    m_restore->setObjectName(QStringLiteral("cloud-restore"));
    m_disconnect->setObjectName(QStringLiteral("cloud-disconnect"));
    // The disconnect action is drawn in the error colour, with a 10 % tint on hover and grey text
    // at 38 % when disabled.
    m_disconnect->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; } QPushButton:hover { background: %2; } "
                       "QPushButton:focus { border-color: %1; } "
                       "QPushButton:disabled { color: %3; }")
            .arg(theme.error.name(QColor::HexArgb),
                 withAlpha(theme.error, 0.10).name(QColor::HexArgb),
                 withAlpha(theme.onSurface, 0.38).name(QColor::HexArgb)));
    auto *actions = new QVBoxLayout;
    actions->setSpacing(8);
    for (QPushButton *action : {m_upload, m_restore, m_disconnect}) {
        // With autoDefault off, Enter does not press whichever action has focus.
        action->setAutoDefault(false);
        actions->addWidget(action);
    }
    body()->addSpacing(4);
    body()->addLayout(actions);
    body()->addStretch(1);

    auto *close = textButton(QStringLiteral("Закрыть"), {}, this);
    close->setObjectName(QStringLiteral("cloud-close"));
    close->setAutoDefault(false);
    footer()->addWidget(close);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_upload, &QPushButton::clicked, this, [this] {
        // The cloud is looked up at each click; the lambda passed on only calls it once
        // runTransfer has locked the actions.
        CloudSync *cloud = m_exchange.cloud();
        runTransfer(QStringLiteral("Выполняется загрузка..."),
                    QStringLiteral("Успешно сохранено в облаке!"),
                    [cloud] { return cloud->uploadToCloud(); });
    });
    connect(m_restore, &QPushButton::clicked, this, [this] {
        runTransfer(QStringLiteral("Скачивание и восстановление..."),
                    QStringLiteral("Данные успешно восстановлены из облака!"),
                    [exchange = &m_exchange, confirm = m_confirmRestore] {
                        return exchange->restoreFromCloud(confirm);
                    });
    });
    connect(m_disconnect, &QPushButton::clicked, this, [this] { disconnectCloud(); });

    // The Tab order goes down the actions and ends on "Закрыть".
    const QList<QWidget *> order {m_upload, m_restore, m_disconnect, close};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    m_upload->setFocus();
}

QCoro::Task<> CloudSyncDialog::runTransfer(QString progress, QString success,
                                           std::function<QCoro::Task<>()> start)
{
    // A press while any action runs, the disconnect confirmation included, is dropped.
    if (m_busy)
        co_return;
    QPointer<CloudSyncDialog> self(this);
    setBusy(true);
    setStatus(progress, false);
    QString failure;
    try {
        // The operation starts only after the lock and the progress text are in place.
        QCoro::Task<> transfer = start();
        co_await std::move(transfer);
    } catch (const Error &error) {
        failure = error.message();
    }
    // Closed meanwhile: the transfer still ran to its end, there is nobody left to tell.
    if (!self)
        co_return;
    // Unlocks first so focus returns to the pressed action, then shows the outcome.
    setBusy(false);
    if (failure.isEmpty())
        setStatus(success, false);
    else
        setStatus(failure, true);
}

QCoro::Task<> CloudSyncDialog::disconnectCloud()
{
    if (m_busy)
        co_return;
    QPointer<CloudSyncDialog> self(this);
    // Only the flag is set, not setBusy: the actions stay enabled and focus is not saved while the
    // confirmation is open, yet runTransfer and a second disconnect return at once.
    m_busy = true;
    QCoro::Task<bool> asking = confirmAction(
        this, QStringLiteral("cloud-disconnect-confirm"), QStringLiteral("Отключить облако?"),
        QStringLiteral("Учетные данные будут удалены с устройства."), QStringLiteral("Отключить"));
    const bool confirmed = co_await std::move(asking);
    if (!self)
        co_return;
    // Cleared before the answer is checked, so a declined confirmation leaves the dialog usable.
    m_busy = false;
    if (!confirmed)
        co_return;
    // The full lock now saves focus and disables the actions for the disconnect itself.
    setBusy(true);
    QString failure;
    try {
        QCoro::Task<> forgetting = m_exchange.cloud()->disconnectCloud();
        co_await std::move(forgetting);
    } catch (const Error &error) {
        failure = error.message();
    }
    if (!self)
        co_return;
    setBusy(false);
    if (failure.isEmpty()) {
        // Accepting makes awaitDisconnected yield true.
        accept();
        co_return;
    }
    // On failure the dialog stays open with the error in red.
    setStatus(failure, true);
}

void CloudSyncDialog::setBusy(bool busy)
{
    if (busy)
        m_focusBeforeBusy = focusWidget();
    m_busy = busy;
    for (QPushButton *action : {m_upload, m_restore, m_disconnect})
        action->setEnabled(!busy);
    // Focus goes back to the pressed action, which was disabled while the operation ran.
    if (!busy && m_focusBeforeBusy)
        m_focusBeforeBusy->setFocus(Qt::OtherFocusReason);
}

// The same label shows progress, success and errors, so its colour is set on every call: error
// colour when failed, success colour otherwise.
void CloudSyncDialog::setStatus(const QString &text, bool failed)
{
    const ThemePalette &theme = Theme::palette();
    const QColor color = failed ? theme.error : theme.success;
    m_status->setStyleSheet(QStringLiteral("color: %1; font-size: 10pt; font-weight: 700;")
                                .arg(color.name(QColor::HexArgb)));
    m_status->setText(text);
    m_status->show();
    // The text is also announced, so screen-reader users hear the change.
    announce(m_status, text);
}

// Only an accepted dialog, which follows a finished disconnect, yields true; "Закрыть" yields
// false.
QCoro::Task<bool> awaitDisconnected(QDialog *dialog)
{
    const int result = co_await runDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace

// Creates the dialog with `parent` and hands it to awaitDisconnected.
QCoro::Task<bool> showCloudSyncDialog(QWidget *parent, ExchangeController &exchange,
                                      const QString &login, RestoreConfirmation confirmRestore)
{
    return awaitDisconnected(
        new CloudSyncDialog(exchange, login, std::move(confirmRestore), parent));
}

} // namespace kalinor
