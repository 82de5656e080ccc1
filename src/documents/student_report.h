#pragma once

#include "domain/tutor_workspace.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

namespace kalinor {

// The monthly report of one student for a parent: lessons held, charged and paid in the month,
// the current balance, and the month's lessons, homework and payments.
class StudentReportService
{
public:
    // Reports go to "reports" inside `documentsFolder`.
    explicit StudentReportService(QString documentsFolder);

    // The report of the calendar month of `month` (any day of it). Throws Error when the fonts
    // cannot be loaded.
    static QByteArray buildMonthlyReportBytes(QDate month, const Student &student,
                                              const TutorWorkspace &workspace);
    // Builds the report and writes it whole to `outputPath` (or the default file); returns the
    // path written. Throws Error when it cannot be built or written.
    QString buildMonthlyReport(const std::optional<QString> &outputPath, QDate month,
                               const Student &student, const TutorWorkspace &workspace) const;

    // "reports/kalinor_<name>_<YYYY>_<MM>.pdf", the folder created when missing.
    QString defaultFile(QDate month, const Student &student) const;

    // The month in words: "март 2026".
    static QString monthText(QDate month);

private:
    QString m_documentsFolder;
};

} // namespace kalinor
