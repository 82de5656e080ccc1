#include "workspace_controller.h"

#include "domain/lesson_series_service.h"
#include "store/local_tutor_database.h"

#include <QSet>

#include <utility>

namespace kalinor {

namespace {

// The value of a lesson just written with these values: planned and unpaid.
Lesson plannedLesson(const QString &id, const QString &studentId, const QDateTime &startsAt,
                     qint64 durationMinutes, const QString &topic, qint64 price)
{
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

WorkspaceController::WorkspaceController(std::unique_ptr<LocalTutorDatabase> store,
                                         std::shared_ptr<LessonNotificationScheduler> notifications,
                                         std::shared_ptr<const Clock> clock, QObject *parent)
    : WorkspaceController(std::move(store), TutorWorkspace(), std::move(notifications),
                          std::move(clock), parent)
{
    m_workspace = std::make_shared<const TutorWorkspace>(m_store->loadWorkspace());
}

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

void WorkspaceController::reload()
{
    m_workspace = std::make_shared<const TutorWorkspace>(m_store->refreshWorkspace(*m_workspace));
    Q_EMIT workspaceChanged();
}

std::optional<QString> WorkspaceController::getAppSetting(const QString &key)
{
    return m_store->getSetting(key);
}

DatabaseDiagnosticsReport WorkspaceController::runDatabaseDiagnostics()
{
    return m_store->runDiagnostics();
}

QString WorkspaceController::addStudent(const StudentDraft &draft)
{
    QString id = m_store->addStudent(draft);
    reload();
    return id;
}

void WorkspaceController::updateStudent(const QString &studentId, const StudentDraft &draft)
{
    m_store->updateStudent(studentId, draft);
    reload();
}

void WorkspaceController::updateStudentStatus(const QString &studentId, StudentStatus status)
{
    m_store->updateStudentStatus(status, studentId);
    reload();
}

void WorkspaceController::saveStudentServices(const QString &studentId,
                                              const QList<StudentServiceDraft> &drafts)
{
    m_store->replaceStudentServices(drafts, studentId);
    reload();
}

QString WorkspaceController::createService(const TeachingServiceDraft &draft)
{
    QString id = m_store->addTeachingService(draft);
    reload();
    return id;
}

void WorkspaceController::updateService(const QString &serviceId, const TeachingServiceDraft &draft)
{
    m_store->updateTeachingService(serviceId, draft);
    reload();
}

void WorkspaceController::archiveService(const QString &serviceId)
{
    m_store->archiveTeachingService(serviceId);
    reload();
}

void WorkspaceController::addLesson(const QString &studentId, const QDateTime &startsAt,
                                    qint64 durationMinutes, const QString &topic, qint64 price,
                                    int repeatWeeks)
{
    const Student student = m_workspace->studentById(studentId);
    for (int week = 0; week <= repeatWeeks; ++week) {
        // The same clock time on the following weeks, also across a daylight-saving change.
        const QDateTime start =
            localDateTime(startsAt.date().addDays(qint64(week) * 7), startsAt.time());
        const QString id = m_store->addLesson(studentId, start, durationMinutes, topic, price);
        m_notifications->scheduleLessonNotification(
            plannedLesson(id, studentId, start, durationMinutes, topic, price), student);
    }
    reload();
}

void WorkspaceController::updateLesson(const QString &lessonId, const QString &studentId,
                                       const QDateTime &startsAt, qint64 durationMinutes,
                                       const QString &topic, qint64 price)
{
    m_store->updateLesson(lessonId, studentId, startsAt, durationMinutes, topic, price);
    reload();
    // The edit keeps the lesson's status: only a lesson that is still planned gets a reminder.
    const Lesson &lesson = m_workspace->lessonById(lessonId);
    m_notifications->cancelLessonNotification(lessonId);
    m_notifications->scheduleLessonNotification(lesson, m_workspace->studentById(studentId));
}

void WorkspaceController::rescheduleLesson(const QString &lessonId, const QDateTime &startsAt)
{
    m_store->rescheduleLesson(lessonId, startsAt);
    Lesson moved = m_workspace->lessonById(lessonId); // as it was before the move
    const Student &student = m_workspace->studentById(moved.studentId);
    moved.startsAt = startsAt;
    m_notifications->cancelLessonNotification(lessonId);
    m_notifications->scheduleLessonNotification(moved, student);
    reload();
}

void WorkspaceController::updateLessonStatus(const QString &lessonId, LessonStatus status)
{
    m_store->updateLessonStatus(lessonId, status);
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
    m_store->archiveLesson(lessonId);
    m_notifications->cancelLessonNotification(lessonId);
    reload();
}

LessonSeriesMutationResult WorkspaceController::createLessonSeries(const LessonSeriesDraft &draft)
{
    const QString seriesId = m_store->createLessonSeries(draft, generateLessonOccurrences(draft));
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
    const QList<QString> changed = m_store->updateFutureSeriesLessons(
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
    m_store->addHomework(studentId, text, dueDate);
    reload();
}

void WorkspaceController::updateHomework(const QString &homeworkId, const QString &text,
                                         QDate dueDate)
{
    m_store->updateHomework(homeworkId, text, dueDate);
    reload();
}

void WorkspaceController::updateHomeworkStatus(const QString &homeworkId, HomeworkStatus status)
{
    m_store->updateHomeworkStatus(homeworkId, status);
    reload();
}

void WorkspaceController::archiveHomework(const QString &homeworkId)
{
    m_store->archiveHomework(homeworkId);
    reload();
}

void WorkspaceController::addReminder(const QString &title, const QString &dueLabel)
{
    m_store->addReminder(title, dueLabel);
    reload();
}

void WorkspaceController::updateReminderDone(const QString &reminderId, bool isDone)
{
    m_store->updateReminderDone(reminderId, isDone);
    reload();
}

void WorkspaceController::archiveReminder(const QString &reminderId)
{
    m_store->archiveReminder(reminderId);
    reload();
}

void WorkspaceController::addPayment(const QString &studentId, qint64 amount,
                                     const QDateTime &paidAt, PaymentPurpose purpose,
                                     PaymentPayerType payerType,
                                     const std::optional<QString> &lessonId,
                                     const std::optional<QString> &packageId)
{
    m_store->addPayment(studentId, amount, paidAt, purpose, payerType, lessonId, packageId);
    reload();
}

void WorkspaceController::updatePayment(const QString &paymentId, const QString &studentId,
                                        qint64 amount, const QDateTime &paidAt,
                                        PaymentPurpose purpose, PaymentPayerType payerType)
{
    m_store->updatePayment(paymentId, studentId, amount, paidAt, purpose, payerType);
    reload();
}

void WorkspaceController::archivePayment(const QString &paymentId)
{
    m_store->archivePayment(paymentId);
    reload();
}

void WorkspaceController::addLessonPackage(const QString &studentId, const QString &title,
                                           qint64 totalLessons, qint64 price,
                                           const QDateTime &paidAt, QDate validUntil)
{
    m_store->addLessonPackage(studentId, title, totalLessons, price, paidAt, validUntil);
    reload();
}

void WorkspaceController::addExpense(qint64 amount, const QDateTime &spentAt,
                                     const QString &category, const QString &comment)
{
    m_store->addExpense(amount, category, comment, spentAt);
    reload();
}

void WorkspaceController::updateExpense(const QString &expenseId, qint64 amount,
                                        const QDateTime &spentAt, const QString &category,
                                        const QString &comment)
{
    m_store->updateExpense(expenseId, amount, category, comment, spentAt);
    reload();
}

void WorkspaceController::archiveExpense(const QString &expenseId)
{
    m_store->archiveExpense(expenseId);
    reload();
}

void WorkspaceController::saveMessageTemplate(const MessageTemplate &messageTemplate)
{
    m_store->saveMessageTemplate(messageTemplate);
    reload();
}

void WorkspaceController::deleteMessageTemplate(const QString &templateId)
{
    m_store->deleteMessageTemplate(templateId);
    reload();
}

void WorkspaceController::updateTaxSettings(const TaxSettings &settings)
{
    m_store->updateTaxSettings(settings);
    reload();
}

void WorkspaceController::saveAppSetting(const QString &key, const QString &value)
{
    m_store->saveSetting(key, value);
    reload();
}

void WorkspaceController::updateAppSettings(
    const QList<std::pair<QString, std::optional<QString>>> &changes)
{
    for (const auto &[key, value] : changes) {
        if (value)
            m_store->saveSetting(key, *value);
        else
            m_store->deleteSetting(key);
    }
    reload();
}

void WorkspaceController::replaceWorkspace(const TutorWorkspace &workspace,
                                           const QList<std::pair<QString, QString>> &settings)
{
    m_store->replaceWorkspace(workspace, settings);
    reload();
}

void WorkspaceController::deleteAllData()
{
    m_store->deleteAllData();
    reload();
}

} // namespace kalinor
