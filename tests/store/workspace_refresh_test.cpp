// The snapshot the controller keeps after each change is made from the previous one and the rows
// the change wrote. Long random sequences of every operation, on a real file, check after each
// step that it equals what a full load of the same file reads.

#include "store/blocking_wait.h"
#include "store/workspace_controller.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <random>

namespace kalinor::test {

namespace {

// Used only to name the rows in a mismatch message. T must have an id member that converts to
// QString.
template<typename T> QString idOf(const T &record)
{
    return record.id;
}

// The first difference between two lists, or "" when they are equal.
template<typename T>
QString listDifference(const char *name, const QList<T> &kept, const QList<T> &loaded)
{
    // Sizes are compared first, so the index loop below never reads past the shorter list. For
    // example, 5 kept and 6 loaded reports only the two counts.
    if (kept.size() != loaded.size())
        return QStringLiteral("%1: %2 rows kept, %3 loaded")
            .arg(QLatin1StringView(name))
            .arg(kept.size())
            .arg(loaded.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // Position by position, so the same rows in a different order also count as a difference.
        // Written as !(==) so that T needs only operator==.
        if (!(kept[i] == loaded[i]))
            return QStringLiteral("%1[%2]: kept %3, loaded %4")
                .arg(QLatin1StringView(name))
                .arg(i)
                .arg(idOf(kept[i]), idOf(loaded[i]));
    }
    // An empty string means the lists are equal. difference() removes these before joining.
    return {};
}

// Every list field by field, then what the indexes answer.
QString difference(const TutorWorkspace &kept, const TutorWorkspace &loaded)
{
    // Collects every difference, not just the first, so one failure message can show several lists
    // that diverged.
    QStringList found;
    if (!(kept.taxSettings() == loaded.taxSettings()))
        found.append(QStringLiteral("tax settings"));
    found << listDifference("students", kept.students(), loaded.students())
          << listDifference("lessons", kept.lessons(), loaded.lessons())
          << listDifference("homeworks", kept.homeworks(), loaded.homeworks())
          << listDifference("payments", kept.payments(), loaded.payments())
          << listDifference("expenses", kept.expenses(), loaded.expenses())
          << listDifference("packages", kept.lessonPackages(), loaded.lessonPackages())
          << listDifference("reminders", kept.reminders(), loaded.reminders())
          << listDifference("templates", kept.messageTemplates(), loaded.messageTemplates())
          << listDifference("services", kept.services(), loaded.services())
          << listDifference("student services", kept.studentServices(), loaded.studentServices())
          << listDifference("series", kept.lessonSeries(), loaded.lessonSeries())
          << listDifference("slots", kept.lessonSeriesSlots(), loaded.lessonSeriesSlots());
    // An Error thrown by any lookup on either snapshot is recorded as a difference instead of
    // aborting the comparison.
    try {
        // Iterates the loaded lessons, so every id asked about exists in the fresh load, and the
        // kept snapshot's indexes must give the same answers for it.
        for (const Lesson &lesson : loaded.lessons()) {
            if (kept.lessonPaidAmount(lesson.id) != loaded.lessonPaidAmount(lesson.id))
                found.append(QStringLiteral("paid amount of ") + lesson.id);
            if (!(kept.lessonById(lesson.id) == lesson))
                found.append(QStringLiteral("lesson index at ") + lesson.id);
        }
        for (const Student &student : loaded.students()) {
            if (!(kept.studentById(student.id) == student))
                found.append(QStringLiteral("student index at ") + student.id);
            if (kept.packagesForStudent(student.id) != loaded.packagesForStudent(student.id))
                found.append(QStringLiteral("packages of ") + student.id);
        }
    } catch (const Error &error) {
        found.append(QStringLiteral("index: ") + error.message());
    }
    // Each of the 12 lists that matched added an empty string. Removing them makes the join return
    // "" exactly when nothing differed.
    found.removeAll(QString());
    return found.join(QStringLiteral("; "));
}

// Random operations through the controller, each one described in the log.
class RandomPractice
{
public:
    // The seed alone fixes the operations and arguments chosen, so a seed from a failure message
    // reproduces the same sequence.
    RandomPractice(WorkspaceController &controller, SQLite::Database &other, unsigned seed)
        : m_controller(controller)
        , m_other(other)
        , m_random(seed)
    { }

