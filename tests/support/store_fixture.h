#pragma once

#include "domain/errors.h"
#include "store/local_tutor_database.h"
#include "store/stored_time.h"
#include "support/fixed_clock.h"
#include "support/printers.h"

#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <memory>

namespace kalinor::test {

// A database file in a fresh temporary folder, a pinned clock, and a second raw connection to
// the same file for arranging rows and inspecting what the store wrote.
class StoreTest : public ::testing::Test
{
protected:
    StoreTest();

    QString path() const;
    LocalTutorDatabase &store();
    // Closes the store (if open) and opens the file again, running the whole start sequence.
    LocalTutorDatabase &reopen();

    // Runs SQL on the raw connection.
    void exec(const char *sql);
    SQLite::Database &raw();
    // The single value of a one-row, one-column query, as text ("" for NULL).
    QString scalar(const char *sql);
    qint64 count(const char *sql);
    // Every row of every table as text, for comparing the whole file before and after.
    QString dumpAllTables();
    // Makes every write of `event` (for example "INSERT ON payments") fail inside SQLite, on
    // the store's connection too.
    void failWrites(const char *event);

    QTemporaryDir m_dir;
    std::shared_ptr<FixedClock> m_clock;

private:
    std::unique_ptr<LocalTutorDatabase> m_store;
    std::unique_ptr<SQLite::Database> m_raw;
};

QString utf8(const char *text);

// A small practice written through the store's own operations: two students (one archived), a
// service with individual terms, a weekly series, a package charged by a completed lesson, a paid
// lesson, a prepayment, an expense, homework, a reminder and tax settings.
void fillSmallPractice(LocalTutorDatabase &db);

// A student draft with only a display name.
StudentDraft studentNamed(const char *name);

// Runs `operation` and expects it to raise exactly E with the given message.
template<typename E, typename F> void expectError(F &&operation, const char *message)
{
    try {
        operation();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const Error &error) {
        EXPECT_NE(dynamic_cast<const E *>(&error), nullptr)
            << "another kind of error: " << error.what() << ", expected: " << message;
        EXPECT_EQ(error.message(), QString::fromUtf8(message));
    }
}

} // namespace kalinor::test
