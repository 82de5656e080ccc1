#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class QFileInfo;
class QWidget;

namespace kalinor {

// The line under a backup's name: "Изменен: 05.03.2026 14:30 · 12.3 KB" (local time, the size in
// kilobytes with one decimal).
QString backupFileDetails(const QFileInfo &file);

// The dialog "Выберите бэкап для восстановления" over the window of `parent`: the backup files in
// the given order, each a row with the restore icon, its name and backupFileDetails, in a list at
// most 400 × 350 that builds only the rows in view (the folder may hold hundreds of safety
// copies); Up and Down move between the rows, Enter or a click picks one. Yields the chosen path,
// none when the dialog was cancelled.
// Object names: "backup-list-dialog", "backup-list" (the scroll area), "backup-row-" + file name,
// "backup-list-cancel".
QCoro::Task<std::optional<QString>> chooseBackupFile(QWidget *parent, QStringList paths);

} // namespace kalinor