    // Runs one operation; false when the store refused it (a rule or a missing record).
    bool step(QStringList &log)
    {
        const auto &operations = table();
        // Weights are relative and sum to 101 across the table, so addLesson and
        // updateLessonStatus (12 each) are each picked with chance 12/101, and each weight-1
        // operation with 1/101. The distribution is rebuilt from m_weights on every call, so
        // table() must run first to fill them.
        std::discrete_distribution<std::size_t> pick(m_weights.begin(), m_weights.end());
        // The binding refers into m_operations, which is no longer appended to once filled, so the
        // reference stays valid for the call.
        const auto &[name, operation] = operations[pick(m_random)];
        // Reset on every step so that say() calls made inside the chosen operation append only to
        // this step's log line.
        m_description = QString::fromUtf8(name);
        // An operation that finds nothing to act on (no service, lesson or homework) returns
        // without calling the controller and still counts as done here. Only an Error thrown by
        // the controller counts as a refusal.
        try {
            operation();
            log.append(m_description);
            return true;
        } catch (const Error &error) {
            // A refusal stays in the log, so a later failure message shows the whole history,
            // including the calls the store rejected.
            log.append(m_description + QStringLiteral(" -> refused: ") + error.message());
            return false;
        }
    }

private:
    using Operation = std::pair<const char *, std::function<void()>>;

    // Read again on every call, so each operation picks its targets from the snapshot left by the
    // previous step, not from one taken at construction.
    const TutorWorkspace &now() const { return *m_controller.workspace(); }

    // Both ends are inclusive. Every draw comes from m_random, so the whole sequence of operations
    // and arguments depends only on the seed and a failing seed replays exactly.
    int number(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_random); }
    // number(1, 100) <= percent, so chance(3) is true for 3 of the 100 values and chance(100)
    // always.
    bool chance(int percent) { return number(1, 100) <= percent; }
    // A copy: the record goes with its snapshot when the change replaces it.
    template<typename T> std::optional<T> any(const QList<T> &list)
    {
        // Callers treat nullopt as nothing to act on, and most operations then return early.
        if (list.isEmpty())
            return std::nullopt;
        // The index runs from 0 to size - 1. For a list of 4 that is number(0, 3).
        return list[number(0, int(list.size()) - 1)];
    }
    // A student id, now and then one that does not exist.
    QString studentId()
    {
        // With no students, or with 3 percent chance otherwise, the id returned matches no
        // student, so operations that take a student also exercise the store's refusals.
        const auto student = any(now().students());
        return student && !chance(3) ? student->id : QStringLiteral("student-missing");
    }
    // Moments from a few fixed times of day, so that lessons often start at the same instant.
    QDateTime moment()
    {
        // Days fall within 40 days either side of one fixed date, keeping lessons, payments and
        // series close enough to overlap.
        const QDate day = QDate(2026, 12, 16).addDays(number(-40, 40));
        // number(8, 10) * 2 gives hour 16, 18 or 20, and the minute is 0 or 30. That is six start
        // times per day, so collisions between lessons are frequent.
        return localDateTime(day, QTime(number(8, 10) * 2, chance(50) ? 0 : 30));
    }
    template<typename E> E anyOf(std::initializer_list<E> values)
    {
        // Uniform over the listed values, so a value listed twice is twice as likely. In
        // updateLessonStatus, completed is chosen 2 times in 4.
        return *(values.begin() + number(0, int(values.size()) - 1));
    }
    // Gives only 31 distinct texts, w0 to w30, so names and topics repeat across records.
    QString word() { return QStringLiteral("w%1").arg(number(0, 30)); }
    // Describes the operation for the log with its arguments.
    void say(const QString &details) { m_description += QLatin1Char(' ') + details; }

