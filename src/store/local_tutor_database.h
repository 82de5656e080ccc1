#pragma once

#include "domain/clock.h"
#include "domain/drafts.h"
#include "domain/lesson_series.h"
#include "domain/tutor_workspace.h"
#include "store/database_diagnostics.h"
#include "store/id_generator.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

#include <memory>
#include <optional>
#include <utility>

namespace SQLite {
class Database;
}

namespace kalinor {

struct LessonScan;
struct OpeningScan;
struct PaymentScan;
struct WorkspaceTracking;

// The one connection to the SQLite file that holds all data: schema and migration, settings,
// loading of the whole workspace and every write. Errors: InvalidArgument for a rule violation,
// StateError for a missing record, FormatError for unreadable stored data, StorageError for a
// failure of SQLite itself.
class LocalTutorDatabase
{
public:
    static constexpr const char *fileName = "kalinor.sqlite";

    // Opens (creating it if missing) kalinor.sqlite in the given documents folder.
    static std::unique_ptr<LocalTutorDatabase>
    open(const QString &documentsFolder, std::shared_ptr<const Clock> clock = systemClock());
    // Opens (creating it if missing) the file at `path`, migrates it, repairs payment links and
    // seeds the default message templates.
    static std::unique_ptr<LocalTutorDatabase>
    openAtPath(const QString &path, std::shared_ptr<const Clock> clock = systemClock());
    // The same, telling `stepDone` the name of each step as it ends (to measure where the
    // time goes).
    static std::unique_ptr<LocalTutorDatabase>
    openAtPathStepByStep(const QString &path, std::shared_ptr<const Clock> clock,
                         const std::function<void(const char *step)> &stepDone);
    // Opens the file at `path` to read it, without the writes of the opening sequence when its
    // layout is up to date, so that it also works on a file that cannot be written or that
    // another program holds. A missing file, or one of an older layout, is opened as by
    // openAtPath; if that cannot write, the file is read as it is.
    static std::unique_ptr<LocalTutorDatabase>
    openForReading(const QString &path, std::shared_ptr<const Clock> clock = systemClock());

    // The stored value of one setting, read without opening the database for work (no
    // migration, nothing written); none when the file, the table or the key is missing or the
    // file cannot be read. For what must be known before the data are open, such as the look.
    static std::optional<QString> peekSetting(const QString &path, const QString &key);
    // Stores one setting into an existing database file, stamped `moment`, without opening it
    // for work (no migration, no repairs): for a companion program that only marks an event,
    // such as a backup made from the command line. Throws StorageError.
    static void storeSetting(const QString &path, const QString &key, const QString &value,
                             const QDateTime &moment);

    // The layout of the tables this program writes, kept in the file's user_version. A file of a
    // newer layout is refused before anything is written.
    static constexpr int layoutVersion = 1;

    ~LocalTutorDatabase();
    LocalTutorDatabase(const LocalTutorDatabase &) = delete;
    LocalTutorDatabase &operator=(const LocalTutorDatabase &) = delete;

    const QString &path() const { return m_path; }
    void close();

    // Settings store.
    std::optional<QString> getSetting(const QString &key);
    void saveSetting(const QString &key, const QString &value);
    void deleteSetting(const QString &key);

    // Inserts every default message template whose id is missing.
    void ensureDefaultMessageTemplates();
    // Message templates: a new id is inserted, an existing one gets the new name, body and type
    // (its created_at stays). Deleting removes the row for good; an unknown id changes nothing.
    void saveMessageTemplate(const MessageTemplate &messageTemplate);
    void deleteMessageTemplate(const QString &templateId);

    // Reads the whole database into one snapshot.
    TutorWorkspace loadWorkspace();
    // The snapshot after the changes made through this store since it made `previous` (by
    // loadWorkspace or this): the rows written since then are read again and put in place, and
    // every other list is shared with `previous`. The result equals what loadWorkspace would
    // read. Reads everything when it cannot follow the changes row by row: `previous` is not
    // its last snapshot, another connection wrote to the file, tables were emptied.
    TutorWorkspace refreshWorkspace(const TutorWorkspace &previous);
    void updateTaxSettings(const TaxSettings &settings);

