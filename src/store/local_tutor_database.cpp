/*
 * Opens and owns the connection to the tutor database and keeps its app settings and default
 * message templates. The writing opener creates the folder and file, runs migrate and then
 * repairPayments, and then seeds templates. The read-only opener only refuses a newer layout, and
 * openForReading chooses between the two. Members reach the connection through db(), which throws
 * once close() has run. peekSetting and storeSetting open their own short-lived connection to a
 * path and need no store.
 */
#include "local_tutor_database.h"

#include "default_message_templates.h"
#include "opening_scan.h"
#include "sqlite_support.h"
#include "stored_time.h"
#include "workspace_tracking.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <utility>

namespace kalinor {

namespace {

// Milliseconds SQLite keeps retrying a locked file before failing. Both the store's connection and
// storeSetting use it.
constexpr int busyTimeoutMs = 5000;

} // namespace

std::unique_ptr<LocalTutorDatabase> LocalTutorDatabase::open(const QString &documentsFolder,
                                                             std::shared_ptr<const Clock> clock)
{
    return openAtPath(QDir(documentsFolder).filePath(QLatin1StringView(fileName)),
                      std::move(clock));
}

std::unique_ptr<LocalTutorDatabase>
LocalTutorDatabase::openAtPath(const QString &path, std::shared_ptr<const Clock> clock)
{
    return openAtPathStepByStep(path, std::move(clock), [](const char *) {});
}

// done is called with a label after each finished step, including the ones migrate reports itself.
// The value migrate returns is handed straight to repairPayments. If any step throws, the store is
// destroyed and nothing is returned.
std::unique_ptr<LocalTutorDatabase>
LocalTutorDatabase::openAtPathStepByStep(const QString &path, std::shared_ptr<const Clock> clock,
                                         const std::function<void(const char *step)> &done)
{
    std::unique_ptr<LocalTutorDatabase> store(
        new LocalTutorDatabase(path, std::move(clock), Access::readWrite));
    done("open the file");
    sql::guarded([&] { store->repairPayments(store->migrate(done), done); });
    store->ensureDefaultMessageTemplates();
    done("default message templates");
    return store;
}

std::unique_ptr<LocalTutorDatabase>
LocalTutorDatabase::openReadOnly(const QString &path, std::shared_ptr<const Clock> clock)
{
    std::unique_ptr<LocalTutorDatabase> store(
        new LocalTutorDatabase(path, std::move(clock), Access::readOnly));
    sql::guarded([&] { store->refuseNewerLayout(); });
    return store;
}

// An existing file whose layout is already current is opened read-only. Anything else goes through
// the writing opener, which creates a missing file or migrates an older one. Only when that
// writing fails for lack of write access or because of a lock is an existing file read as it is.
// Every other error is rethrown.
std::unique_ptr<LocalTutorDatabase>
LocalTutorDatabase::openForReading(const QString &path, std::shared_ptr<const Clock> clock)
{
    const bool exists = QFileInfo(path).isFile();
    if (exists) {
        auto store = openReadOnly(path, clock);
        if (sql::guarded([&] { return store->storedLayoutVersion(); }) == layoutVersion)
            return store;
    }
    try {
        return openAtPath(path, clock);
    } catch (const StorageError &error) {
        // An older layout that cannot be brought up to date now: read the file as it is.
        const int primary = error.code() & 0xff;
        const bool cannotWrite = primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN
            || primary == SQLITE_PERM || primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        if (!exists || !cannotWrite)
            throw;
        return openReadOnly(path, std::move(clock));
    }
}

// Returns none for a missing file, a missing key, or any SQLite error, including a file that has
// no app_settings table.
std::optional<QString> LocalTutorDatabase::peekSetting(const QString &path, const QString &key)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    try {
        // No waiting for a busy file here: the look falls back to the desktop's instead of
        // holding the window back.
        SQLite::Database connection(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement query(connection, "SELECT value FROM app_settings WHERE key = ?;");
        sql::bindAll(query, key);
        if (query.executeStep())
            return sql::text(query.getColumn(0));
    } catch (const SQLite::Exception &) {
        // Not readable now: the opening that follows reports why.
    }
    return std::nullopt;
}

// Without OPEN_CREATE, SQLite refuses a missing file instead of creating an empty one. Failures
// are turned into errors by sql::guarded. The stored time is the moment passed in, not the
// clock's.
void LocalTutorDatabase::storeSetting(const QString &path, const QString &key, const QString &value,
                                      const QDateTime &moment)
{
    sql::guarded([&] {
        SQLite::Database connection(path.toStdString(), SQLite::OPEN_READWRITE);
        connection.setBusyTimeout(busyTimeoutMs);
        sql::execute(connection,
                     "INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value, "
                     "updated_at = excluded.updated_at;",
                     key, value, instantText(moment));
    });
}

LocalTutorDatabase::LocalTutorDatabase(const QString &path, std::shared_ptr<const Clock> clock,
                                       Access access)
    : m_path(path)
    , m_clock(std::move(clock))
    , m_tracking(std::make_unique<WorkspaceTracking>())
    , m_ids(m_clock)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is created only for writing. A read-only opening of a missing path fails in
    // SQLite instead.
    if (access == Access::readWrite && !QDir().mkpath(folder))
        throw StorageError(QStringLiteral("Не удалось создать папку ") + folder, SQLITE_CANTOPEN);
    m_db = sql::guarded([&] {
        auto connection = std::make_unique<SQLite::Database>(
            path.toStdString(),
            access == Access::readWrite ? SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE
                                        : SQLite::OPEN_READONLY);
        // Another program reading or writing the file for a moment (a backup tool, a second
        // copy of Kalinor) is waited for instead of failing at once.
        connection->setBusyTimeout(busyTimeoutMs);
        followChanges(*connection, *m_tracking);
        return connection;
    });
}

