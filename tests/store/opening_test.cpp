// Opening a file that is not quite ours, or that someone else holds, and what the user is told.

#include "store/sqlite_support.h"
#include "support/store_fixture.h"

#include <QFile>

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace kalinor::test {
namespace {

class OpeningTest : public StoreTest
{
protected:
    // The schema and every row, to show that a refused open wrote nothing.
    QString wholeFile()
    {
        return scalar("SELECT group_concat(sql, ';') FROM sqlite_master;") + dumpAllTables()
            + QString::number(count("PRAGMA user_version;"));
    }
};

TEST_F(OpeningTest, AForeignLayoutIsLeftExactlyAsItWas)
{
    // Another program's table of the same name: no subject, no price, another key.
    exec("CREATE TABLE students (uid INTEGER PRIMARY KEY, full_name TEXT, status TEXT);"
         "INSERT INTO students VALUES (1, 'Анна', 'active');");
    const QString before = wholeFile();
    try {
        LocalTutorDatabase::openAtPath(path(), m_clock);
        ADD_FAILURE() << "a foreign layout was opened";
    } catch (const StorageError &error) {
        EXPECT_TRUE(error.message().startsWith(
            utf8("Устройство базы данных не подходит для этой версии Kalinor")))
            << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("Подробности: no such column")))
            << error.what();
    }
    EXPECT_EQ(wholeFile(), before);
}

TEST_F(OpeningTest, ANewerLayoutIsRefusedBeforeAnythingIsWritten)
{
    exec("CREATE TABLE students (id TEXT PRIMARY KEY); PRAGMA user_version = 7;");
    const QString before = wholeFile();
    for (const auto &open : {&LocalTutorDatabase::openAtPath, &LocalTutorDatabase::openForReading})
        expectError<FormatError>([&] { open(path(), m_clock); },
                                 "База данных создана более новой версией Kalinor, и эта версия "
                                 "не может с ней работать. Обновите программу; файл базы не "
                                 "изменён.");
    EXPECT_EQ(wholeFile(), before);

    // A file of our own layout is marked with it.
    exec("PRAGMA user_version = 0; DROP TABLE students;");
    store();
    EXPECT_EQ(count("PRAGMA user_version;"), LocalTutorDatabase::layoutVersion);
}

// A write lock held for a moment by another connection is waited for, not reported at once.
TEST_F(OpeningTest, AWriteWaitsForAnotherConnectionToFinish)
{
    store();
    exec("BEGIN IMMEDIATE; INSERT INTO reminders (id, title, due_label, created_at) "
         "VALUES ('r0', 'чужая', '', 'c');");
    std::thread other([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        exec("COMMIT;");
    });
    EXPECT_NO_THROW(store().addReminder(utf8("Позвонить"), {}));
    other.join();
    EXPECT_EQ(count("SELECT COUNT(*) FROM reminders;"), 2);
}

// Reading needs no write: a file that another connection is reading opens and loads at once.
TEST_F(OpeningTest, ReadingWorksWhileAnotherConnectionReads)
{
    fillSmallPractice(store());
    const qint64 students = count("SELECT COUNT(*) FROM students;");
    exec("BEGIN; SELECT COUNT(*) FROM lessons;");
    SQLite::Statement holding(raw(), "SELECT id FROM lessons;");
    ASSERT_TRUE(holding.executeStep()); // a shared lock until the statement is reset
    auto reader = LocalTutorDatabase::openForReading(path(), m_clock);
    EXPECT_EQ(reader->loadWorkspace().students().size(), students);
    EXPECT_TRUE(reader->runDiagnostics().isHealthy());
    holding.reset();
    exec("COMMIT;");
}

// An older layout is brought up to date when the file can be written, and a missing file is
// created, as by an ordinary open.
TEST_F(OpeningTest, ReadingAnOlderOrMissingFileOpensItAsUsual)
{
    auto created = LocalTutorDatabase::openForReading(path(), m_clock);
    EXPECT_EQ(created->loadWorkspace().messageTemplates().size(), 6);
    created.reset();
    exec("PRAGMA user_version = 0; ALTER TABLE students DROP COLUMN contract_party;");
    EXPECT_EQ(
        LocalTutorDatabase::openForReading(path(), m_clock)->loadWorkspace().students().size(), 0);
    EXPECT_EQ(count("PRAGMA user_version;"), LocalTutorDatabase::layoutVersion);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_table_info('students') "
                    "WHERE name = 'contract_party';"),
              1);
}

// Every SQLite failure reaches the user as a Russian sentence with SQLite's words only after it.
TEST(StorageErrorText, SaysWhatHappenedInRussianWithTheDetailAfterIt)
{
    const struct
    {
        int code;
        const char *sqlite;
        const char *sentence;
    } cases[] = {
        {SQLITE_BUSY, "database is locked", "База данных занята другой программой"},
        {SQLITE_READONLY, "attempt to write a readonly database",
         "Файл базы данных доступен только для чтения"},
        {SQLITE_NOTADB, "file is not a database", "Файл не является базой данных Kalinor"},
        {SQLITE_CONSTRAINT_FOREIGNKEY, "FOREIGN KEY constraint failed",
         "Запись ссылается на данные, которых нет в базе"},
        {SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: services.id",
         "Данные не соответствуют правилам базы"},
        {SQLITE_FULL, "database or disk is full", "На диске закончилось место"},
        {SQLITE_IOERR_WRITE, "disk I/O error", "Не удалось прочитать или записать файл"},
        {SQLITE_CANTOPEN, "unable to open database file", "Не удалось открыть файл базы данных"},
        {SQLITE_CORRUPT, "database disk image is malformed", "Файл базы данных повреждён"},
        {SQLITE_ERROR, "no such table: students", "Устройство базы данных не подходит"},
        {SQLITE_ERROR, "near \"x\": syntax error", "Не удалось выполнить операцию с базой данных"},
    };
    for (const auto &c : cases) {
        const StorageError error = sql::storageError(c.code, c.sqlite);
        EXPECT_TRUE(error.message().startsWith(utf8(c.sentence))) << error.what();
        EXPECT_TRUE(error.message().endsWith(utf8(" Подробности: ") + utf8(c.sqlite)))
            << error.what();
        EXPECT_EQ(error.code(), c.code);
    }
    // A trigger's own message is already meant for the user.
    EXPECT_EQ(sql::storageError(SQLITE_CONSTRAINT_TRIGGER, "запись отклонена").message(),
              utf8("запись отклонена"));
}

TEST_F(OpeningTest, NotADatabaseIsNamedInRussian)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    for (const auto &open : {&LocalTutorDatabase::openAtPath, &LocalTutorDatabase::openForReading})
        try {
            open(path(), m_clock);
            ADD_FAILURE() << "opened";
        } catch (const StorageError &error) {
            EXPECT_EQ(error.message(),
                      utf8("Файл не является базой данных Kalinor или повреждён. Выберите другой "
                           "файл или восстановите данные из резервной копии. Подробности: file "
                           "is not a database"));
        }
}

} // namespace
} // namespace kalinor::test
