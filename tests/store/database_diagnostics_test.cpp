/*
 * Checks the database diagnostics report built on the store fixture. A healthy file gives a fixed
 * plain-text report. Dropped tables or columns, broken foreign keys and a removed file show up as
 * failed checks instead of exceptions. A report holds five checks in fixed order (file, tables,
 * columns, SQLite integrity, foreign keys) plus per-table row counts. Controller tests compare a
 * background run with a foreground run, using a clock that notes its calling thread to tell where
 * the report was made. They also check that the controller keeps serving edits during the check.
 * File-size formatting is tested last.
 */
#include "store/blocking_wait.h"
#include "store/workspace_controller.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"

#include <QThread>

#include <atomic>

namespace kalinor::test {
namespace {

class DiagnosticsTest : public StoreTest
{
protected:
    QString reportDate() const
    {
        // Formats the fixture's clock the way the report prints its date, down to milliseconds.
        // The expected text matches only if the report read that same pinned time.
        return m_clock->now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
};

TEST_F(DiagnosticsTest, HealthyFile)
{
    // One student, two lessons with one archived, and two expenses with one archived. The counts
    // below tell the two archiving rules apart: 2 lessons but 1 expense.
    const QString student = store().addStudent(studentNamed("Анна"));
    store().addLesson(student, QDateTime(QDate(2025, 3, 3), QTime(10, 0)), 60, {}, 1000);
    const QString archived =
        store().addLesson(student, QDateTime(QDate(2025, 3, 4), QTime(10, 0)), 60, {}, 1000);
    store().archiveLesson(archived);
    store().addExpense(100, utf8("Книги"), {}, QDateTime(QDate(2025, 3, 3), QTime(10, 0)));
    store().archiveExpense(
        store().addExpense(200, utf8("Книги"), {}, QDateTime(QDate(2025, 3, 3), QTime(10, 0))));

    const DatabaseDiagnosticsReport report = store().runDiagnostics();
    EXPECT_TRUE(report.isHealthy());
    // The reported size is the size of the file on disk, not a figure kept by the store.
    EXPECT_EQ(report.fileSizeBytes, QFileInfo(path()).size());
    EXPECT_GT(report.fileSizeBytes, 0);
    const QString expected = utf8("Диагностика базы Kalinor\n"
                                  "Дата: ")
        + reportDate() + utf8("\nФайл: ") + path() + utf8("\nРазмер: ")
        + QString::number(report.fileSizeBytes)
        + utf8(" байт\n"
               "\n"
               "Проверки:\n"
               "[OK] Файл базы данных: ")
        + path()
        + utf8("\n"
               "[OK] Обязательные таблицы: Все таблицы на месте\n"
               "[OK] Обязательные колонки: Все ключевые колонки на месте\n"
               "[OK] Целостность SQLite: ok\n"
               "[OK] Связи между таблицами: Ошибок внешних ключей не найдено\n"
               "\n"
               "Счетчики:\n"
               "students: 1\n"
               "lessons: 2\n" // archived lessons are counted
               "payments: 0\n"
               "expenses: 1\n" // archived expenses are not
               "lesson_packages: 0\n"
               "homeworks: 0\n"
               "reminders: 0\n"
               "app_settings: 0\n"
               "message_templates: 6\n"
               "services: 0\n"
               "student_services: 0\n"
               "lesson_series: 0\n"
               "lesson_series_slots: 0\n");
    EXPECT_EQ(report.toPlainText(), expected);
}

TEST_F(DiagnosticsTest, MissingTablesColumnsAndBrokenReferencesAreReported)
{
    // Opens the store first so the schema exists before the raw SQL changes it.
    store();
    exec("DROP TABLE reminders;");
    exec("ALTER TABLE homeworks DROP COLUMN deleted_at;");
    // With foreign keys off, both lessons can point at a student that does not exist. That gives
    // the two problems reported by the foreign-key check.
    exec("PRAGMA foreign_keys = OFF;");
    exec("INSERT INTO lessons (id, student_id, starts_at, duration_minutes, status, "
         "payment_status, created_at, updated_at) VALUES ('l1', 'nobody', "
         "'2025-03-03T10:00:00.000Z', 60, 'planned', 'unpaid', 'c', 'u'), ('l2', 'nobody', "
         "'2025-03-03T12:00:00.000Z', 60, 'planned', 'unpaid', 'c', 'u');");

    const DatabaseDiagnosticsReport report = store().runDiagnostics();
    EXPECT_FALSE(report.isHealthy());
    ASSERT_EQ(report.checks.size(), 5);
    const DatabaseDiagnosticCheck expected[] = {
        {utf8("Файл базы данных"), true, path()},
        {utf8("Обязательные таблицы"), false, utf8("Нет таблиц: reminders")},
        {utf8("Обязательные колонки"), false, utf8("Нет колонок: homeworks.deleted_at")},
        {utf8("Целостность SQLite"), true, QStringLiteral("ok")},
        {utf8("Связи между таблицами"), false, utf8("Найдено проблем: 2")},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(report.checks[i].title, expected[i].title);
        EXPECT_EQ(report.checks[i].passed, expected[i].passed) << i;
        EXPECT_EQ(report.checks[i].details, expected[i].details);
    }
    QStringList counted;
    for (const auto &[table, rows] : report.tableCounts)
        counted.append(table);
    EXPECT_FALSE(counted.contains(QStringLiteral("reminders")));
    // The healthy report counts 13 tables; with reminders dropped, 12 remain.
    EXPECT_EQ(counted.size(), 12);
    EXPECT_TRUE(
        report.toPlainText().contains(utf8("[!] Обязательные таблицы: Нет таблиц: reminders\n")));
}

TEST_F(DiagnosticsTest, MissingFileIsReportedNotRaised)
{
    store();
    // The store keeps its open connection while the file itself is gone, so the check sees the
    // path missing and reports a size of 0 instead of failing.
    ASSERT_TRUE(QFile::remove(path())); // the open connection keeps working on the unlinked file
    const DatabaseDiagnosticsReport report = store().runDiagnostics();
    EXPECT_FALSE(report.checks[0].passed);
    EXPECT_EQ(report.checks[0].details, utf8("Файл не найден: ") + path());
    EXPECT_EQ(report.fileSizeBytes, 0);
}

// The pinned clock of the tests that also notes the thread that last asked it the time: the
// report takes its date on the thread that makes it.
class ThreadNotingClock final : public Clock
{
public:
    explicit ThreadNotingClock(std::shared_ptr<const Clock> clock)
        : m_clock(std::move(clock))
    { }