    // Students. Unknown ids change nothing.
    QString addStudent(const StudentDraft &draft);
    void updateStudent(const QString &studentId, const StudentDraft &draft);
    void updateStudentStatus(StudentStatus status, const QString &studentId);

    // Services catalogue and each student's terms.
    QString addTeachingService(const TeachingServiceDraft &draft);
    void updateTeachingService(const QString &serviceId, const TeachingServiceDraft &draft);
    void archiveTeachingService(const QString &serviceId);
    void replaceStudentServices(const QList<StudentServiceDraft> &drafts, const QString &studentId);
    QString upsertStudentService(const StudentServiceDraft &draft);

    // Lessons. Only updateLesson reports an unknown id.
    QString addLesson(const QString &studentId, const QDateTime &startsAt, qint64 durationMinutes,
                      const QString &topic, qint64 price);
    void updateLesson(const QString &lessonId, const QString &studentId, const QDateTime &startsAt,
                      qint64 durationMinutes, const QString &topic, qint64 price);
    void rescheduleLesson(const QString &lessonId, const QDateTime &startsAt);
    void updateLessonStatus(const QString &lessonId, LessonStatus status);
    void archiveLesson(const QString &lessonId);

    // Replaces everything except the settings with the given snapshot and saves the given
    // settings, all or nothing. References of lessons to services, series and slots that do not
    // exist are dropped; any other reference that points nowhere fails the whole replacement.
    void replaceWorkspace(const TutorWorkspace &workspace,
                          const QList<std::pair<QString, QString>> &settings = {});
    // Deletes every record and setting; message templates stay.
    void deleteAllData();

    // Checks the file, its tables and columns and SQLite's own consistency; counts the rows.
    // Missing tables and columns are reported, not raised.
    DatabaseDiagnosticsReport runDiagnostics();
    // The same self-check as work for another thread: called there, it opens a read-only
    // connection of its own to the file, so that this store goes on meanwhile; it holds copies,
    // not the store. Empty when no other connection can see this store's data (a store in
    // memory, a file removed while open): run runDiagnostics() on this store then.
    std::function<DatabaseDiagnosticsReport()> diagnosticsOnOwnConnection() const;

    // Lesson series: all of a series' lessons are written at once; chosen lessons of a series
    // are changed together, unless one of them is protected at `now`.
    QString createLessonSeries(const LessonSeriesDraft &request,
                               const QList<LessonOccurrenceDraft> &occurrences);
    QList<QString> updateFutureSeriesLessons(const QList<QString> &lessonIds, const QDateTime &now,
                                             const QString &seriesId,
                                             const QList<LessonOccurrenceUpdate> &updates);

    // Homework and reminders. Unknown ids change nothing.
    void addHomework(const QString &studentId, const QString &text, QDate dueDate);
    void updateHomework(const QString &homeworkId, const QString &text, QDate dueDate);
    void updateHomeworkStatus(const QString &homeworkId, HomeworkStatus status);
    void archiveHomework(const QString &homeworkId);
    void addReminder(const QString &title, const QString &dueLabel);
    void updateReminderDone(const QString &reminderId, bool isDone);
    void archiveReminder(const QString &reminderId);