    std::vector<Operation> &table()
    {
        // The table is built once, on the first step, because each lambda captures this and the
        // order of entries must stay fixed for the weights to line up.
        if (!m_operations.empty())
            return m_operations;
        // Keeps m_operations and m_weights parallel: entry i of one belongs to entry i of the
        // other, which step() relies on when it indexes by the distribution's draw.
        const auto add = [&](const char *name, int weight, std::function<void()> operation) {
            m_operations.emplace_back(name, std::move(operation));
            m_weights.push_back(weight);
        };
        add("addStudent", 4, [this] {
            StudentDraft draft;
            draft.name = word() + QStringLiteral(" Ученик");
            say(draft.name);
            m_controller.addStudent(draft);
        });
        add("updateStudent", 3, [this] {
            StudentDraft draft;
            draft.name = word();
            // One of 0, 500, 1000 or 1500, so a zero default price occurs a quarter of the time.
            draft.defaultPrice = number(0, 3) * 500;
            const QString id = studentId();
            say(id + QLatin1Char(' ') + draft.name);
            m_controller.updateStudent(id, draft);
        });
        add("updateStudentStatus", 2, [this] {
            const QString id = studentId();
            const auto status =
                anyOf({StudentStatus::active, StudentStatus::paused, StudentStatus::archived});
            say(id + QLatin1Char(' ') + toStoredName(status));
            m_controller.updateStudentStatus(id, status);
        });
        add("createService", 2, [this] {
            TeachingServiceDraft draft {word(), 60, {LessonPricingMode::fixed, 1500}};
            say(draft.name);
            m_controller.createService(draft);
        });
        add("updateService", 1, [this] {
            // Archived services may still be listed in now().services(); they are picked like any
            // other.
            const auto service = any(now().services());
            if (!service)
                return;
            TeachingServiceDraft draft {word(), 45, {LessonPricingMode::hourly, 2000}};
            say(service->id + QLatin1Char(' ') + draft.name);
            m_controller.updateService(service->id, draft);
        });
        add("archiveService", 1, [this] {
            if (const auto service = any(now().services())) {
                say(service->id);
                m_controller.archiveService(service->id);
            }
        });
        add("saveStudentServices", 2, [this] {
            const auto service = any(now().services());
            const QString student = studentId();
            QList<StudentServiceDraft> drafts;
            // With no service, or 30 percent of the time, an empty list is saved for the student,
            // and the log shows x0.
            if (service && chance(70))
                drafts.append({student, service->id,
                               LessonPriceRule {LessonPricingMode::fixed, 900},
                               LessonDiscount {LessonDiscountType::percent, 10}});
            say(student + QStringLiteral(" x%1").arg(drafts.size()));
            m_controller.saveStudentServices(student, drafts);
        });
        add("addLesson", 12, [this] {
            const QString student = studentId();
            const QDateTime start = moment();
            // 80 percent of lessons get 0; the rest get 1 to 4 in the last argument, shown in the
            // log as +N.
            const int repeat = chance(20) ? number(1, 4) : 0;
            say(student + QLatin1Char(' ') + start.toString(Qt::ISODate)
                + QStringLiteral(" +%1").arg(repeat));
            // Price is 0, 500, 1000, 1500 or 2000.
            m_controller.addLesson(student, start, 60, word(), number(0, 4) * 500, repeat);
        });
        add("updateLesson", 5, [this] {
            const auto lesson = any(now().lessons());
            if (!lesson)
                return;
            // Mostly keeps the lesson's own student; otherwise it may move the lesson to another
            // student or to a missing id.
            const QString student = chance(80) ? lesson->studentId : studentId();
            // Half the time the start is unchanged, so updates that leave the time alone are also
            // covered.
            const QDateTime start = chance(50) ? lesson->startsAt : moment();
            say(lesson->id + QLatin1Char(' ') + start.toString(Qt::ISODate));
            m_controller.updateLesson(lesson->id, student, start, 45, word(), number(0, 4) * 500);
        });
        add("rescheduleLesson", 4, [this] {
            if (const auto lesson = any(now().lessons())) {
                const QDateTime start = moment();
                say(lesson->id + QLatin1Char(' ') + start.toString(Qt::ISODate));
                m_controller.rescheduleLesson(lesson->id, start);
            }
        });
        add("updateLessonStatus", 12, [this] {
            if (const auto lesson = any(now().lessons())) {
                const auto status = anyOf({LessonStatus::planned, LessonStatus::completed,
                                           LessonStatus::completed, LessonStatus::canceled});
                say(lesson->id + QLatin1Char(' ') + toStoredName(status));
                m_controller.updateLessonStatus(lesson->id, status);
            }
        });
        add("archiveLesson", 3, [this] {
            if (const auto lesson = any(now().lessons())) {
                say(lesson->id);
                m_controller.archiveLesson(lesson->id);
            }
        });
        add("createLessonSeries", 2, [this] {
            const auto service = any(now().services());
            if (!service)
                return;
            LessonSeriesDraft draft;
            draft.studentId = studentId();
            draft.serviceId = service->id;
            draft.startsOn = QDate(2026, 12, 16).addDays(number(-20, 20));
            draft.endsOn = draft.startsOn.addDays(number(7, 40));
            draft.durationMinutes = 60;
            draft.topic = word();
            draft.priceRule = service->priceRule;
            // Exactly one slot per series; its first value is drawn from 1 to 7 and its second
            // from 960, 1020, 1080, 1140 or 1200.
            draft.slots.append({number(1, 7), number(16, 20) * 60});
            say(draft.studentId + QLatin1Char(' ') + draft.startsOn.toString(Qt::ISODate));
            m_controller.createLessonSeries(draft);
        });
        add("updateFutureSeriesLessons", 2, [this] {
            const auto series = any(now().lessonSeries());
            if (!series)
                return;
            BulkLessonSeriesUpdate update;
            update.seriesId = series->id;
            // Each lesson of the chosen series joins the update with 50 percent chance, so the
            // update may list no lessons at all and is still sent.
            for (const Lesson &lesson : now().lessons()) {
                if (lesson.seriesId == series->id && chance(50)) {
                    update.lessonIds.append(lesson.id);
                    // The start moves by number(-1, 1) * 1800 seconds, that is 30 minutes earlier,
                    // unchanged, or 30 minutes later.
                    update.updates.append({lesson.id,
                                           lesson.startsAt.addSecs(number(-1, 1) * 1800),
                                           50,
                                           word(),
                                           {1200, 1000},
                                           std::nullopt});
                }
            }
            say(series->id + QStringLiteral(" x%1").arg(update.lessonIds.size()));
            m_controller.updateFutureSeriesLessons(update);
        });
        add("addHomework", 3, [this] {
            const QString student = studentId();
            say(student);
            m_controller.addHomework(student, word(), QDate(2026, 12, 1).addDays(number(0, 40)));
        });
        add("updateHomework", 2, [this] {
            if (const auto homework = any(now().homeworks())) {
                say(homework->id);
                m_controller.updateHomework(homework->id, word(),
                                            QDate(2026, 12, 1).addDays(number(0, 40)));
            }
        });
        add("updateHomeworkStatus", 2, [this] {
            if (const auto homework = any(now().homeworks())) {
                say(homework->id);
                m_controller.updateHomeworkStatus(
                    homework->id,
                    anyOf(
                        {HomeworkStatus::assigned, HomeworkStatus::done, HomeworkStatus::skipped}));
            }
        });
        add("archiveHomework", 1, [this] {
            if (const auto homework = any(now().homeworks())) {
                say(homework->id);
                m_controller.archiveHomework(homework->id);
            }
        });
        // Nothing is passed to say(), so the log line holds only the operation name.
        add("addReminder", 2, [this] { m_controller.addReminder(word(), word()); });
        add("updateReminderDone", 2, [this] {
            if (const auto reminder = any(now().reminders())) {
                say(reminder->id);
                // Passes the opposite of the copy's flag, so repeated picks of one reminder
                // alternate between the two states.
                m_controller.updateReminderDone(reminder->id, !reminder->isDone);
            }
        });
        add("archiveReminder", 1, [this] {
            if (const auto reminder = any(now().reminders())) {
                say(reminder->id);
                m_controller.archiveReminder(reminder->id);
            }
        });
        add("addPayment", 10, [this] {
            // 60 percent of the time a lesson is chosen. The payment then names that lesson's
            // student, uses the lesson purpose and carries its id. Otherwise there is no lesson id
            // and the purpose is random.
            const auto lesson = chance(60) ? any(now().lessons()) : std::nullopt;
            const QString student = lesson ? lesson->studentId : studentId();
            const auto purpose = lesson
                ? PaymentPurpose::lesson
                : anyOf({PaymentPurpose::prepayment, PaymentPurpose::lesson});
            const qint64 amount = number(1, 4) * 500;
            say(student + (lesson ? QLatin1Char(' ') + lesson->id : QString())
                + QStringLiteral(" %1").arg(amount));
            m_controller.addPayment(
                student, amount, moment(), purpose,
                anyOf({PaymentPayerType::individual, PaymentPayerType::legalEntity}),
                lesson ? std::optional(lesson->id) : std::nullopt);
        });
        add("updatePayment", 4, [this] {
            if (const auto payment = any(now().payments())) {
                // Student, purpose and payer type are kept from the payment. Only the amount, and
                // half the time the paid-at moment, change.
                const QDateTime paidAt = chance(50) ? payment->paidAt : moment();
                say(payment->id + QLatin1Char(' ') + paidAt.toString(Qt::ISODate));
                m_controller.updatePayment(payment->id, payment->studentId, number(1, 4) * 500,
                                           paidAt, payment->purpose, payment->payerType);
            }
        });
        add("archivePayment", 3, [this] {
            if (const auto payment = any(now().payments())) {
                say(payment->id);
                m_controller.archivePayment(payment->id);
            }
        });
        add("addLessonPackage", 3, [this] {
            const QString student = studentId();
            say(student);
            m_controller.addLessonPackage(student, word(), number(1, 8), number(2, 10) * 1000,
                                          moment(), QDate(2027, 1, 1).addDays(number(-30, 90)));
        });
        add("addExpense", 3,
            [this] { m_controller.addExpense(number(0, 5) * 300, moment(), word(), word()); });
        add("updateExpense", 2, [this] {
            if (const auto expense = any(now().expenses())) {
                say(expense->id);
                m_controller.updateExpense(expense->id, number(1, 5) * 300, moment(), word(),
                                           word());
            }
        });
        add("archiveExpense", 1, [this] {
            if (const auto expense = any(now().expenses())) {
                say(expense->id);
                m_controller.archiveExpense(expense->id);
            }
        });
        add("saveMessageTemplate", 1, [this] {
            MessageTemplate messageTemplate;
            // Only four ids exist, template-0 to template-3, so later saves reuse an id that was
            // saved before.
            messageTemplate.id = QStringLiteral("template-%1").arg(number(0, 3));
            messageTemplate.name = word();
            messageTemplate.body = word();
            messageTemplate.type = QStringLiteral("custom");
            say(messageTemplate.id);
            m_controller.saveMessageTemplate(messageTemplate);
        });
        add("deleteMessageTemplate", 1, [this] {
            if (const auto messageTemplate = any(now().messageTemplates())) {
                say(messageTemplate->id);
                m_controller.deleteMessageTemplate(messageTemplate->id);
            }
        });
        add("updateTaxSettings", 1, [this] {
            TaxSettings settings;
            settings.regime = anyOf({TaxRegime::npd, TaxRegime::usnIncome, TaxRegime::none});
            // The limit is 1, 2, 3, 4 or 5 million.
            settings.annualIncomeLimit = number(1, 5) * 1000000;
            m_controller.updateTaxSettings(settings);
        });
        add("saveAppSetting", 1, [this] {
            // Always the same key, with a value from 100 to 900.
            m_controller.saveAppSetting(QStringLiteral("tax_individual_rate_bp"),
                                        QString::number(number(100, 900)));
        });
        add("replaceWorkspace", 1, [this] {
            // Replaces the workspace with a copy of itself, and the returned task is waited on
            // before the step ends, so the comparison that follows sees its result.
            const TutorWorkspace copy = now();
            waitForTask(m_controller.replaceWorkspace(copy, {}));
        });
        add("deleteAllData", 1, [this] {
            // Runs 30 percent of the time when picked. Otherwise the step is logged as a no-op and
            // still counts as done.
            if (chance(30))
                waitForTask(m_controller.deleteAllData());
            else
                say(QStringLiteral("(not this time)"));
        });
        // Another program (or a second copy of this one) writes to the file meanwhile; the next
        // change must show what it wrote.
        add("otherConnectionWrites", 1, [this] {
            // Writes through the raw connection, bypassing the controller. With no lessons, the
            // subquery yields NULL and no row changes.
            m_other.exec("UPDATE lessons SET topic = topic || '!' "
                         "WHERE rowid = (SELECT MIN(rowid) FROM lessons);");
            // The controller change that follows is the one whose new snapshot must already carry
            // the appended '!'.
            m_controller.addReminder(word(), word());
        });
        return m_operations;
    }

