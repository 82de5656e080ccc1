// The command-line companion, run as a separate program on a temporary database.

#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

class CliTest : public ::testing::Test
{
protected:
    Outcome run(QStringList arguments, bool withDatabase = true) const
    {
        if (withDatabase)
            arguments = QStringList {QStringLiteral("--db"), database()} + arguments;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           m_home.filePath(QStringLiteral(".config")));
        environment.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KALINOR_CLI), arguments);
        process.waitForFinished(60000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString database() const { return m_home.filePath(QStringLiteral("kalinor.sqlite")); }
    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }

    QTemporaryDir m_home;
};

TEST_F(CliTest, BackupRestoreExportAndDiagnostics)
{
    const Outcome backup = run({QStringLiteral("backup")});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    const QString file = backup.out.trimmed();
    EXPECT_TRUE(file.startsWith(documents() + QStringLiteral("/backups/kalinor-backup-")));
    EXPECT_TRUE(QFile::exists(file));

    const QString chosen = m_home.filePath(QStringLiteral("моя копия.json"));
    EXPECT_EQ(run({QStringLiteral("backup"), QStringLiteral("--out"), chosen}).out.trimmed(),
              chosen);

    // Without --yes the file is only described.
    const Outcome preview = run({QStringLiteral("restore"), file});
    EXPECT_EQ(preview.exitCode, 0);
    EXPECT_TRUE(preview.out.contains(QStringLiteral("Ученики: 0")));
    EXPECT_TRUE(preview.out.contains(QStringLiteral("Данные не изменены")));
    EXPECT_EQ(QDir(documents() + QStringLiteral("/backups")).entryList(QDir::Files).size(), 1);

    const Outcome restored = run({QStringLiteral("restore"), file, QStringLiteral("--yes")});
    EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_TRUE(restored.out.contains(QStringLiteral("Страховочная копия: ") + documents()));
    EXPECT_EQ(QDir(documents() + QStringLiteral("/backups")).entryList(QDir::Files).size(), 2);

    const QString csvFolder = m_home.filePath(QStringLiteral("csv"));
    const Outcome csv = run({QStringLiteral("export-csv"), QStringLiteral("--dir"), csvFolder});
    EXPECT_EQ(csv.exitCode, 0);
    EXPECT_EQ(csv.out.trimmed().split(QLatin1Char('\n')).size(), 8);
    EXPECT_EQ(QDir(csvFolder).entryList(QDir::Files).size(), 8);

    const Outcome diagnostics = run({QStringLiteral("diagnostics")});
    EXPECT_EQ(diagnostics.exitCode, 0);
    EXPECT_TRUE(diagnostics.out.startsWith(QStringLiteral("Диагностика базы Kalinor\n")));
    EXPECT_TRUE(diagnostics.out.contains(QStringLiteral("Файл: ") + database()));
}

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

} // namespace
