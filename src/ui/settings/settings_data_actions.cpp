/*
 * Carries out the settings page's data operations as coroutines, one at a time. Each public method
 * gives run a key and a member operation; run marks the key as running, awaits the operation,
 * turns thrown errors into a notice, clears the key and shows the notice as a snack over the
 * anchor. Each operation opens its dialog over the anchor's window, returns no notice when the
 * user cancels, and otherwise calls the exchange controller or the report runner and returns a
 * notice, often with a copy-path action. Operations keep a QPointer to this and stop once it is
 * destroyed while they wait.
 */
#include "settings_data_actions.h"

#include "backup_list_dialog.h"
#include "documents/finance_report.h"
#include "domain/errors.h"
#include "exchange/export_folders.h"
#include "platform/native_dialogs.h"
#include "store/workspace_controller.h"
#include "ui/kit/confirmation_dialog.h"
#include "ui/kit/snack_bar.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include <exception>
#include <utility>

namespace kalinor {

namespace {

// How long the notices naming a written file stay up, longer than Notice's 4000 ms default so the
// copy action can be reached; the exports-folder notice has no action and stays 5000 ms.
constexpr int savedFileMs = 7000;
constexpr int folderOpenedMs = 5000;

// The action of a notice that puts `text` on the clipboard.
std::function<void()> copying(QString text)
{
    // The text is moved into the lambda, so the clipboard gets the value given when the notice was
    // built, however often the action is used.
    return [text = std::move(text)] {
        QGuiApplication::clipboard()->setText(text);
    };
}

} // namespace

SettingsDataActions::SettingsDataActions(SettingsInputs inputs, QWidget *anchor)
    : m_inputs(std::move(inputs))
    , m_anchor(anchor)
{ }

SettingsDataActions::~SettingsDataActions() = default;

void SettingsDataActions::exportBackup()
{
    run(QStringLiteral("backup"), &SettingsDataActions::backup);
}

void SettingsDataActions::restoreLatestBackup()
{
    run(QStringLiteral("restore-latest"), &SettingsDataActions::restoreLatest);
}

void SettingsDataActions::chooseBackup()
{
    run(QStringLiteral("choose-backup"), &SettingsDataActions::restoreChosen);
}

void SettingsDataActions::exportFinancePdf()
{
    run(QStringLiteral("finance-pdf"), &SettingsDataActions::financePdf);
}

void SettingsDataActions::exportCsv()
{
    run(QStringLiteral("csv"), &SettingsDataActions::csv);
}

void SettingsDataActions::openExportsFolder()
{
    run(QStringLiteral("exports-folder"), &SettingsDataActions::exportsFolder);
}

void SettingsDataActions::deleteAllData()
{
    run(QStringLiteral("wipe"), &SettingsDataActions::wipe);
}

QCoro::Task<> SettingsDataActions::run(QString key, Operation operation)
{
    // Returning here leaves m_running and the operation under way untouched: the second call gives
    // no signal and no snack.
    if (!m_running.isEmpty())
        co_return; // a second press while one operation is under way
    // Set before the first await, so a call made while the operation waits in a dialog already
    // sees it running.
    setRunning(key);
    QPointer<SettingsDataActions> self(this);
    std::optional<Notice> notice;
    try {
        // Errors thrown by the operation surface at this co_await inside the try; Error gives its
        // own message, other std::exception types a generic retry text with what(), and any other
        // type escapes run.
        QCoro::Task<std::optional<Notice>> running = (this->*operation)();
        notice = co_await std::move(running);
    } catch (const Error &error) {
        notice = Notice {error.message()};
    } catch (const std::exception &error) {
        notice = Notice {QStringLiteral("Операция не выполнена. Повторите попытку. Подробности: ")
                         + QString::fromLocal8Bit(error.what())};
    }
    // Once this object is gone nothing is touched, not even m_running; otherwise the key is
    // cleared and runningChanged("") is emitted before the snack.
    if (!self)
        co_return;
    setRunning({});
    // A null notice means the user cancelled or there is nothing to tell; a destroyed anchor also
    // silences the snack.
    if (notice && m_anchor)
        SnackBar::show(m_anchor, notice->text, notice->durationMs, notice->actionText,
                       notice->action);
}

void SettingsDataActions::setRunning(const QString &key)
{
    m_running = key;
    Q_EMIT runningChanged(key);
}

QWidget *SettingsDataActions::dialogParent() const
{
    // m_anchor is a QPointer, so it reads null once the anchor widget is destroyed, and the
    // dialogs then open without a parent.
    return m_anchor ? m_anchor->window() : nullptr;
}

QCoro::Task<std::optional<SettingsDataActions::Notice>> SettingsDataActions::backup()
{
    QPointer<SettingsDataActions> self(this);
    // Proposed in the backups folder, where the latest backup is looked for by a restore.
    const QString proposed =
        QDir(m_inputs.exchange->backups().backupsFolder())
            .filePath(QStringLiteral("kalinor-backup-")
                      + fileTimestamp(m_inputs.documents.clock->now()) + QStringLiteral(".json"));
    QCoro::Task<std::optional<QString>> asking =
        showSaveFileDialog(proposed, QStringLiteral("JSON backup (*.json)|*.json"), dialogParent());
    const std::optional<QString> path = co_await std::move(asking);
    // A cancelled dialog (no path) or a destroyed object ends with no notice and no backup
    // written.
    if (!self || !path)
        co_return std::nullopt;
    QCoro::Task<QString> writing = m_inputs.exchange->createBackup(*path);
    const QString written = co_await std::move(writing);
    // The notice uses the path createBackup returns, not the dialog's path, both for its text and
    // for the "Копировать путь" action.
    co_return Notice {QStringLiteral("Резервная копия сохранена: ") + written, savedFileMs,
                      QStringLiteral("Копировать путь"), copying(written)};
}

QCoro::Task<std::optional<SettingsDataActions::Notice>> SettingsDataActions::restoreLatest()
{
    // Forwards restore's task as its own; with no path the exchange restores the latest backup.
    return restore(std::nullopt);
}

QCoro::Task<std::optional<SettingsDataActions::Notice>> SettingsDataActions::restoreChosen()
{
    QPointer<SettingsDataActions> self(this);
    QStringList files;
    try {
        QCoro::Task<QStringList> listing = m_inputs.exchange->listBackups();
        files = co_await std::move(listing);
    } catch (const Error &error) {
        // Only an Error while listing gets this message; other exceptions go on to run's handlers.
        co_return Notice {QStringLiteral("Ошибка при чтении бэкапов: ") + error.message()};
    }
    if (!self)
        co_return std::nullopt;
    // An empty list ends here with a notice, so the chooser never opens with nothing in it.
    if (files.isEmpty())
        co_return Notice {QStringLiteral("Резервные копии не найдены в папке backups")};
    QCoro::Task<std::optional<QString>> choosing = chooseBackupFile(dialogParent(), files);
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!self || !chosen)
        co_return std::nullopt;
    QCoro::Task<std::optional<Notice>> restoring = restore(*chosen);
    co_return co_await std::move(restoring);
}