    // Both references must outlive this object; the test creates them first in the same scope.
    WorkspaceController &m_controller;
    SQLite::Database &m_other;
    std::mt19937 m_random;
    // Filled once by table(); each lambda captures this, so the object must not be copied or moved
    // after the first step.
    std::vector<Operation> m_operations;
    std::vector<int> m_weights;
    // The log line of the step in progress: the operation name plus whatever say() appended.
    QString m_description;
};

class WorkspaceRefreshTest : public StoreTest
{
};

// KALINOR_REFRESH_STEPS runs longer sequences than the default, for a search by hand.
int stepsPerSequence()
{
    // An unset, non-numeric, zero or negative value yields the default. For example,
    // KALINOR_REFRESH_STEPS=5000 runs 5000 steps per seed.
    const int steps = qEnvironmentVariableIntValue("KALINOR_REFRESH_STEPS");
    return steps > 0 ? steps : 250;
}

TEST_F(WorkspaceRefreshTest, EveryChangeLeavesTheSnapshotAFullLoadWouldRead)
{
    // Each seed gets its own temporary folder and file, so the sequences do not affect one
    // another.
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("practice.sqlite"));
        {
            // Confined to its own block, so the connection that fills the file is destroyed before
            // the controller opens the same file.
            auto filled = LocalTutorDatabase::openAtPath(file, m_clock);
            fillSmallPractice(*filled);
        }
        WorkspaceController controller(LocalTutorDatabase::openAtPath(file, m_clock),
                                       std::make_shared<NoNotifications>(), m_clock);
        // A second connection to the same file. The 5000 ms busy timeout makes its writes wait for
        // a lock instead of failing at once.
        SQLite::Database other(file.toStdString(), SQLite::OPEN_READWRITE);
        other.setBusyTimeout(5000);
        // Loads the whole workspace from the file on every comparison, giving the reference the
        // kept snapshot is checked against.
        auto reader = LocalTutorDatabase::openForReading(file, m_clock);
        RandomPractice practice(controller, other, seed);
        QStringList log;
        int done = 0;
        qsizetype mostLessons = 0;
        for (int step = 0; step < stepsPerSequence(); ++step) {
            // Refused steps are neither counted nor compared.
            if (!practice.step(log))
                continue;
            ++done;
            // Records the largest lesson count seen, checked after the loop so that a sequence
            // which never grows does not pass unnoticed.
            mostLessons = std::max(mostLessons, controller.workspace()->lessons().size());
            // Reads the controller's latest snapshot, which after this step was made from the
            // previous one, not reloaded from the file.
            const QString found = difference(*controller.workspace(), reader->loadWorkspace());
            if (!found.isEmpty()) {
                // FAIL ends the whole test at the first difference, across all seeds. The message
                // carries the seed, the step number and every logged operation so far, so the case
                // can be replayed.
                FAIL() << "seed " << seed << ", after step " << step + 1 << ": "
                       << found.toStdString() << "\noperations:\n"
                       << log.join(QLatin1Char('\n')).toStdString();
            }
        }
        // The sequences must mostly consist of changes that happened, not of refusals.
        EXPECT_GT(done, stepsPerSequence() / 2) << "seed " << seed;
        // Requires that at some step more than 20 lessons existed, so the index checks ran on a
        // non-trivial workspace.
        EXPECT_GT(mostLessons, 20) << "seed " << seed;
    }
}

