#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

namespace kalinor {

// One line of the database self-check.
struct DatabaseDiagnosticCheck
{
    QString title;
    bool passed = false;
    QString details;

    friend bool operator==(const DatabaseDiagnosticCheck &,
                           const DatabaseDiagnosticCheck &) = default;
};

// What the self-check found: the file, the checks in their order and the row counts.
struct DatabaseDiagnosticsReport
{
    QDateTime generatedAt;
    QString databasePath;
    qint64 fileSizeBytes = 0;
    QList<DatabaseDiagnosticCheck> checks;
    QList<std::pair<QString, qint64>> tableCounts; // in the order of the required tables

    bool isHealthy() const;
    // The report as text to copy, one line each, every line ending with a line break.
    QString toPlainText() const;
};

// A file size for people: "1000 Б", "2.0 КБ", "1.0 МБ".
QString formatFileSize(qint64 bytes);

} // namespace kalinor
