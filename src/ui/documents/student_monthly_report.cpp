/*
 * Saves a student's monthly PDF report. It asks for a file, builds the report through the inputs'
 * report runner, then announces the saved file or shows the error. `ReportInProgress` blocks a
 * second run for the same student while one is pending. A `QPointer` to the parent stops the
 * coroutine from using a closed window after each await.
 */
#include "student_monthly_report.h"

#include "documents/file_names.h"
#include "documents/student_report.h"
#include "domain/errors.h"
#include "platform/native_dialogs.h"
#include "ui/kit/snack_bar.h"

#include <QPointer>
#include <QSet>

#include <optional>
#include <utility>

namespace kalinor {

namespace {

// Holds the student's place among the reports on their way (read and changed on the UI thread
// only) for as long as it lives; false when the student's report was already on its way.
class ReportInProgress
{
public:
    // The guard is taken only when no live guard holds this id; the id is inserted only after that
    // check succeeds.
    explicit ReportInProgress(QString studentId)
        : m_studentId(std::move(studentId))
        , m_taken(!running().contains(m_studentId))
    {
        if (m_taken)
            running().insert(m_studentId);
    }
    // Only the guard that inserted the id removes it, so a refused second guard cannot free the
    // first one's place.
    ~ReportInProgress()
    {
        if (m_taken)
            running().remove(m_studentId);
    }
    ReportInProgress(const ReportInProgress &) = delete;
    ReportInProgress &operator=(const ReportInProgress &) = delete;

    explicit operator bool() const { return m_taken; }

private:
    // A function-local static, so one set is shared by every guard and exists from first use.
    static QSet<QString> &running()
    {
        static QSet<QString> ids;
        return ids;
    }

    QString m_studentId;
    bool m_taken;
};

// The first day of the current month.
QDate currentMonth(const DocumentInputs &inputs)
{
    const QDate today = inputs.clock->now().date();
    // A clock on the 17th of a month gives the 1st of that same month.
    return QDate(today.year(), today.month(), 1);
}

// "kalinor_<name>_<YYYY>_<MM>.pdf".
QString reportFileName(const Student &student, QDate month)
{
    return QStringLiteral("kalinor_") + fileNamePart(student.fullName()) + QLatin1Char('_')
        + month.toString(QStringLiteral("yyyy_MM")) + QStringLiteral(".pdf");
}

} // namespace

QCoro::Task<> saveStudentMonthlyReport(QWidget *parent, DocumentInputs inputs, Student student,
                                       std::shared_ptr<const TutorWorkspace> workspace,
                                       std::function<void(bool busy)> busy)
{
    // The guard lives for the whole coroutine, across both awaits. A second call for the same
    // student while the dialog or build is pending therefore returns at once.
    const ReportInProgress inProgress(student.id);
    if (!inProgress)
        co_return;
    const QPointer<QWidget> anchor(parent);
    const QDate month = currentMonth(inputs);
    QCoro::Task<std::optional<QString>> asking = showSaveFileDialog(
        reportFileName(student, month), QStringLiteral("PDF Document (*.pdf)|*.pdf"), parent);
    const std::optional<QString> path = co_await std::move(asking);
    // A cancelled dialog gives no path. A destroyed parent ends the run before `busy` is ever told
    // true.
    if (!path || !anchor)
        co_return;
    if (busy)
        busy(true);
    // The worker reads only the immutable snapshot and its own copies.
    std::function<QString()> work = [service = StudentReportService(inputs.documentsFolder),
                                     target = *path, month, student, workspace] {
        return service.buildMonthlyReport(target, month, student, *workspace);
    };
    std::optional<QString> written;
    QString refusal;
    try {
        QCoro::Task<QString> building = inputs.reportRunner(std::move(work));
        written = co_await std::move(building);
    } catch (const Error &error) {
        refusal = error.message();
    }
    // When the parent disappeared during the build, `busy(false)` is skipped as well as the
    // announcement.
    if (!anchor)
        co_return;
    if (busy)
        busy(false);
    if (written)
        announceSavedFile(anchor, QStringLiteral("PDF сохранен: ") + *written, *written);
    else
        SnackBar::show(anchor, refusal);
}

} // namespace kalinor