LocalTutorDatabase::~LocalTutorDatabase() = default;

// After this, every member that goes through db() throws a StorageError with SQLITE_MISUSE until
// the store is destroyed.
void LocalTutorDatabase::close()
{
    m_db.reset();
}

SQLite::Database &LocalTutorDatabase::db()
{
    if (!m_db)
        throw StorageError(QStringLiteral("База данных закрыта"), SQLITE_MISUSE);
    return *m_db;
}

QString LocalTutorDatabase::nowText() const
{
    return instantText(m_clock->now());
}

std::optional<QString> LocalTutorDatabase::getSetting(const QString &key)
{
    // A missing key gives none, while a failing query throws.
    return sql::guarded([&]() -> std::optional<QString> {
        SQLite::Statement query(db(), "SELECT value FROM app_settings WHERE key = ?;");
        sql::bindAll(query, key);
        if (!query.executeStep())
            return std::nullopt;
        return sql::text(query.getColumn(0));
    });
}

// The upsert keeps one row per key and refreshes updated_at on every save.
void LocalTutorDatabase::saveSetting(const QString &key, const QString &value)
{
    sql::guarded([&] {
        sql::execute(db(),
                     "INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value, "
                     "updated_at = excluded.updated_at;",
                     key, value, nowText());
    });
}

// Deleting a key that is not there is no error.
void LocalTutorDatabase::deleteSetting(const QString &key)
{
    sql::guarded([&] { sql::execute(db(), "DELETE FROM app_settings WHERE key = ?;", key); });
}

// The transaction makes all missing templates appear together or not at all.
void LocalTutorDatabase::ensureDefaultMessageTemplates()
{
    sql::guarded([&] {
        SQLite::Transaction transaction(db());
        seedDefaultMessageTemplates(nowText());
        transaction.commit();
    });
}

// All existing ids are read first, and then only templates with unknown ids are inserted. A
// default template that was edited or renamed in the database is left as it is.
void LocalTutorDatabase::seedDefaultMessageTemplates(const QString &now)
{
    QSet<QString> existing;
    SQLite::Statement ids(db(), "SELECT id FROM message_templates;");
    while (ids.executeStep())
        existing.insert(sql::text(ids.getColumn(0)));
    for (const MessageTemplate &tpl : defaultMessageTemplates()) {
        if (existing.contains(tpl.id))
            continue;
        sql::execute(db(),
                     "INSERT INTO message_templates (id, name, body, type, created_at, "
                     "updated_at) VALUES (?, ?, ?, ?, ?, ?);",
                     tpl.id, tpl.name, tpl.body, tpl.type, now, now);
    }
}

} // namespace kalinor
