// The command-line companion, run as a separate program on a temporary database.

#include "../exchange/awkward_practice.h"
#include "exchange/tutor_backup_service.h"
#include "store/local_tutor_database.h"
#include "store/stored_time.h"
#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What one run of the program left behind: its exit code and everything it printed to standard
// output and standard error, decoded as UTF-8. run fills all three fields, so the default -1 only
// marks an Outcome built by hand.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test gets a fresh QTemporaryDir that serves as the program's home, the database folder and
// the documents folder. m_unprivileged switches the runs made after it is set to an unprivileged
// user.
class CliTest : public ::testing::Test
{
protected:
    // Starts the program built at KALINOR_CLI and waits up to 60 seconds for it. Unless
    // withDatabase is false, `--db <home>/kalinor.sqlite` is put in front, so every run works on
    // the test's own database. For example, run({"backup"}) runs `kalinor-cli --db
    // <home>/kalinor.sqlite backup`.
    Outcome run(QStringList arguments, bool withDatabase = true) const
    {
        if (withDatabase)
            arguments = QStringList {QStringLiteral("--db"), database()} + arguments;
        QString program = QStringLiteral(KALINOR_CLI);
        if (m_unprivileged && ::geteuid() == 0) {
            // As root every file is writable: run as nobody so that permissions hold. The build
            // folder may be out of nobody's reach (a checkout under /root): a copy of the
            // program in the test's own folder is run.
            const QString copy = m_home.filePath(QStringLiteral("kalinor-cli"));
            // The copy is made by the first unprivileged run of a test and reused by the later
            // ones.
            if (!QFile::exists(copy))
                QFile::copy(program, copy);
            // setpriv becomes the program, and the copy's path with the original words follows its
            // own options: `setpriv --reuid=65534 --regid=65534 --clear-groups <copy> --db ...
            // diagnostics`.
            arguments =
                QStringList {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups"), copy}
                + arguments;
            program = QStringLiteral("setpriv");
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME and XDG_CONFIG_HOME point into the temporary folder, and XDG_DOCUMENTS_DIR is
        // removed. Default paths the program takes from the environment therefore land under the
        // test folder; the first test expects backups in <home>/Documents/backups.
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           m_home.filePath(QStringLiteral(".config")));
        environment.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        process.waitForFinished(60000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Both paths sit inside m_home, so each test's database and documents go away with its
    // QTemporaryDir.
    QString database() const { return m_home.filePath(QStringLiteral("kalinor.sqlite")); }
    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }

    QTemporaryDir m_home;
    // Set only around the runs that must not have root's power to write anywhere, and reset
    // afterwards so the test's later steps run normally.
    bool m_unprivileged = false;
};

// Runs the four commands in sequence on one database, which the first backup creates. The backup
// path that run prints is then fed to restore.
TEST_F(CliTest, BackupRestoreExportAndDiagnostics)
{
    const Outcome backup = run({QStringLiteral("backup")});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    // The program prints the path of the backup it wrote on standard output; trimming removes the
    // trailing newline.
    const QString file = backup.out.trimmed();
    EXPECT_TRUE(file.startsWith(documents() + QStringLiteral("/backups/kalinor-backup-")));
    EXPECT_TRUE(QFile::exists(file));

    // A name with a space and Cyrillic letters checks that --out is taken as one argument and
    // echoed back unchanged.
    const QString chosen = m_home.filePath(QStringLiteral("моя копия.json"));
    EXPECT_EQ(run({QStringLiteral("backup"), QStringLiteral("--out"), chosen}).out.trimmed(),
              chosen);

    // Without --yes the file is only described.
    const Outcome preview = run({QStringLiteral("restore"), file});
    EXPECT_EQ(preview.exitCode, 0);
    EXPECT_TRUE(preview.out.contains(QStringLiteral("Ученики: 0")));
    EXPECT_TRUE(preview.out.contains(QStringLiteral("Данные не изменены")));
    // Still one file in backups: the preview wrote nothing.
    EXPECT_EQ(QDir(documents() + QStringLiteral("/backups")).entryList(QDir::Files).size(), 1);

    const Outcome restored = run({QStringLiteral("restore"), file, QStringLiteral("--yes")});
    EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    // A restore with --yes first saves a safety copy of the current data in the same backups
    // folder, which raises the file count from 1 to 2 below.
    EXPECT_TRUE(restored.out.contains(QStringLiteral("Страховочная копия: ") + documents()));
    EXPECT_EQ(QDir(documents() + QStringLiteral("/backups")).entryList(QDir::Files).size(), 2);

    const QString csvFolder = m_home.filePath(QStringLiteral("csv"));
    const Outcome csv = run({QStringLiteral("export-csv"), QStringLiteral("--dir"), csvFolder});
    EXPECT_EQ(csv.exitCode, 0);
    // The command prints one path per line for each CSV file it wrote: 8 lines, matching the 8
    // files in the folder.
    EXPECT_EQ(csv.out.trimmed().split(QLatin1Char('\n')).size(), 8);
    EXPECT_EQ(QDir(csvFolder).entryList(QDir::Files).size(), 8);

    const Outcome diagnostics = run({QStringLiteral("diagnostics")});
    EXPECT_EQ(diagnostics.exitCode, 0);
    EXPECT_TRUE(diagnostics.out.startsWith(QStringLiteral("Диагностика базы Kalinor\n")));
    EXPECT_TRUE(diagnostics.out.contains(QStringLiteral("Файл: ") + database()));
}

// A JSON file from another program is refused with exit code 1 and a message on standard error
// only. Each wrong usage gets exit code 2 and the usage text.
TEST_F(CliTest, RefusalsAndBadUsage)
{
    const QString foreign = m_home.filePath(QStringLiteral("foreign.json"));
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"app\": \"Другая программа\"}");
    file.close();
    const Outcome refused = run({QStringLiteral("restore"), foreign, QStringLiteral("--yes")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.trimmed(), QStringLiteral("Это не резервная копия Kalinor"));
    EXPECT_TRUE(refused.out.isEmpty());

    // Each case either lacks a command, lacks an argument the command needs, names no known
    // command, or adds a flag the command does not take. These runs get no --db, so the database
    // option plays no part.
    for (const QStringList &words :
         {QStringList {}, QStringList {QStringLiteral("restore")},
          QStringList {QStringLiteral("backup"), QStringLiteral("--out")},
          QStringList {QStringLiteral("unknown")},
          QStringList {QStringLiteral("diagnostics"), QStringLiteral("--yes")}}) {
        const Outcome bad = run(words, false);
        EXPECT_EQ(bad.exitCode, 2) << words.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(bad.err.startsWith(QStringLiteral("Использование: kalinor-cli")));
    }
}

// Backups, CSV and the check only read: they work on a database that cannot be written.
TEST_F(CliTest, ReadingCommandsWorkOnADatabaseThatCannotBeWritten)
{
    ASSERT_EQ(run({QStringLiteral("backup")}).exitCode, 0); // creates the database
    const QString out = m_home.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // The output folder is opened to every user, so that a run as nobody can write the copy and
    // the CSV files into it.
    QFile::setPermissions(out, QFileDevice::Permissions(0x7777));
    // The database file, and then the home folder that holds it, are made read-only, so that file
    // can't be changed and no new file can be created beside it.
    QFile::setPermissions(database(),
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const auto readOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::ExeOther;
    QFile::setPermissions(m_home.path(), readOnlyFolder);
    QFile file(database());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // These bytes are kept to prove at the end that no command, the refused restore included,
    // changed the file.
    const QByteArray before = file.readAll();
    file.close();

    // From here on, when the test runs as root, the runs go through setpriv; root would ignore
    // these permissions.
    m_unprivileged = true;
    const Outcome diagnostics = run({QStringLiteral("diagnostics")});
    EXPECT_EQ(diagnostics.exitCode, 0) << diagnostics.err.toStdString();
    EXPECT_TRUE(diagnostics.out.startsWith(QStringLiteral("Диагностика базы Kalinor\n")));
    const QString copy = out + QStringLiteral("/copy.json");
    const Outcome backup = run({QStringLiteral("backup"), QStringLiteral("--out"), copy});
    EXPECT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    EXPECT_TRUE(QFile::exists(copy));
    const Outcome csv =
        run({QStringLiteral("export-csv"), QStringLiteral("--dir"), out + QStringLiteral("/csv")});
    EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    EXPECT_EQ(QDir(out + QStringLiteral("/csv")).entryList(QDir::Files).size(), 8);

    // A restore must write: it is refused with a Russian sentence.
    const Outcome restore = run({QStringLiteral("restore"), copy, QStringLiteral("--yes")});
    EXPECT_EQ(restore.exitCode, 1);
    EXPECT_TRUE(
        restore.err.startsWith(QStringLiteral("Файл базы данных доступен только для чтения")))
        << restore.err.toStdString();
    m_unprivileged = false;

    // Owner write access is given back; without it the folder's entries could not be deleted when
    // QTemporaryDir cleans up.
    QFile::setPermissions(m_home.path(), readOnlyFolder | QFileDevice::WriteOwner);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Another program reading the database does not stop the commands that only read.
TEST_F(CliTest, ReadingCommandsWorkWhileAnotherProgramReads)
{
    ASSERT_EQ(run({QStringLiteral("backup")}).exitCode, 0); // creates the database
    // A second connection stands for the other program. It inserts one student, one completed
    // lesson and a paid payment tied to that lesson.
    SQLite::Database other(database().toStdString(), SQLite::OPEN_READWRITE);
    // A paid lesson, so that an opening sequence would have a lesson to write.
    other.exec("INSERT INTO students (id, name, status, created_at, updated_at) "
               "VALUES ('s1', 'Анна', 'active', 'c', 'u');"
               "INSERT INTO lessons (id, student_id, starts_at, duration_minutes, status, price, "
               "payment_status, created_at, updated_at) VALUES ('l1', 's1', "
               "'2026-03-10T12:00:00.000Z', 60, 'completed', 1500, 'unpaid', 'c', 'u');"
               "INSERT INTO payments (id, student_id, amount, paid_at, purpose, status, provider, "
               "lesson_id, created_at, updated_at) VALUES ('p1', 's1', 1500, "
               "'2026-03-10T15:00:00.000Z', 'lesson', 'paid', 'manual', 'l1', 'c', 'u');");
    // The transaction stays open across both runs. The statement is reset and the transaction
    // committed only after them, so the read lock covers both commands.
    other.exec("BEGIN;");
    SQLite::Statement reading(other, "SELECT id FROM lessons;");
    ASSERT_TRUE(reading.executeStep()); // holds a shared lock until reset

    const Outcome diagnostics = run({QStringLiteral("diagnostics")});
    EXPECT_EQ(diagnostics.exitCode, 0) << diagnostics.err.toStdString();
    // diagnostics must still read the database and count the one lesson inserted above.
    EXPECT_TRUE(diagnostics.out.contains(QStringLiteral("lessons: 1")));
    const Outcome backup = run({QStringLiteral("backup")});
    EXPECT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    reading.reset();
    other.exec("COMMIT;");
}

// Files that are not backups at all are refused at once, without being read whole.
TEST_F(CliTest, HostileFilesAreRefusedWithAMessage)
{
    // A million opening brackets make a JSON text nested a million levels deep.
    const QString nested = m_home.filePath(QStringLiteral("nested.json"));
    QFile file(nested);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000000, '['));
    file.close();
    const QString huge = m_home.filePath(QStringLiteral("huge.json"));
    QFile sparse(huge);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(qint64(300) * 1024 * 1024)); // sparse: nothing is written
    sparse.close();

    // Three sources are tried: deep nesting, 300 MiB of zero bytes with no data on disk, and an
    // endless device. Each is run once as a preview and once with --yes.
    for (const QString &path : {nested, huge, QStringLiteral("/dev/zero")}) {
        for (const bool yes : {false, true}) {
            QStringList words {QStringLiteral("restore"), path};
            if (yes)
                words.append(QStringLiteral("--yes"));
            const Outcome outcome = run(words);
            EXPECT_EQ(outcome.exitCode, 1) << path.toStdString();
            EXPECT_FALSE(outcome.err.trimmed().isEmpty()) << path.toStdString();
            // Besides exit code 1 and a non-empty message, the message must not contain "std::",
            // the prefix of standard library names.
            EXPECT_FALSE(outcome.err.contains(QStringLiteral("std::")))
                << outcome.err.toStdString();
        }
    }
}

// The backup and the CSV files the command line writes straight from the file hold the bytes the
// application writes from its loaded snapshot (the backup apart from the moment it was made).
TEST_F(CliTest, BackupAndCsvFilesHoldWhatTheApplicationWrites)
{
    {
        // The application's own store creates the database with its tables, and a raw connection
        // then fills it. Both close at the end of the block, before the program runs.
        const auto created = kalinor::LocalTutorDatabase::openAtPath(database());
        SQLite::Database raw(database().toStdString(), SQLite::OPEN_READWRITE);
        kalinor::test::fillAwkwardPractice(raw);
    }
    const QString backup = m_home.filePath(QStringLiteral("cli.json"));
    const Outcome backupRun = run({QStringLiteral("backup"), QStringLiteral("--out"), backup});
    ASSERT_EQ(backupRun.exitCode, 0) << backupRun.err.toStdString();
    // The backup is remembered as the latest one, for the application's reminder.
    const std::optional<QString> marked = kalinor::LocalTutorDatabase::peekSetting(
        database(), QStringLiteral("backup_last_created_at"));
    ASSERT_TRUE(marked.has_value());
    // The stored value must parse in the stored date-time format.
    EXPECT_TRUE(kalinor::parseStoredDateTime(*marked).has_value()) << marked->toStdString();
    const QString csv = m_home.filePath(QStringLiteral("cli-csv"));
    const Outcome csvRun = run({QStringLiteral("export-csv"), QStringLiteral("--dir"), csv});
    ASSERT_EQ(csvRun.exitCode, 0) << csvRun.err.toStdString();

    // The expected files come from the application's services working on the workspace loaded from
    // the same database. They are written under other names in the same folder.
    const auto store = kalinor::LocalTutorDatabase::openForReading(database());
    const kalinor::TutorWorkspace workspace = store->loadWorkspace();
    const kalinor::TutorBackupService application(m_home.path());
    const QString expected =
        application.exportWorkspace(workspace, kalinor::documentTemplateBackupSettings(*store),
                                    m_home.filePath(QStringLiteral("application.json")));
    // Drops every line that contains the "exportedAt" key, the one field allowed to differ between
    // two exports. The comparison therefore relies on that key sitting on a line of its own.
    const auto withoutExportMoment = [](const QString &path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QList<QByteArray> lines = file.readAll().split('\n');
        lines.removeIf([](const QByteArray &line) { return line.contains("\"exportedAt\""); });
        return lines;
    };
    EXPECT_EQ(withoutExportMoment(backup), withoutExportMoment(expected));

    const QStringList files =
        application.exportCsv(workspace, m_home.filePath(QStringLiteral("application-csv")));
    // The folder listing is used only for its count. The contents are paired through the order the
    // program printed, which must match the order of the application's file list.
    const QStringList written = QDir(csv).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), files.size());
    const auto bytes = [](const QString &path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    };
    const QStringList writtenInOrder = csvRun.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(writtenInOrder.size(), files.size());
    // For example, the third path the program printed is compared byte for byte with the third
    // file the application wrote.
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        EXPECT_EQ(bytes(writtenInOrder[i]), bytes(files[i]));
    }
}

// A database marked with user_version 99 stands for one made by a newer program. Both commands
// must refuse it with exit code 1 and the Russian message.
TEST_F(CliTest, ADatabaseOfANewerVersionIsRefused)
{
    {
        SQLite::Database db(database().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The schema holds only a students table with an id column; the refusal is still expected.
        db.exec("CREATE TABLE students (id TEXT PRIMARY KEY); PRAGMA user_version = 99;");
    }
    for (const char *command : {"diagnostics", "backup"}) {
        const Outcome outcome = run({QString::fromLatin1(command)});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.err.startsWith(
            QStringLiteral("База данных создана более новой версией Kalinor")))
            << outcome.err.toStdString();
    }
}

} // namespace
