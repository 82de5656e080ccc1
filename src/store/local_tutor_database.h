#pragma once

#include "domain/clock.h"
#include "domain/tutor_workspace.h"
#include "store/id_generator.h"

#include <QString>

#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

namespace kalinor {

// The one connection to the SQLite file that holds all data: schema and migration, settings,
// loading of the whole workspace and every write. Errors: InvalidArgument for a rule violation,
// StateError for a missing record, FormatError for unreadable stored data, StorageError for a
// failure of SQLite itself.
class LocalTutorDatabase
{
public:
    static constexpr const char *fileName = "kalinor.sqlite";

    // Opens (creating it if missing) kalinor.sqlite in the given documents folder.
    static std::unique_ptr<LocalTutorDatabase>
    open(const QString &documentsFolder, std::shared_ptr<const Clock> clock = systemClock());
    // Opens (creating it if missing) the file at `path`, migrates it, repairs payment links and
    // seeds the default message templates.
    static std::unique_ptr<LocalTutorDatabase>
    openAtPath(const QString &path, std::shared_ptr<const Clock> clock = systemClock());

    ~LocalTutorDatabase();
    LocalTutorDatabase(const LocalTutorDatabase &) = delete;
    LocalTutorDatabase &operator=(const LocalTutorDatabase &) = delete;

    const QString &path() const { return m_path; }
    void close();

    // Settings store.
    std::optional<QString> getSetting(const QString &key);
    void saveSetting(const QString &key, const QString &value);
    void deleteSetting(const QString &key);

    // Inserts every default message template whose id is missing.
    void ensureDefaultMessageTemplates();

    // Reads the whole database into one snapshot.
    TutorWorkspace loadWorkspace();
    void updateTaxSettings(const TaxSettings &settings);

private:
    LocalTutorDatabase(const QString &path, std::shared_ptr<const Clock> clock);

    SQLite::Database &db();
    QString nowText() const;

    // Schema.
    void migrate();
    void ensureColumn(const char *table, const char *column, const char *declaration);
    void migrateLegacySubjects();

    // Lesson payment state.
    void recomputeLinkedPayments(bool inTransaction = false);
    void backfillPaymentLinks(bool inTransaction = false);
    void linkPaymentToLesson(const QString &paymentId, const QString &studentId, qint64 amount,
                             const QString &paidAt, const QString &now);
    void linkPaymentToPackage(const QString &paymentId, const QString &studentId, qint64 amount,
                              const QString &paidAt, const QString &now);

    QString m_path;
    std::shared_ptr<const Clock> m_clock;
    std::unique_ptr<SQLite::Database> m_db;
    IdGenerator m_ids;
};

} // namespace kalinor
