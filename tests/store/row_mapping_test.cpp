// Reading an enumeration from a column: only the exact stored name of a value is that value,
// whatever the kind of the SQLite value and however its bytes are formed.

#include "store/row_mapping.h"

#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <string>

namespace kalinor::test {
namespace {

// Selects the SQLite storage class each case's value is bound as; the integer and real cases
// ignore bytes and bind a fixed number.
enum class Kind { text, blob, integer, real };

// One stored cell and what reading it as a LessonStatus must give.
struct Case
{
    const char *name;
    Kind kind;
    std::string bytes; // the text or blob, embedded zero bytes included
    std::optional<LessonStatus> expected; // none: the value is refused
};

// Rows are inserted in this array's order with n as key and read back ordered by n, so the i-th
// case always meets the i-th row. Zero bytes are kept by giving std::string an explicit length of
// 10. Hex escapes are split from the following literal so that a hex-digit letter such as the c of
// completed is not read into the escape.
const Case cases[] = {
    {"a stored name", Kind::text, "completed", LessonStatus::completed},
    {"the first name of the table", Kind::text, "planned", LessonStatus::planned},
    {"the last name of the table", Kind::text, "moved", LessonStatus::moved},
    {"a stored name as a blob", Kind::blob, "canceled", LessonStatus::canceled},
    {"another case", Kind::text, "Completed", std::nullopt},
    {"a trailing space", Kind::text, "completed ", std::nullopt},
    {"a leading space", Kind::text, " completed", std::nullopt},
    {"a prefix of a name", Kind::text, "complete", std::nullopt},
    {"a trailing zero byte", Kind::text, std::string("completed\0", 10), std::nullopt},
    {"a zero byte inside", Kind::blob, std::string("comp\0leted", 10), std::nullopt},
    // A UTF-8 text may open with a byte order mark, which is not part of the text.
    {"a byte order mark before the name", Kind::text,
     "\xEF\xBB\xBF"
     "completed",
     LessonStatus::completed},
    {"a byte order mark before a blob", Kind::blob,
     "\xEF\xBB\xBF"
     "moved",
     LessonStatus::moved},
    {"a byte order mark alone", Kind::text, "\xEF\xBB\xBF", std::nullopt},
    {"two byte order marks", Kind::text,
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "completed",
     std::nullopt},
    {"a byte order mark after the name", Kind::text, "completed\xEF\xBB\xBF", std::nullopt},
    {"a byte order mark inside", Kind::text, "comp\xEF\xBB\xBFleted", std::nullopt},
    {"a cut byte order mark", Kind::text,
     "\xEF\xBB"
     "completed",
     std::nullopt},
    {"an overlong encoding of a letter", Kind::text,
     "\xC1\xA3"
     "ompleted",
     std::nullopt},
    {"an invalid byte before the name", Kind::text,
     "\xFF"
     "completed",
     std::nullopt},
    {"a cut sequence before the name", Kind::text,
     "\xC3"
     "completed",
     std::nullopt},
    {"a non-ASCII letter", Kind::text, "compl\xC3\xA9ted", std::nullopt},
    {"a Cyrillic look-alike", Kind::text, "\xD1\x81ompleted", std::nullopt},
    {"an empty text", Kind::text, "", std::nullopt},
    {"an integer", Kind::integer, "", std::nullopt},
    {"a real", Kind::real, "", std::nullopt},
};

TEST(RowMappingTest, EnumerationIsReadOnlyFromItsExactStoredName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SQLite::Database db(dir.filePath(QStringLiteral("rows.sqlite")).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Column v has no declared type, so SQLite gives it no affinity and keeps each value in the
    // storage class it was bound with, letting text, blob, integer and real cases stay distinct.
    db.exec("CREATE TABLE t (n INTEGER PRIMARY KEY, v);");
    SQLite::Statement insert(db, "INSERT INTO t (n, v) VALUES (?, ?);");
    int n = 0;
    for (const Case &c : cases) {
        insert.bind(1, n++);
        switch (c.kind) {
        case Kind::text:
            // The text is bound with the string's own size, so embedded zero bytes reach the cell;
            // no copy is made, which is fine because cases lives for the whole program.
            insert.bindNoCopy(2, c.bytes);
            break;
        case Kind::blob:
            // The same bytes bound as a blob, so the reader must treat a blob of the right bytes
            // as the name.
            insert.bindNoCopy(2, c.bytes.data(), int(c.bytes.size()));
            break;
        case Kind::integer:
            // Any non-text value serves here; the number only has to be an integer, and 1.5 below
            // a real.
            insert.bind(2, 7);
            break;
        case Kind::real:
            insert.bind(2, 1.5);
            break;
        }
        insert.exec();
        // Reset lets the prepared insert run again; every binding is overwritten on the next pass.
        insert.reset();
    }

    // Each case read the way one cursor reads a cell: its required and its optional form.
    const auto check = [](const Case &c, const auto &cursor) {
        SCOPED_TRACE(c.name);
        // Two fresh cursors from the factory, so a throw or read in one form cannot affect the
        // other.
        RowCursor required = cursor();
        RowCursor optional = cursor();
        if (c.expected) {
            EXPECT_EQ(required.enumeration<LessonStatus>(), *c.expected);
            EXPECT_EQ(optional.optionalEnumeration<LessonStatus>(), c.expected);
        } else {
            // A malformed value is refused in both forms; the optional form does not turn it into
            // none, which only NULL does.
            EXPECT_THROW(required.enumeration<LessonStatus>(), FormatError);
            EXPECT_THROW(optional.optionalEnumeration<LessonStatus>(), FormatError);
        }
    };
    const char *const select = "SELECT v FROM t ORDER BY n;";
    {
        SCOPED_TRACE("through SQLiteCpp");
        SQLite::Statement query(db, select);
        for (const Case &c : cases) {
            ASSERT_TRUE(query.executeStep());
            // First pass builds each cursor from the SQLiteCpp statement, the second from the raw
            // statement handle, so both constructors must apply the same rule.
            check(c, [&] { return RowCursor(query, "t"); });
        }
    }
    {
        SCOPED_TRACE("straight from SQLite's statement");
        sql::RawQuery query(db, select);
        for (const Case &c : cases) {
            ASSERT_TRUE(query.step());
            check(c, [&] { return RowCursor(query.get(), "t"); });
        }
    }
}

// NULL is the one value the two forms treat differently: none when optional, FormatError when
// required.
TEST(RowMappingTest, NullEnumerationIsNoneWhenOptionalAndRefusedOtherwise)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SQLite::Database db(dir.filePath(QStringLiteral("rows.sqlite")).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    SQLite::Statement query(db, "SELECT NULL;");
    ASSERT_TRUE(query.executeStep());
    EXPECT_EQ(RowCursor(query, "t").optionalEnumeration<LessonStatus>(), std::nullopt);
    EXPECT_THROW(RowCursor(query, "t").enumeration<LessonStatus>(), FormatError);
}

} // namespace
} // namespace kalinor::test
