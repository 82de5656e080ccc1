#pragma once

#include "domain/tutor_workspace.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kalinor {

// Writes every table of the snapshot as a CSV file for spreadsheets: UTF-8 with a byte-order
// mark, ";" between cells, every cell in double quotes. The eight files (students, lessons,
// payments, homeworks, packages, reminders, expenses, services) are named
// "kalinor-<table>-<fileTimestamp(moment)>.csv" and replace files of the same name.
//
// The folder is created with its parents when missing. All texts are built before anything is
// written, so a record that names a student missing from the snapshot (StateError) writes
// nothing. Each file is written atomically; a file that cannot be written raises Error naming
// it, and the files written before it stay. Returns the full paths in the order above.
QStringList writeCsvExport(const TutorWorkspace &workspace, const QString &folder,
                           const QDateTime &moment);

} // namespace kalinor