    qint64 nowMicroseconds() const override
    {
        // Records the thread before delegating. The atomic lets a worker thread write while the
        // test thread reads.
        m_lastThread = QThread::currentThread();
        return m_clock->nowMicroseconds();
    }
    QThread *lastThread() const { return m_lastThread; }

private:
    std::shared_ptr<const Clock> m_clock;
    mutable std::atomic<QThread *> m_lastThread = nullptr;
};

class BackgroundDiagnosticsTest : public DiagnosticsTest
{
protected:
    // A controller on the test's file filled with a small practice, taking the time from
    // `clock`.
    std::unique_ptr<WorkspaceController> openController(std::shared_ptr<const Clock> clock)
    {
        // Filled through the fixture's store before the controller opens the same file, so the
        // controller starts with that data.
        fillSmallPractice(store());
        return std::make_unique<WorkspaceController>(LocalTutorDatabase::openAtPath(path(), clock),
                                                     std::make_shared<NoNotifications>(), clock);
    }
};

// What is done to the file behind the controller's back after it opened it, and what the check
// then finds.
struct DamageCase
{
    const char *name;
    const char *sql; // run on a connection of its own; none when null
    // When set, the file is deleted after the controller has opened it.
    bool removeFile;
    bool offUiThread; // only the controller's own connection still sees a removed file
    int failedCheck; // -1: every check passed
    const char *failedDetails; // followed by the path when the file was removed
    // Number of entries expected in tableCounts.
    int countedTables;
};

class DamagedFileTest : public BackgroundDiagnosticsTest,
                        public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedFileTest, BackgroundRunGivesTheForegroundReportFromAWorkerThread)
{
    const DamageCase &c = GetParam();
    // Wraps the fixture's clock, so both runs read the same pinned time and only the thread
    // differs.
    auto clock = std::make_shared<ThreadNotingClock>(m_clock);
    auto controller = openController(clock);
    // The damage is done after the controller opened the file, so it acts behind the controller's
    // back.
    if (c.sql)
        exec(c.sql);
    if (c.removeFile) {
        ASSERT_TRUE(QFile::remove(path()));
    }

    const DatabaseDiagnosticsReport background =
        waitForTask(controller->runDatabaseDiagnosticsInBackground());
    // True when the background run asked the time from a thread other than this one.
    EXPECT_EQ(clock->lastThread() != QThread::currentThread(), c.offUiThread);
    const DatabaseDiagnosticsReport foreground = controller->runDatabaseDiagnostics();

    EXPECT_EQ(background.toPlainText(), foreground.toPlainText());
    // Both runs read the pinned clock, so even the generation time must match.
    EXPECT_EQ(background.generatedAt, foreground.generatedAt);
    EXPECT_EQ(background.isHealthy(), c.failedCheck < 0);
    ASSERT_EQ(background.checks.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(background.checks[i].passed, i != c.failedCheck) << i;
    if (c.failedCheck >= 0) {
        // For a removed file the expected details are the message followed by the path.
        EXPECT_EQ(background.checks[c.failedCheck].details,
                  utf8(c.failedDetails) + (c.removeFile ? path() : QString()));
    }
    EXPECT_EQ(background.tableCounts.size(), c.countedTables);
}

// Healthy counts all 13 tables and DroppedTable 12. With RemovedFile, check 0 fails but all 13
// tables are still counted through the controller's open connection, and the report is made on
// this thread.
const DamageCase damageCases[] = {
    {"Healthy", nullptr, false, true, -1, nullptr, 13},
    {"DroppedTable", "DROP TABLE reminders;", false, true, 1, "Нет таблиц: reminders", 12},
    {"RemovedFile", nullptr, true, false, 0, "Файл не найден: ", 13},
};

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, ::testing::ValuesIn(damageCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BackgroundDiagnosticsTest, ControllerServesChangesWhileTheCheckRuns)
{
    auto controller = openController(m_clock);
    const qsizetype students = controller->workspace()->students().size();

    // Started but not yet awaited; not being ready right away shows the work runs elsewhere while
    // the controller stays usable.
    QCoro::Task<DatabaseDiagnosticsReport> running =
        controller->runDatabaseDiagnosticsInBackground();
    EXPECT_FALSE(running.isReady()); // the check goes on elsewhere
    controller->addStudent(studentNamed("Борис"));
    EXPECT_EQ(controller->workspace()->students().size(), students + 1);

    // The report is awaited only after the new student was added, yet the check still passes.
    const DatabaseDiagnosticsReport report = waitForTask(std::move(running));
    EXPECT_TRUE(report.isHealthy());
    EXPECT_EQ(report.databasePath, path());
}

TEST_F(BackgroundDiagnosticsTest, StoreInMemoryIsCheckedOnItsOwnConnection)
{
    auto clock = std::make_shared<ThreadNotingClock>(m_clock);
    // With ":memory:", a second connection would open a separate empty database. The check must
    // therefore use the controller's own connection, and it runs on the calling thread, as the
    // clock shows.
    WorkspaceController controller(
        LocalTutorDatabase::openAtPath(QStringLiteral(":memory:"), clock),
        std::make_shared<NoNotifications>(), clock);
    controller.addStudent(studentNamed("Анна"));

    const DatabaseDiagnosticsReport report =
        waitForTask(controller.runDatabaseDiagnosticsInBackground());
    EXPECT_EQ(clock->lastThread(), QThread::currentThread());
    EXPECT_TRUE(report.isHealthy());
    EXPECT_EQ(report.checks[0].details, utf8("Тестовая база в памяти"));
    EXPECT_EQ(report.fileSizeBytes, 0);
    // students is the first entry in tableCounts, holding the one student added above.
    EXPECT_EQ(report.tableCounts[0], std::make_pair(QStringLiteral("students"), qint64(1)));
}

TEST(FormatFileSize, Units)
{
    // Sizes below 1024 are shown in bytes, sizes below 1048576 in KB, and the rest in MB, with one
    // decimal. For example, 1048575 / 1024 ≈ 1023.999 is still below the MB threshold and rounds
    // to "1024.0 КБ". 18317312 / 1048576 = 17.46875 rounds to "17.5 МБ".
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 Б"},
        {1000, "1000 Б"},
        {1023, "1023 Б"},
        {1024, "1.0 КБ"},
        {2048, "2.0 КБ"},
        {1536000, "1.5 МБ"},
        {1048575, "1024.0 КБ"},
        {1048576, "1.0 МБ"},
        {18317312, "17.5 МБ"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(formatFileSize(bytes), QString::fromUtf8(text)) << bytes;
}

} // namespace
} // namespace kalinor::test
