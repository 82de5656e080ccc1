#pragma once

#include "settings_inputs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace kalinor {

// The settings' operations on the data, each with its dialogs and its messages (snacks over the
// window of the anchor): the backup through the save dialog, the restores (the latest backup, or
// one chosen from the list "Выберите бэкап для восстановления"), the month's finance PDF, the
// CSV export, the exports folder and the wipe with its confirmation. Each call returns at once;
// the files are written and read off the UI thread. While one operation runs, every call does
// nothing (a second press is ignored).
// Action keys, the same as the settings tiles that start them: "backup", "restore-latest",
// "choose-backup", "finance-pdf", "csv", "exports-folder", "wipe".
class SettingsDataActions : public QObject
{
    Q_OBJECT

public:
    SettingsDataActions(SettingsInputs inputs, QWidget *anchor);
    ~SettingsDataActions() override;

    void exportBackup();
    void restoreLatestBackup();
    void chooseBackup();
    void exportFinancePdf();
    void exportCsv();
    void openExportsFolder();
    void deleteAllData();

    // The key of the operation under way, empty when none.
    QString running() const { return m_running; }

Q_SIGNALS:
    // An operation started (its key) or ended (empty).
    void runningChanged(const QString &action);

private:
    // What an operation tells when it ends: a snack, with an optional action.
    struct Notice
    {
        explicit Notice(QString text, int durationMs = 4000, QString actionText = {},
                        std::function<void()> action = {})
            : text(std::move(text))
            , durationMs(durationMs)
            , actionText(std::move(actionText))
            , action(std::move(action))
        { }

        QString text;
        int durationMs;
        QString actionText;
        std::function<void()> action;
    };
    using Operation = QCoro::Task<std::optional<Notice>> (SettingsDataActions::*)();

    // Runs `operation` under `key` unless another one runs; its errors become the notice.
    QCoro::Task<> run(QString key, Operation operation);
    void setRunning(const QString &key);
    // The window the dialogs open over (none once the anchor is gone).
    QWidget *dialogParent() const;

    QCoro::Task<std::optional<Notice>> backup();
    QCoro::Task<std::optional<Notice>> restoreLatest();
    QCoro::Task<std::optional<Notice>> restoreChosen();
    QCoro::Task<std::optional<Notice>> restore(std::optional<QString> path);
    QCoro::Task<std::optional<Notice>> financePdf();
    QCoro::Task<std::optional<Notice>> csv();
    QCoro::Task<std::optional<Notice>> exportsFolder();
    QCoro::Task<std::optional<Notice>> wipe();

    SettingsInputs m_inputs;
    QPointer<QWidget> m_anchor;
    QString m_running;
};

} // namespace kalinor