QCoro::Task<std::optional<SettingsDataActions::Notice>>
SettingsDataActions::restore(std::optional<QString> path)
{
    // The exchange and the confirmation callback are taken before the first await and no member is
    // read after it, so this coroutine needs no guard against the object being destroyed while it
    // waits.
    ExchangeController *exchange = m_inputs.exchange;
    RestoreConfirmation confirm = m_inputs.confirmRestore;
    if (path) {
        QCoro::Task<> restoring = exchange->restoreSelectedBackup(*path, std::move(confirm));
        co_await std::move(restoring);
    } else {
        QCoro::Task<> restoring = exchange->restoreLatestBackup(std::move(confirm));
        co_await std::move(restoring);
    }
    // Errors from either restore propagate to run; this notice is reached only when the awaited
    // restore returned without throwing.
    co_return Notice {QStringLiteral("Данные восстановлены из JSON-бэкапа")};
}

QCoro::Task<std::optional<SettingsDataActions::Notice>> SettingsDataActions::financePdf()
{
    QPointer<SettingsDataActions> self(this);
    const DocumentInputs documents = m_inputs.documents;
    // Today is taken before the dialog, so the report and the proposed name use the date of the
    // press; month 3 is padded to "03", giving kalinor_finance_<year>_03.pdf.
    const QDate today = documents.clock->now().date();
    const QString proposed = QStringLiteral("kalinor_finance_") + QString::number(today.year())
        + QLatin1Char('_') + QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0'))
        + QStringLiteral(".pdf");
    QCoro::Task<std::optional<QString>> asking =
        showSaveFileDialog(proposed, QStringLiteral("PDF Document (*.pdf)|*.pdf"), dialogParent());
    const std::optional<QString> path = co_await std::move(asking);
    if (!self || !path)
        co_return std::nullopt;
    // The worker reads only the immutable snapshot of now and its own copies.
    std::function<QString()> work =
        [service = FinanceReportService(documents.documentsFolder, documents.clock), target = *path,
         today, workspace = m_inputs.controller->workspace()] {
            return service.buildMonthlyReport(target, today, *workspace);
        };
    // reportRunner runs work and its task delivers the path buildMonthlyReport returned.
    QCoro::Task<QString> building = documents.reportRunner(std::move(work));
    const QString written = co_await std::move(building);
    // An empty path from the report ends with no notice.
    if (written.isEmpty())
        co_return std::nullopt;
    co_return Notice {QStringLiteral("PDF сохранен: ") + written, savedFileMs,
                      QStringLiteral("Копировать путь"), copying(written)};
}