// Compares the data pointers, not the contents. It is true only when both lists use the same
// storage, so two equal but separately built lists give false.
template<typename T> bool sameList(const QList<T> &a, const QList<T> &b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

// Made from the previous snapshot, not read again: what a change did not touch is the very same
// list, and the indexes answer for what it did.
TEST_F(WorkspaceRefreshTest, AChangeSharesEveryListItDidNotTouch)
{
    fillSmallPractice(store());
    WorkspaceController controller(LocalTutorDatabase::openAtPath(path(), m_clock),
                                   std::make_shared<NoNotifications>(), m_clock);
    // Holding the shared pointer keeps this snapshot alive after the controller replaces it, so
    // its lists can still be compared.
    const auto before = controller.workspace();
    controller.addReminder(utf8("Позвонить"), utf8("завтра"));
    const auto afterReminder = controller.workspace();
    EXPECT_TRUE(sameList(afterReminder->lessons(), before->lessons()));
    EXPECT_TRUE(sameList(afterReminder->payments(), before->payments()));
    EXPECT_TRUE(sameList(afterReminder->students(), before->students()));
    // Reminders were touched, so their list must have new storage.
    EXPECT_FALSE(sameList(afterReminder->reminders(), before->reminders()));

    const Lesson *planned = nullptr;
    // The loop keeps the last matching lesson. The pointer points into afterReminder's list and
    // stays valid because afterReminder is held to the end.
    for (const Lesson &lesson : afterReminder->lessons()) {
        if (lesson.status == LessonStatus::planned && lesson.price > 0)
            planned = &lesson;
    }
    ASSERT_NE(planned, nullptr);
    // Id, price and student are copied before the status change, so the check below uses values
    // from before it.
    const QString lessonId = planned->id;
    const qint64 price = planned->price;
    const Student student = afterReminder->studentById(planned->studentId);
    controller.updateLessonStatus(lessonId, LessonStatus::completed);
    const auto afterLesson = controller.workspace();
    // Payments and reminders were not touched by the status change, so both must keep the storage
    // they had after the reminder.
    EXPECT_TRUE(sameList(afterLesson->payments(), afterReminder->payments()));
    EXPECT_TRUE(sameList(afterLesson->reminders(), afterReminder->reminders()));
    EXPECT_EQ(afterLesson->lessonById(lessonId).status, LessonStatus::completed);
    // Expects completing the lesson to lower the student's balance by its price. For example, a
    // balance of 0 and a price of 1500 give -1500.
    EXPECT_EQ(afterLesson->studentById(student.id).balance, student.balance - price);
}

} // namespace

} // namespace kalinor::test
