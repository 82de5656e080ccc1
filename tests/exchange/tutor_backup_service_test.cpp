#include "exchange/json_reading.h"
#include "exchange/tutor_backup_service.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace kalinor::test {
namespace {

class BackupServiceTest : public StoreTest
{
protected:
    QString documents() const { return m_dir.filePath(QStringLiteral("Документы")); }
    TutorBackupService service() const { return TutorBackupService(documents(), m_clock); }

    static void writeFile(const QString &path, const QByteArray &content, const QDateTime &modified)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
};

TEST_F(BackupServiceTest, BackupsGetTimestampedNamesInTheBackupsFolder)
{
    fillSmallPractice(store());
    const TutorWorkspace workspace = store().loadWorkspace();
    m_clock->set(QDateTime(QDate(2026, 3, 5), QTime(14, 30, 0, 250)));
    const QString first = service().exportWorkspace(workspace, {});
    m_clock->set(QDateTime(QDate(2026, 3, 5), QTime(14, 30, 0, 251))); // the same second
    const QString second = service().exportWorkspace(workspace, {});

    const QString folder = QDir(documents()).filePath(QStringLiteral("backups"));
    const QString micros = QString::number(
        QDateTime(QDate(2026, 3, 5), QTime(14, 30, 0, 250)).toMSecsSinceEpoch() * 1000);
    EXPECT_EQ(first,
              folder + QStringLiteral("/kalinor-backup-20260305143000-") + micros
                  + QStringLiteral(".json"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(
        QFileInfo(second).fileName().startsWith(QStringLiteral("kalinor-backup-20260305143000-")));

    const BackupPreview preview = service().previewFile(first);
    EXPECT_EQ(preview.workspace.students(), workspace.students());
    EXPECT_EQ(preview.exportedAt, QDateTime(QDate(2026, 3, 5), QTime(14, 30, 0, 250)));
    QStringList listed = service().listBackups();
    listed.sort();
    QStringList written {first, second};
    written.sort();
    EXPECT_EQ(listed, written);
}

TEST_F(BackupServiceTest, CustomPathAndAFailedWriteLeavesNoFile)
{
    store();
    const TutorWorkspace workspace = store().loadWorkspace();
    const QString custom = m_dir.filePath(QStringLiteral("O'Brien копия.json"));
    EXPECT_EQ(service().exportWorkspace(workspace, {}, custom), custom);
    EXPECT_NO_THROW(service().previewFile(custom));

    const QString impossible = m_dir.filePath(QStringLiteral("нет такой папки/копия.json"));
    EXPECT_THROW(service().exportWorkspace(workspace, {}, impossible), Error);
    EXPECT_FALSE(QFile::exists(impossible));
}

TEST_F(BackupServiceTest, ListingKeepsJsonFilesOnlyNewestFirst)
{
    const QString folder = service().backupsFolder();
    const QDateTime base(QDate(2026, 1, 1), QTime(12, 0));
    writeFile(folder + QStringLiteral("/older.json"), "{}", base);
    writeFile(folder + QStringLiteral("/BACKUP.JSON"), "{}", base.addDays(2));
    writeFile(folder + QStringLiteral("/newest.Json"), "{}", base.addDays(3));
    writeFile(folder + QStringLiteral("/backup.json.txt"), "{}", base.addDays(4));
    writeFile(folder + QStringLiteral("/notes"), "{}", base.addDays(5));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("old.json")));

    EXPECT_EQ(service().listBackups(),
              (QStringList {folder + QStringLiteral("/newest.Json"),
                            folder + QStringLiteral("/BACKUP.JSON"),
                            folder + QStringLiteral("/older.json")}));
}

TEST_F(BackupServiceTest, UnreadableFilesAreRefused)
{
    const QString folder = service().backupsFolder();
    const QDateTime now = QDateTime::currentDateTime();
    writeFile(folder + QStringLiteral("/array.json"), "[1, 2]", now);
    writeFile(folder + QStringLiteral("/broken.json"), "{\"app\": ", now);
    writeFile(folder + QStringLiteral("/foreign.json"), "{\"app\": \"other\"}", now);
    expectError<FormatError>([&] { service().previewFile(folder + QStringLiteral("/array.json")); },
                             "Некорректный формат бэкапа");
    EXPECT_THROW(service().previewFile(folder + QStringLiteral("/broken.json")), FormatError);
    expectError<FormatError>(
        [&] { service().previewFile(folder + QStringLiteral("/foreign.json")); },
        "Это не резервная копия Kalinor");
    EXPECT_THROW(service().previewFile(folder + QStringLiteral("/missing.json")), Error);
}

TEST_F(BackupServiceTest, OnlyRegularFilesWithinTheSizeLimitAreOpened)
{
    const QString fifo = m_dir.filePath(QStringLiteral("канал.json"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0); // no writer: opening blocks
    const QString fifoLink = m_dir.filePath(QStringLiteral("ссылка.json"));
    ASSERT_TRUE(QFile::link(fifo, fifoLink));
    const QString folder = m_dir.filePath(QStringLiteral("папка.json"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString huge = m_dir.filePath(QStringLiteral("огромный.json"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(maxBackupBytes + 1)); // sparse: nothing is written
    }
    const char *const notAFile = "%1 — не обычный файл (папка, устройство или канал), резервная "
                                 "копия из него не читается. Выберите файл резервной копии .json.";
    const struct
    {
        QString path;
        const char *message;
    } cases[] = {
        {QStringLiteral("/dev/zero"), notAFile},
        {fifo, notAFile},
        {fifoLink, notAFile},
        {folder, notAFile},
        {huge, "Файл %1 слишком большой для резервной копии: больше 200 МБ. Выберите другой файл."},
        {m_dir.filePath(QStringLiteral("нет.json")),
         "Файл %1 не найден. Проверьте путь к резервной копии."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            service().previewFile(c.path);
            ADD_FAILURE() << "no error";
        } catch (const Error &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message).arg(c.path));
        }
    }
}

TEST_F(BackupServiceTest, NestingDeeperThanABackupIsRefused)
{
    store();
    const QString path = service().exportWorkspace(store().loadWorkspace(), {});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray backup = file.readAll();
    file.close();
    const auto nested = [](int depth) {
        return QByteArray(depth, '[') + QByteArray(depth, ']');
    };
    const struct
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        // One level more than allowed, in a key no reader looks at.
        {"unknown key", QByteArray(backup).insert(1, "\"extra\": " + nested(maxJsonDepth) + ',')},
        {"export date",
         QByteArray(backup).replace(QByteArrayLiteral("\"exportedAt\": \""),
                                    "\"exportedAt\": " + nested(200000) + ", \"was\": \"")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        expectError<FormatError>([&] { service().previewFile(path); },
                                 "Некорректный формат бэкапа: вложенность данных глубже 64 "
                                 "уровней. Выберите другой файл резервной копии.");
    }
}

} // namespace
} // namespace kalinor::test