    // Payments, packages and expenses.
    void addPayment(const QString &studentId, qint64 amount, const QDateTime &paidAt,
                    PaymentPurpose purpose, PaymentPayerType payerType,
                    const std::optional<QString> &lessonId = std::nullopt,
                    const std::optional<QString> &packageId = std::nullopt);
    void updatePayment(const QString &paymentId, const QString &studentId, qint64 amount,
                       const QDateTime &paidAt, PaymentPurpose purpose, PaymentPayerType payerType);
    void archivePayment(const QString &paymentId);
    void addLessonPackage(const QString &studentId, const QString &title, qint64 totalLessons,
                          qint64 price, const QDateTime &paidAt, QDate validUntil);
    QString addExpense(qint64 amount, const QString &category, const QString &comment,
                       const QDateTime &spentAt);
    void updateExpense(const QString &expenseId, qint64 amount, const QString &category,
                       const QString &comment, const QDateTime &spentAt);
    void archiveExpense(const QString &expenseId);

    // The open connection, for readers that go through the tables row by row
    // (table_streaming.h). Everything that writes goes through the operations above.
    SQLite::Database &connection();

private:
    enum class Access { readWrite, readOnly };
    LocalTutorDatabase(const QString &path, std::shared_ptr<const Clock> clock, Access access);
    static std::unique_ptr<LocalTutorDatabase> openReadOnly(const QString &path,
                                                            std::shared_ptr<const Clock> clock);

    SQLite::Database &db();
    QString nowText() const;

    void seedDefaultMessageTemplates(const QString &now);
    void upsertTaxSettings(const TaxSettings &settings, const QString &stamp);

    // Schema.
    int storedLayoutVersion();
    void refuseNewerLayout();
    // Brings the layout up to date and reads the payments and the lessons once for the repairs
    // that follow, telling `done` the name of each step as it ends.
    OpeningScan migrate(const std::function<void(const char *step)> &done);
    void ensureColumn(const char *table, const char *column, const char *declaration);
    void migrateLegacySubjects(const QSet<QString> &studentsWithUnassignedLessons);

    // Services.
    bool serviceNameTaken(const QString &normalizedName, const std::optional<QString> &exceptId);

    // Lessons and packages. A lesson is charged to a package while it is completed with the
    // payment status "inPackage"; every change of its status (none for archiving) goes through
    // packageChargeAfter, so a package lesson is taken and given back exactly once.
    struct PackageCharge
    {
        std::optional<QString> packageId;
        PaymentStatus paymentStatus;
        QString changedPackage;
        int usageChange;
    };
    PackageCharge packageChargeAfter(const Lesson &lesson, std::optional<LessonStatus> status);
    void applyPackageCharge(const PackageCharge &charge, const QString &now);
    std::optional<QString> findPackageForLesson(const QDateTime &startsAt,
                                                const QString &studentId);
    void changePackageUsage(const QString &packageId, int delta, const QString &now);

    // Lesson payment state.
    void validatePayment(const QString &studentId, qint64 amount, PaymentPurpose purpose,
                         const std::optional<QString> &lessonId,
                         const std::optional<QString> &packageId);
    qint64 lessonPaidAmount(const QString &lessonId);
    static QString validateExpense(qint64 amount, const QString &category);
    int lastChangeCount();
    void recomputeLessonPayment(const QString &lessonId, const QString &now);
    void recomputeLinkedPayments(bool inTransaction = false);
    void correctLessonStatuses(const PaymentScan &payments, bool inTransaction = false);
    void applyLessonStatuses(const PaymentScan &payments, const LessonScan &lessons,
                             bool inTransaction = false);
    void backfillPaymentLinks(bool inTransaction = false);
    // The opening's repairs after the migration's scan: links old payments, then corrects the
    // lessons' payment statuses, telling `done` the name of each step as it ends.
    void repairPayments(const OpeningScan &scan, const std::function<void(const char *step)> &done);
    void linkPaymentToLesson(const QString &paymentId, const QString &studentId, qint64 amount,
                             const QString &paidAt, const QString &now);
    void linkPaymentToPackage(const QString &paymentId, const QString &studentId, qint64 amount,
                              const QString &paidAt, const QString &now);

    QString m_path;
    std::shared_ptr<const Clock> m_clock;
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<WorkspaceTracking> m_tracking;
    IdGenerator m_ids;
};

} // namespace kalinor
