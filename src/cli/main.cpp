// kalinor-cli: backups, restores, CSV exports and the database check from the command line, for
// tutors who automate their backups. It goes through the same services as the application: a
// restore and the check through its controller, while backups and CSV files are written straight
// from the database file.

#include "domain/errors.h"
#include "exchange/exchange_controller.h"
#include "platform/documents_folder.h"
#include "store/blocking_wait.h"
#include "store/local_tutor_database.h"
#include "store/stored_time.h"
#include "store/workspace_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

using namespace kalinor;

constexpr int refused = 1;
constexpr int badUsage = 2;

const char *const usage = "Использование: kalinor-cli [--db ФАЙЛ] КОМАНДА\n"
                          "Команды:\n"
                          "  backup [--out ФАЙЛ]      записать резервную копию\n"
                          "  restore ФАЙЛ             показать, что содержит копия\n"
                          "  restore ФАЙЛ --yes       восстановить данные из копии\n"
                          "  export-csv [--dir ПАПКА] выгрузить таблицы в CSV\n"
                          "  diagnostics              проверить базу данных\n";

// The command line has no reminders to keep: it never changes lessons.
class NoLessonNotifications final : public LessonNotificationScheduler
{
public:
    void scheduleLessonNotification(const Lesson &, const Student &) override { }
    void cancelLessonNotification(const QString &) override { }
};

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
}

struct Arguments
{
    std::optional<QString> database;
    QString command;
    QStringList positional;
    std::optional<QString> out;
    std::optional<QString> dir;
    bool yes = false;
};

// The parsed command line, or none when it does not fit the usage.
std::optional<Arguments> parse(QStringList words)
{
    Arguments arguments;
    const auto takeValue = [&words](qsizetype at) -> std::optional<QString> {
        if (at + 1 >= words.size())
            return std::nullopt;
        const QString value = words[at + 1];
        words.remove(at, 2);
        return value;
    };
    const std::pair<const char *, std::optional<QString> Arguments::*> options[] = {
        {"--db", &Arguments::database}, {"--out", &Arguments::out}, {"--dir", &Arguments::dir}};
    for (const auto &[option, member] : options) {
        const qsizetype at = words.indexOf(QLatin1StringView(option));
        if (at < 0)
            continue;
        const auto value = takeValue(at);
        if (!value)
            return std::nullopt;
        arguments.*member = value;
    }
    arguments.yes = words.removeAll(QStringLiteral("--yes")) > 0;
    if (words.isEmpty())
        return std::nullopt;
    arguments.command = words.takeFirst();
    arguments.positional = words;

    const QString &c = arguments.command;
    const bool fits =
        (c == QLatin1StringView("backup") && words.isEmpty() && !arguments.dir && !arguments.yes)
        || (c == QLatin1StringView("restore") && words.size() == 1 && !arguments.out
            && !arguments.dir)
        || (c == QLatin1StringView("export-csv") && words.isEmpty() && !arguments.out
            && !arguments.yes)
        || (c == QLatin1StringView("diagnostics") && words.isEmpty() && !arguments.out
            && !arguments.dir && !arguments.yes);
    return fits ? std::optional(arguments) : std::nullopt;
}

QCoro::Task<bool> confirmed(const BackupPreview &)
{
    co_return true; // --yes was given
}

// Backups and CSV files are written straight from the database file, row by row, without
// building the snapshot the application keeps.
int exportFromFile(const Arguments &arguments, const QString &database,
                   const TutorBackupService &backups)
{
    auto store = LocalTutorDatabase::openForReading(database);
    if (arguments.command != QLatin1StringView("backup")) {
        for (const QString &path : backups.exportCsv(*store, arguments.dir))
            print(stdout, path);
        return 0;
    }
    print(stdout, backups.exportWorkspace(*store, arguments.out));
    store.reset();
    // The backup is there; it becomes the latest one the application knows of, when the database
    // can be written (a read-only copy keeps its mark, and the backup still counts).
    try {
        const QDateTime now = QDateTime::currentDateTime();
        LocalTutorDatabase::storeSetting(database, QString(backupLastCreatedAtSettingKey),
                                         instantText(now), now);
    } catch (const std::exception &error) {
        print(stderr,
              QStringLiteral("Не удалось отметить время бэкапа в базе: ") + userMessage(error));
    }
    return 0;
}

int run(const Arguments &arguments)
{
    const QString documents = documentsFolder();
    const QString database = arguments.database
        ? *arguments.database
        : QDir(documents).filePath(QLatin1StringView(LocalTutorDatabase::fileName));
    TutorBackupService backups(documents);
    const QString &command = arguments.command;
    if (command == QLatin1StringView("backup") || command == QLatin1StringView("export-csv"))
        return exportFromFile(arguments, database, backups);

    // Only a restore changes the data; the other commands also work on a database that cannot
    // be written or that another program is reading.
    const bool changesData = command == QLatin1StringView("restore") && arguments.yes;
    auto store = changesData ? LocalTutorDatabase::openAtPath(database)
                             : LocalTutorDatabase::openForReading(database);
    WorkspaceController controller(std::move(store), std::make_shared<NoLessonNotifications>());
    ExchangeController exchange(controller, std::move(backups), nullptr);

    if (command == QLatin1StringView("restore")) {
        const QString &file = arguments.positional.front();
        if (!arguments.yes) {
            print(stdout, exchange.backups().previewFile(file).description());
            print(stdout,
                  QStringLiteral("Данные не изменены. Чтобы восстановить, добавьте --yes."));
            return 0;
        }
        waitForTask(exchange.restoreSelectedBackup(file, confirmed));
        print(stdout, QStringLiteral("Данные восстановлены из ") + file);
        print(stdout,
              QStringLiteral("Страховочная копия: ")
                  + controller.getAppSetting(QStringLiteral("backup_safety_path"))
                        .value_or(QString()));
    } else {
        print(stdout, controller.runDatabaseDiagnostics().toPlainText());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // One thread uses each connection: SQLite need not lock the connection on every call (it
    // would, for every column of every row of an export). Set before SQLite is first used.
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kalinor"));
    QStringList words = QCoreApplication::arguments();
    words.removeFirst();
    const auto arguments = parse(words);
    if (!arguments) {
        std::fputs(usage, stderr);
        return badUsage;
    }
    try {
        return run(*arguments);
    } catch (const std::exception &error) {
        print(stderr, userMessage(error));
    }
    return refused;
}