QCoro::Task<std::optional<SettingsDataActions::Notice>> SettingsDataActions::csv()
{
    QPointer<SettingsDataActions> self(this);
    QCoro::Task<std::optional<QString>> asking = showFolderBrowserDialog(dialogParent());
    const std::optional<QString> folder = co_await std::move(asking);
    if (!self || !folder)
        co_return std::nullopt;
    QCoro::Task<QStringList> writing = m_inputs.exchange->exportCsv(*folder);
    const QStringList written = co_await std::move(writing);
    // The notice names the chosen folder, while its copy action puts every written file path on
    // the clipboard, one per line.
    co_return Notice {QStringLiteral("CSV сохранены в папку: ") + *folder, savedFileMs,
                      QStringLiteral("Копировать пути"), copying(written.join(QLatin1Char('\n')))};
}

QCoro::Task<std::optional<SettingsDataActions::Notice>> SettingsDataActions::exportsFolder()
{
    // No dialog and no await: the notice is ready as soon as openExportsFolder returns the folder
    // path.
    const QString folder = m_inputs.exchange->openExportsFolder();
    co_return Notice {QStringLiteral("Папка экспорта открыта: ") + folder, folderOpenedMs};
}

QCoro::Task<std::optional<SettingsDataActions::Notice>> SettingsDataActions::wipe()
{
    QPointer<SettingsDataActions> self(this);
    // The dialog carries the object name "wipe-confirmation", and its confirming button reads
    // "Удалить".
    QCoro::Task<bool> asking = confirmAction(
        dialogParent(), QStringLiteral("wipe-confirmation"),
        QStringLiteral("Удалить все локальные данные?"),
        QStringLiteral(
            "Будут удалены ученики, занятия, оплаты, задания и напоминания на этом устройстве."),
        QStringLiteral("Удалить"));
    const bool confirmed = co_await std::move(asking);
    // A refusal or a destroyed object leaves the data untouched and shows nothing.
    if (!self || !confirmed)
        co_return std::nullopt;
    QCoro::Task<> wiping = m_inputs.exchange->deleteAllData();
    co_await std::move(wiping);
    co_return Notice {QStringLiteral("Локальные данные удалены")};
}

} // namespace kalinor
