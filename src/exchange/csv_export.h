#pragma once

#include "domain/tutor_workspace.h"
#include "store/workspace_rows.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kalinor {

// Writes every table of the workspace as a CSV file for spreadsheets: UTF-8 with a byte-order
// mark, ";" between cells, every cell in double quotes. The eight files (students, lessons,
// payments, homeworks, packages, reminders, expenses, services) are named
// "kalinor-<table>-<fileTimestamp(moment)>.csv" and replace files of the same name.
//
// The folder is created with its parents when missing. The files are written as the records come
// and put in place only when all are written, so a record that names a student missing from the
// export (StateError) leaves no file. Each file is put in place atomically; a file that cannot be
// written raises Error naming it, and the files before it stay. Returns the full paths in the
// order above.
QStringList writeCsvExport(WorkspaceRows &rows, const QString &folder, const QDateTime &moment);
// The same for a snapshot in memory.
QStringList writeCsvExport(const TutorWorkspace &workspace, const QString &folder,
                           const QDateTime &moment);

} // namespace kalinor
