#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

namespace kalinor::test {

// Rows written straight into a database file the store has created, with every kind of value
// that is hard to write out: NULLs in the optional columns, quotes, commas, semicolons, new lines,
// control characters, Cyrillic and emoji, the largest and smallest integers, archived (deleted)
// rows and archived students and services, references that point nowhere, unreadable archive
// moments and lists whose sort keys tie.
void fillAwkwardPractice(SQLite::Database &db);

} // namespace kalinor::test
