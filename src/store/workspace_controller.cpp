/*
 * Carries each edit from the interface to LocalTutorDatabase and keeps an immutable TutorWorkspace
 * snapshot of what is stored. Each editing method writes through store() first and then calls
 * reload(), which gets a new snapshot from the store, swaps the shared pointer and emits
 * workspaceChanged; anyone still holding the old pointer keeps the old snapshot. Lesson changes
 * also cancel and schedule reminders through LessonNotificationScheduler, some built from the
 * snapshot before reload and some from the one after. While replaceAll runs its work in the
 * background, m_busy makes store() refuse every other call.
 */
#include "workspace_controller.h"

#include "domain/errors.h"
#include "domain/lesson_series_service.h"
#include "store/background_work.h"
#include "store/local_tutor_database.h"

#include <QSet>

#include <exception>
#include <utility>

namespace kalinor {

namespace {

// The value of a lesson just written with these values: planned and unpaid.
Lesson plannedLesson(const QString &id, const QString &studentId, const QDateTime &startsAt,
                     qint64 durationMinutes, const QString &topic, qint64 price)
{
    // Only these fields are set; the rest keep Lesson's defaults, and basePrice starts equal to
    // price.
    Lesson lesson;
    lesson.id = id;
    lesson.studentId = studentId;
    lesson.startsAt = startsAt;
    lesson.durationMinutes = durationMinutes;
    lesson.topic = topic;
    lesson.status = LessonStatus::planned;
    lesson.price = price;
    lesson.paymentStatus = PaymentStatus::unpaid;
    lesson.basePrice = price;
    return lesson;
}

} // namespace

// Delegates with an empty workspace, then replaces it with the stored one; m_store is already set
// when the body runs.
WorkspaceController::WorkspaceController(std::unique_ptr<LocalTutorDatabase> store,
                                         std::shared_ptr<LessonNotificationScheduler> notifications,
                                         std::shared_ptr<const Clock> clock, QObject *parent)
    : WorkspaceController(std::move(store), TutorWorkspace(), std::move(notifications),
                          std::move(clock), parent)
{
    m_workspace = std::make_shared<const TutorWorkspace>(m_store->loadWorkspace());
}

// Takes a workspace that is already loaded, so construction reads nothing from the database.
WorkspaceController::WorkspaceController(std::unique_ptr<LocalTutorDatabase> store,
                                         TutorWorkspace loaded,
                                         std::shared_ptr<LessonNotificationScheduler> notifications,
                                         std::shared_ptr<const Clock> clock, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_notifications(std::move(notifications))
    , m_clock(std::move(clock))
    , m_workspace(std::make_shared<const TutorWorkspace>(std::move(loaded)))
{ }

WorkspaceController::~WorkspaceController() = default;

// Passes the current snapshot to refreshWorkspace and installs the result as a new const snapshot.
// Because it goes through store(), it throws StateError while m_busy is set.
void WorkspaceController::reload()
{
    m_workspace = std::make_shared<const TutorWorkspace>(store().refreshWorkspace(*m_workspace));
    Q_EMIT workspaceChanged();
}

std::optional<QString> WorkspaceController::getAppSetting(const QString &key)
{
    return store().getSetting(key);
}

DatabaseDiagnosticsReport WorkspaceController::runDatabaseDiagnostics()
{
    return store().runDiagnostics();
}

// The store is written first and reload comes after, so when the store throws, the snapshot stays
// as it was and no signal is sent.
QString WorkspaceController::addStudent(const StudentDraft &draft)
{
    QString id = store().addStudent(draft);
    reload();
    return id;
}

void WorkspaceController::updateStudent(const QString &studentId, const StudentDraft &draft)
{
    store().updateStudent(studentId, draft);
    reload();
}

void WorkspaceController::updateStudentStatus(const QString &studentId, StudentStatus status)
{
    // The store takes the status before the id, the reverse of this method's order.
    store().updateStudentStatus(status, studentId);
    reload();
}

void WorkspaceController::saveStudentServices(const QString &studentId,
                                              const QList<StudentServiceDraft> &drafts)
{
    store().replaceStudentServices(drafts, studentId);
    reload();
}

QString WorkspaceController::createService(const TeachingServiceDraft &draft)
{
    QString id = store().addTeachingService(draft);
    reload();
    return id;
}

void WorkspaceController::updateService(const QString &serviceId, const TeachingServiceDraft &draft)
{
    store().updateTeachingService(serviceId, draft);
    reload();
}

void WorkspaceController::archiveService(const QString &serviceId)
{
    store().archiveTeachingService(serviceId);
    reload();
}

// Writes repeatWeeks + 1 lessons seven days apart: 0 gives one lesson, 2 gives three. The student
// is read once from the snapshot before any write. Each reminder is built by plannedLesson because
// the snapshot is not reloaded until every lesson is written. If a later write throws, the lessons
// already written stay and no reload follows.
void WorkspaceController::addLesson(const QString &studentId, const QDateTime &startsAt,
                                    qint64 durationMinutes, const QString &topic, qint64 price,
                                    int repeatWeeks)
{
    const Student student = m_workspace->studentById(studentId);
    for (int week = 0; week <= repeatWeeks; ++week) {
        // The same clock time on the following weeks, also across a daylight-saving change.
        const QDateTime start =
            localDateTime(startsAt.date().addDays(qint64(week) * 7), startsAt.time());
        const QString id = store().addLesson(studentId, start, durationMinutes, topic, price);
        m_notifications->scheduleLessonNotification(
            plannedLesson(id, studentId, start, durationMinutes, topic, price), student);
    }
    reload();
}

void WorkspaceController::updateLesson(const QString &lessonId, const QString &studentId,
                                       const QDateTime &startsAt, qint64 durationMinutes,
                                       const QString &topic, qint64 price)
{
    // Reloading first lets the reminder be built from the lesson as it is now stored.
    store().updateLesson(lessonId, studentId, startsAt, durationMinutes, topic, price);
    reload();
    // The edit keeps the lesson's status: only a lesson that is still planned gets a reminder.
    const Lesson &lesson = m_workspace->lessonById(lessonId);
    m_notifications->cancelLessonNotification(lessonId);
    m_notifications->scheduleLessonNotification(lesson, m_workspace->studentById(studentId));
}

// The lesson is read from the snapshot before reload, so its other fields come from before the
// move and only startsAt is set by hand. The reload comes after the reminder is replaced.
void WorkspaceController::rescheduleLesson(const QString &lessonId, const QDateTime &startsAt)
{
    store().rescheduleLesson(lessonId, startsAt);
    Lesson moved = m_workspace->lessonById(lessonId); // as it was before the move
    const Student &student = m_workspace->studentById(moved.studentId);
    moved.startsAt = startsAt;
    m_notifications->cancelLessonNotification(lessonId);
    m_notifications->scheduleLessonNotification(moved, student);
    reload();
}

// The old snapshot still holds the previous status, so a lesson set back to planned has its status
// set here before scheduling. Every other status only cancels the reminder. The planned case does
// not cancel first.
void WorkspaceController::updateLessonStatus(const QString &lessonId, LessonStatus status)
{
    store().updateLessonStatus(lessonId, status);
    if (status == LessonStatus::planned) {
        Lesson lesson = m_workspace->lessonById(lessonId);
        lesson.status = LessonStatus::planned;
        m_notifications->scheduleLessonNotification(lesson,
                                                    m_workspace->studentById(lesson.studentId));
    } else {
        m_notifications->cancelLessonNotification(lessonId);
    }
    reload();
}

void WorkspaceController::archiveLesson(const QString &lessonId)
{
    store().archiveLesson(lessonId);
    m_notifications->cancelLessonNotification(lessonId);
    reload();
}

LessonSeriesMutationResult WorkspaceController::createLessonSeries(const LessonSeriesDraft &draft)
{
    // The occurrences come from generateLessonOccurrences and are written with the series. After
    // reload, the series' lessons are found by seriesId in the new snapshot. New lessons have no
    // reminder yet, so none is cancelled first.
    const QString seriesId = store().createLessonSeries(draft, generateLessonOccurrences(draft));
    reload();
    QList<Lesson> lessons;
    for (const Lesson &lesson : m_workspace->lessons()) {
        if (lesson.seriesId == seriesId)
            lessons.append(lesson);
    }
    return scheduleAndCollectFailures(lessons, false);
}

LessonSeriesMutationResult
WorkspaceController::updateFutureSeriesLessons(const BulkLessonSeriesUpdate &update)
{
    // The clock's now goes to the store with the ids, and the store returns the lessons it
    // changed. Only those lessons get their reminders replaced.
    const QList<QString> changed = store().updateFutureSeriesLessons(
        update.lessonIds, m_clock->now(), update.seriesId, update.updates);
    reload();
    const QSet<QString> changedIds(changed.cbegin(), changed.cend());
    QList<Lesson> lessons;
    for (const Lesson &lesson : m_workspace->lessons()) {
        if (changedIds.contains(lesson.id))
            lessons.append(lesson);
    }
    return scheduleAndCollectFailures(lessons, true);
}

// Each lesson is tried on its own. Any std::exception, whether from the scheduler or from
// studentById, adds the lesson's id to the result and the loop goes on. The stored changes stay
// whatever fails here.
LessonSeriesMutationResult
WorkspaceController::scheduleAndCollectFailures(const QList<Lesson> &lessons, bool cancelFirst)
{
    LessonSeriesMutationResult result;
    for (const Lesson &lesson : lessons) {
        try {
            if (cancelFirst)
                m_notifications->cancelLessonNotification(lesson.id);
            m_notifications->scheduleLessonNotification(lesson,
                                                        m_workspace->studentById(lesson.studentId));
        } catch (const std::exception &) {
            result.failedNotificationLessonIds.append(lesson.id);
        }
    }
    return result;
}

void WorkspaceController::addHomework(const QString &studentId, const QString &text, QDate dueDate)
{
    store().addHomework(studentId, text, dueDate);
    reload();
}

void WorkspaceController::updateHomework(const QString &homeworkId, const QString &text,
                                         QDate dueDate)
{
    store().updateHomework(homeworkId, text, dueDate);
    reload();
}

void WorkspaceController::updateHomeworkStatus(const QString &homeworkId, HomeworkStatus status)
{
    store().updateHomeworkStatus(homeworkId, status);
    reload();
}

void WorkspaceController::archiveHomework(const QString &homeworkId)
{
    store().archiveHomework(homeworkId);
    reload();
}

void WorkspaceController::addReminder(const QString &title, const QString &dueLabel)
{
    store().addReminder(title, dueLabel);
    reload();
}

void WorkspaceController::updateReminderDone(const QString &reminderId, bool isDone)
{
    store().updateReminderDone(reminderId, isDone);
    reload();
}

void WorkspaceController::archiveReminder(const QString &reminderId)
{
    store().archiveReminder(reminderId);
    reload();
}

void WorkspaceController::addPayment(const QString &studentId, qint64 amount,
                                     const QDateTime &paidAt, PaymentPurpose purpose,
                                     PaymentPayerType payerType,
                                     const std::optional<QString> &lessonId,
                                     const std::optional<QString> &packageId)
{
    store().addPayment(studentId, amount, paidAt, purpose, payerType, lessonId, packageId);
    reload();
}

void WorkspaceController::updatePayment(const QString &paymentId, const QString &studentId,
                                        qint64 amount, const QDateTime &paidAt,
                                        PaymentPurpose purpose, PaymentPayerType payerType)
{
    store().updatePayment(paymentId, studentId, amount, paidAt, purpose, payerType);
    reload();
}

void WorkspaceController::archivePayment(const QString &paymentId)
{
    store().archivePayment(paymentId);
    reload();
}

void WorkspaceController::addLessonPackage(const QString &studentId, const QString &title,
                                           qint64 totalLessons, qint64 price,
                                           const QDateTime &paidAt, QDate validUntil)
{
    store().addLessonPackage(studentId, title, totalLessons, price, paidAt, validUntil);
    reload();
}

void WorkspaceController::addExpense(qint64 amount, const QDateTime &spentAt,
                                     const QString &category, const QString &comment)
{
    store().addExpense(amount, category, comment, spentAt);
    reload();
}

void WorkspaceController::updateExpense(const QString &expenseId, qint64 amount,
                                        const QDateTime &spentAt, const QString &category,
                                        const QString &comment)
{
    store().updateExpense(expenseId, amount, category, comment, spentAt);
    reload();
}

void WorkspaceController::archiveExpense(const QString &expenseId)
{
    store().archiveExpense(expenseId);
    reload();
}

void WorkspaceController::saveMessageTemplate(const MessageTemplate &messageTemplate)
{
    store().saveMessageTemplate(messageTemplate);
    reload();
}

void WorkspaceController::deleteMessageTemplate(const QString &templateId)
{
    store().deleteMessageTemplate(templateId);
    reload();
}

void WorkspaceController::updateTaxSettings(const TaxSettings &settings)
{
    store().updateTaxSettings(settings);
    reload();
}

void WorkspaceController::saveAppSetting(const QString &key, const QString &value)
{
    store().saveSetting(key, value);
    reload();
}

// Each change is its own store call: a value saves and an empty optional deletes. One reload
// follows all of them. If a call throws partway, the earlier changes stay and no reload runs.
void WorkspaceController::updateAppSettings(
    const QList<std::pair<QString, std::optional<QString>>> &changes)
{
    for (const auto &[key, value] : changes) {
        if (value)
            store().saveSetting(key, *value);
        else
            store().deleteSetting(key);
    }
    reload();
}

// Every database access goes through here, so while replaceAll's work runs, edits, setting reads
// and reload all fail with StateError instead of touching the database the background job is
// using.
LocalTutorDatabase &WorkspaceController::store()
{
    if (m_busy)
        throw StateError(
            QStringLiteral("Идет восстановление или удаление данных. Дождитесь его окончания."));
    return *m_store;
}

// Runs `work` against the database through doInBackground with m_busy set, then brings the
// reminders in line with the new data. store() is called before m_busy is set, so a second
// replacement started while one runs throws at once.
QCoro::Task<> WorkspaceController::replaceAll(std::function<void(LocalTutorDatabase &)> work)
{
    LocalTutorDatabase &database = store();
    m_busy = true;
    Q_EMIT busyChanged(true);
    // Named locals: g++ 12 destroys a temporary inside a co_await expression twice.
    std::function<void()> job = [&database, work = std::move(work)] {
        work(database);
    };
    QCoro::Task<> running = doInBackground(std::move(job));
    // The failure is kept instead of being rethrown inside the catch, so the busy flag is always
    // cleared first. A failed job would otherwise leave store() refusing every call.
    std::exception_ptr failure;
    try {
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    m_busy = false;
    Q_EMIT busyChanged(false);
    if (failure)
        std::rethrow_exception(failure);

    // The reminders follow the new lessons: those of the lessons that were planned go, those of
    // the planned lessons now stored come.
    const std::shared_ptr<const TutorWorkspace> previous = m_workspace;
    for (const Lesson &lesson : previous->lessons())
        if (lesson.status == LessonStatus::planned)
            m_notifications->cancelLessonNotification(lesson.id);
    reload();
    for (const Lesson &lesson : m_workspace->lessons()) {
        // findStudent can return null. A planned lesson whose student is not found gets no
        // reminder instead of an error.
        const Student *student = m_workspace->findStudent(lesson.studentId);
        if (lesson.status == LessonStatus::planned && student)
            m_notifications->scheduleLessonNotification(lesson, *student);
    }
}

QCoro::Task<> WorkspaceController::replaceWorkspace(TutorWorkspace workspace,
                                                    QList<std::pair<QString, QString>> settings)
{
    // Moves the workspace and settings into the job, which owns them while it runs. The task is a
    // named local for the same reason as in replaceAll.
    std::function<void(LocalTutorDatabase &)> work =
        [workspace = std::move(workspace),
         settings = std::move(settings)](LocalTutorDatabase &database) {
            database.replaceWorkspace(workspace, settings);
        };
    QCoro::Task<> replacing = replaceAll(std::move(work));
    co_await std::move(replacing);
}

QCoro::Task<> WorkspaceController::deleteAllData()
{
    // Takes the same busy and reminder path. Afterwards the old planned lessons' reminders are
    // cancelled, and the new snapshot's planned lessons are scheduled.
    std::function<void(LocalTutorDatabase &)> work = [](LocalTutorDatabase &database) {
        database.deleteAllData();
    };
    QCoro::Task<> deleting = replaceAll(std::move(work));
    co_await std::move(deleting);
}

} // namespace kalinor
