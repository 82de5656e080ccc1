#pragma once

// Turning result rows into records. Each mapping reads the columns of its SELECT list (the
// `...Columns` texts below) from left to right.

#include "domain/errors.h"
#include "domain/tutor_models.h"
#include "sqlite_support.h"
#include "stored_time.h"

#include <QHash>

#include <sqlite3.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kalinor {

// Texts that recur from row to row (the ids a row refers to: its student, service, series,
// package), converted once and shared by every record of one load. An open-addressed table of
// the texts met: a lookup is one hash of the bytes and, mostly, one comparison.
class SharedTexts
{
public:
    const QString &get(std::string_view utf8)
    {
        if (4 * (m_count + 1) > 3 * m_slots.size())
            grow();
        const std::size_t hash = std::hash<std::string_view>()(utf8);
        Slot &slot = m_slots[find(utf8, hash)];
        if (!slot.used) {
            slot = {hash, true, std::string(utf8), QString::fromUtf8(utf8)};
            ++m_count;
        }
        return slot.text;
    }

private:
    struct Slot
    {
        std::size_t hash = 0;
        bool used = false;
        std::string utf8;
        QString text;
    };

    // The slot holding `utf8`, or the free one where it would go.
    std::size_t find(std::string_view utf8, std::size_t hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (!slot.used || (slot.hash == hash && slot.utf8 == utf8))
                return i;
        }
    }

    void grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(256, 2 * m_slots.size()));
        old.swap(m_slots);
        for (Slot &slot : old) {
            if (slot.used)
                m_slots[find(slot.utf8, slot.hash)] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

// What one pass over many rows keeps from row to row: the texts they share and the conversion
// of their moments to local time.
struct ReadingPass
{
    SharedTexts texts;
    LocalTimeConverter times;
};

// One column of the current row, read through SQLiteCpp or, in the loops over many rows, straight
// from SQLite's statement (without a column object that shares the statement).
class RowCell
{
public:
    RowCell(const SQLite::Statement *statement, sqlite3_stmt *raw, int index)
        : m_statement(statement)
        , m_raw(raw)
        , m_index(index)
    { }

    bool isNull() const
    {
        return m_raw ? sqlite3_column_type(m_raw, m_index) == SQLITE_NULL
                     : m_statement->getColumn(m_index).isNull();
    }
    std::string_view view() const
    {
        if (!m_raw)
            return sql::textView(m_statement->getColumn(m_index));
        // NULL reads as "", as through SQLiteCpp.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_raw, m_index));
        return {text ? text : "", std::size_t(sqlite3_column_bytes(m_raw, m_index))};
    }
    QString text() const
    {
        const std::string_view utf8 = view();
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    qint64 integer() const
    {
        return m_raw ? sqlite3_column_int64(m_raw, m_index)
                     : m_statement->getColumn(m_index).getInt64();
    }
    QString name() const
    {
        return QString::fromUtf8(m_raw ? sqlite3_column_name(m_raw, m_index)
                                       : m_statement->getColumnName(m_index));
    }

private:
    const SQLite::Statement *m_statement;
    sqlite3_stmt *m_raw;
    int m_index;
};

// Reads the columns of the current row left to right, converting each to its field type.
class RowCursor
{
public:
    RowCursor(const SQLite::Statement &statement, const char *table, ReadingPass *pass = nullptr)
        : m_statement(&statement)
        , m_table(table)
        , m_pass(pass)
    { }
    RowCursor(sqlite3_stmt *statement, const char *table, ReadingPass *pass = nullptr)
        : m_raw(statement)
        , m_table(table)
        , m_pass(pass)
    { }

    QString text() { return next().text(); }
    std::optional<QString> optionalText()
    {
        const RowCell cell = next();
        if (cell.isNull())
            return std::nullopt;
        return cell.text();
    }
    // The id of another record: the same text as text(), shared with other rows when it can be.
    QString reference()
    {
        const RowCell cell = next();
        return m_pass ? m_pass->texts.get(cell.view()) : cell.text();
    }
    std::optional<QString> optionalReference()
    {
        const RowCell cell = next();
        if (cell.isNull())
            return std::nullopt;
        return m_pass ? m_pass->texts.get(cell.view()) : cell.text();
    }
    qint64 integer() { return next().integer(); }
    std::optional<qint64> optionalInteger()
    {
        const RowCell cell = next();
        return cell.isNull() ? std::nullopt : std::optional<qint64>(cell.integer());
    }
    bool flag() { return integer() == 1; }

    QDateTime moment()
    {
        const RowCell cell = next();
        const std::string_view text = cell.view();
        if (const auto parsed =
                m_pass ? m_pass->times.parseDateTime(text) : parseStoredDateTime(text))
            return *parsed;
        throw malformedDate(cell);
    }

    QDate date()
    {
        const RowCell cell = next();
        const std::string_view text = cell.view();
        if (const auto parsed = m_pass ? m_pass->times.parseDate(text) : parseStoredDate(text))
            return *parsed;
        throw malformedDate(cell);
    }

    // A moment kept as written (UTC); NULL or unreadable text gives none.
    std::optional<QDateTime> lenientUtcMoment()
    {
        const RowCell cell = next();
        if (cell.isNull())
            return std::nullopt;
        const auto parsed = parseStoredDateTime(cell.view());
        return parsed ? std::optional(parsed->toUTC()) : std::nullopt;
    }

    template<typename E> E enumeration()
    {
        const RowCell cell = next();
        if (const auto value = enumFromCell<E>(cell))
            return *value;
        throw unknownName(cell);
    }

    template<typename E> std::optional<E> optionalEnumeration()
    {
        const RowCell cell = next();
        if (cell.isNull())
            return std::nullopt;
        if (const auto value = enumFromCell<E>(cell))
            return value;
        throw unknownName(cell);
    }

    // A price rule stored as pricing_mode, hourly_rate, fixed_price; NULL rates read as 0.
    std::optional<LessonPriceRule> optionalPriceRule()
    {
        const auto mode = optionalEnumeration<LessonPricingMode>();
        const qint64 hourly = optionalInteger().value_or(0);
        const qint64 fixed = optionalInteger().value_or(0);
        if (!mode)
            return std::nullopt;
        return LessonPriceRule {*mode, *mode == LessonPricingMode::hourly ? hourly : fixed};
    }

    LessonPriceRule priceRule()
    {
        const RowCell modeCell = cell(m_index);
        if (auto rule = optionalPriceRule())
            return *rule;
        throw FormatError(QStringLiteral("Пустое значение в столбце %1.%2")
                              .arg(QLatin1StringView(m_table), modeCell.name()));
    }

    // A discount stored as discount_type, discount_value; a NULL type is no discount.
    std::optional<LessonDiscount> discount()
    {
        const auto type = optionalEnumeration<LessonDiscountType>();
        const qint64 value = integer();
        if (!type)
            return std::nullopt;
        return LessonDiscount {*type, value};
    }

private:
    RowCell cell(int index) const { return RowCell(m_statement, m_raw, index); }
    RowCell next() { return cell(m_index++); }

    // The stored names are ASCII, so a text equals one exactly when its bytes do, once a byte
    // order mark opening the text (not part of it when read as UTF-8) is left out: no other
    // UTF-8 byte sequence decodes to an ASCII name.
    template<typename E> static std::optional<E> enumFromCell(const RowCell &cell)
    {
        std::string_view name = cell.view();
        if (name.starts_with("\xEF\xBB\xBF"))
            name.remove_prefix(3);
        for (const auto &entry : EnumTable<E>::entries) {
            if (entry.storedName == name)
                return entry.value;
        }
        return std::nullopt;
    }

    QString columnName(const RowCell &cell) const
    {
        return QLatin1StringView(m_table) + QLatin1Char('.') + cell.name();
    }

    FormatError malformedDate(const RowCell &cell) const
    {
        return FormatError(
            QStringLiteral("Неверная дата «%1» в столбце %2").arg(cell.text(), columnName(cell)));
    }

    FormatError unknownName(const RowCell &cell) const
    {
        return FormatError(QStringLiteral("Неизвестное значение «%1» в столбце %2")
                               .arg(cell.text(), columnName(cell)));
    }

    const SQLite::Statement *m_statement = nullptr;
    sqlite3_stmt *m_raw = nullptr;
    const char *m_table;
    ReadingPass *m_pass;
    int m_index = 0;
};

// "SELECT columns FROM table tail;"
std::string selectFrom(const char *table, const char *columns, const char *tail);

extern const char *const studentColumns;
extern const char *const lessonColumns;
extern const char *const homeworkColumns;
extern const char *const paymentColumns;
extern const char *const expenseColumns;
extern const char *const lessonPackageColumns;
extern const char *const reminderColumns;
extern const char *const messageTemplateColumns;
extern const char *const teachingServiceColumns;
extern const char *const studentServiceColumns;
extern const char *const lessonSeriesColumns;
extern const char *const lessonSeriesSlotColumns;

Student studentFromRow(RowCursor &row, const QHash<QString, qint64> &balances);
Lesson lessonFromRow(RowCursor &row);
Homework homeworkFromRow(RowCursor &row);
Payment paymentFromRow(RowCursor &row);
Expense expenseFromRow(RowCursor &row);
LessonPackage lessonPackageFromRow(RowCursor &row);
Reminder reminderFromRow(RowCursor &row);
MessageTemplate messageTemplateFromRow(RowCursor &row);
TeachingService teachingServiceFromRow(RowCursor &row);
StudentService studentServiceFromRow(RowCursor &row);
LessonSeries lessonSeriesFromRow(RowCursor &row);
LessonSeriesSlot lessonSeriesSlotFromRow(RowCursor &row);

} // namespace kalinor
