#pragma once

#include "domain/clock.h"
#include "domain/drafts.h"
#include "domain/lesson_series.h"
#include "domain/tutor_workspace.h"
#include "store/database_diagnostics.h"
#include "store/lesson_notification_scheduler.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kalinor {

class LocalTutorDatabase;

// What a series operation could not do: the lessons whose reminder was not scheduled.
struct LessonSeriesMutationResult
{
    QList<QString> failedNotificationLessonIds;
};

// The one way from the screens to the data. Holds the current snapshot; every change goes to
// exactly one store operation, then the snapshot is brought up to date (from the rows the
// operation wrote, equal to a full reload) and workspaceChanged() is emitted once. Lesson changes
// also keep the lesson reminders in step. Nothing is caught: a store error reaches the caller and
// the previous snapshot stays. The two operations on all data (a restore and the wipe) run on a
// worker thread; meanwhile the store belongs to that thread and every other operation is refused
// with a StateError.
class WorkspaceController : public QObject
{
    Q_OBJECT

public:
    // Loads the first snapshot; a load error escapes.
    WorkspaceController(std::unique_ptr<LocalTutorDatabase> store,
                        std::shared_ptr<LessonNotificationScheduler> notifications,
                        std::shared_ptr<const Clock> clock = systemClock(),
                        QObject *parent = nullptr);
    // Starts from a snapshot the caller has just loaded from this store (for instance on
    // another thread while the window showed its loading page).
    WorkspaceController(std::unique_ptr<LocalTutorDatabase> store, TutorWorkspace loaded,
                        std::shared_ptr<LessonNotificationScheduler> notifications,
                        std::shared_ptr<const Clock> clock = systemClock(),
                        QObject *parent = nullptr);
    ~WorkspaceController() override;

    std::shared_ptr<const TutorWorkspace> workspace() const { return m_workspace; }
    std::optional<QString> getAppSetting(const QString &key);
    DatabaseDiagnosticsReport runDatabaseDiagnostics();
    // The same self-check on a read-only connection of its own, on a worker thread: the window
    // and the controller's operations go on meanwhile.
    QCoro::Task<DatabaseDiagnosticsReport> runDatabaseDiagnosticsInBackground();

    QString addStudent(const StudentDraft &draft);
    void updateStudent(const QString &studentId, const StudentDraft &draft);
    void updateStudentStatus(const QString &studentId, StudentStatus status);
    void saveStudentServices(const QString &studentId, const QList<StudentServiceDraft> &drafts);
    QString createService(const TeachingServiceDraft &draft);
    void updateService(const QString &serviceId, const TeachingServiceDraft &draft);
    void archiveService(const QString &serviceId);

    // One lesson, or repeatWeeks more at the same clock time on the following weeks.
    void addLesson(const QString &studentId, const QDateTime &startsAt, qint64 durationMinutes,
                   const QString &topic, qint64 price, int repeatWeeks = 0);
    void updateLesson(const QString &lessonId, const QString &studentId, const QDateTime &startsAt,
                      qint64 durationMinutes, const QString &topic, qint64 price);
    void rescheduleLesson(const QString &lessonId, const QDateTime &startsAt);
    void updateLessonStatus(const QString &lessonId, LessonStatus status);
    void archiveLesson(const QString &lessonId);
    LessonSeriesMutationResult createLessonSeries(const LessonSeriesDraft &draft);
    LessonSeriesMutationResult updateFutureSeriesLessons(const BulkLessonSeriesUpdate &update);

    void addHomework(const QString &studentId, const QString &text, QDate dueDate);
    void updateHomework(const QString &homeworkId, const QString &text, QDate dueDate);
    void updateHomeworkStatus(const QString &homeworkId, HomeworkStatus status);
    void archiveHomework(const QString &homeworkId);
    void addReminder(const QString &title, const QString &dueLabel);
    void updateReminderDone(const QString &reminderId, bool isDone);
    void archiveReminder(const QString &reminderId);

    void addPayment(const QString &studentId, qint64 amount, const QDateTime &paidAt,
                    PaymentPurpose purpose, PaymentPayerType payerType,
                    const std::optional<QString> &lessonId = std::nullopt,
                    const std::optional<QString> &packageId = std::nullopt);
    void updatePayment(const QString &paymentId, const QString &studentId, qint64 amount,
                       const QDateTime &paidAt, PaymentPurpose purpose, PaymentPayerType payerType);
    void archivePayment(const QString &paymentId);
    void addLessonPackage(const QString &studentId, const QString &title, qint64 totalLessons,
                          qint64 price, const QDateTime &paidAt, QDate validUntil);
    void addExpense(qint64 amount, const QDateTime &spentAt, const QString &category,
                    const QString &comment);
    void updateExpense(const QString &expenseId, qint64 amount, const QDateTime &spentAt,
                       const QString &category, const QString &comment);
    void archiveExpense(const QString &expenseId);

    void saveMessageTemplate(const MessageTemplate &messageTemplate);
    void deleteMessageTemplate(const QString &templateId);

    void updateTaxSettings(const TaxSettings &settings);
    void saveAppSetting(const QString &key, const QString &value);
    // Stores each value (an empty optional deletes the key), then reloads once.
    void updateAppSettings(const QList<std::pair<QString, std::optional<QString>>> &changes);

    // Wipes the data, off the UI thread, then reloads once and cancels the lesson reminders.
    QCoro::Task<> deleteAllData();
    // Replaces all data by the snapshot (a restore) and stores the settings that came with it,
    // in one transaction off the UI thread, then reloads once and plans the lesson reminders
    // afresh from the new lessons. A failure changes nothing and stores no setting.
    QCoro::Task<> replaceWorkspace(TutorWorkspace workspace,
                                   QList<std::pair<QString, QString>> settings);
    // A restore or a wipe is under way.
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // The snapshot was replaced after a change.
    void workspaceChanged();
    // A restore or a wipe started (true) or ended (false).
    void busyChanged(bool busy);

private:
    // The store, refused (StateError) while a restore or a wipe has it.
    LocalTutorDatabase &store();
    // Runs `work` on the store on a worker thread, then reloads and plans the reminders afresh.
    QCoro::Task<> replaceAll(std::function<void(LocalTutorDatabase &)> work);
    void reload();
    LessonSeriesMutationResult scheduleAndCollectFailures(const QList<Lesson> &lessons,
                                                          bool cancelFirst);

    std::unique_ptr<LocalTutorDatabase> m_store;
    std::shared_ptr<LessonNotificationScheduler> m_notifications;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<const TutorWorkspace> m_workspace;
    bool m_busy = false;
};

} // namespace kalinor
