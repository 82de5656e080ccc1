#pragma once

// Turning result rows into records. Each mapping reads the columns of its SELECT list (the
// `...Columns` texts below) from left to right.

#include "domain/errors.h"
#include "domain/tutor_models.h"
#include "sqlite_support.h"
#include "stored_time.h"

#include <QHash>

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

// Reads the columns of the current row left to right, converting each to its field type.
class RowCursor
{
public:
    RowCursor(const SQLite::Statement &statement, const char *table, ReadingPass *pass = nullptr)
        : m_statement(statement)
        , m_table(table)
        , m_pass(pass)
    { }

    QString text() { return sql::text(next()); }
    std::optional<QString> optionalText() { return sql::optionalText(next()); }
    // The id of another record: the same text as text(), shared with other rows when it can be.
    QString reference()
    {
        const SQLite::Column column = next();
        return m_pass ? m_pass->texts.get(sql::textView(column)) : sql::text(column);
    }
    std::optional<QString> optionalReference()
    {
        const SQLite::Column column = next();
        if (column.isNull())
            return std::nullopt;
        return m_pass ? m_pass->texts.get(sql::textView(column)) : sql::text(column);
    }
    qint64 integer() { return next().getInt64(); }
    std::optional<qint64> optionalInteger()
    {
        const SQLite::Column column = next();
        return column.isNull() ? std::nullopt : std::optional<qint64>(column.getInt64());
    }
    bool flag() { return integer() == 1; }

    QDateTime moment()
    {
        const SQLite::Column column = next();
        const std::string_view text = sql::textView(column);
        if (const auto parsed =
                m_pass ? m_pass->times.parseDateTime(text) : parseStoredDateTime(text))
            return *parsed;
        throw malformedDate(column);
    }

    QDate date()
    {
        const SQLite::Column column = next();
        const std::string_view text = sql::textView(column);
        if (const auto parsed = m_pass ? m_pass->times.parseDate(text) : parseStoredDate(text))
            return *parsed;
        throw malformedDate(column);
    }

    // A moment kept as written (UTC); NULL or unreadable text gives none.
    std::optional<QDateTime> lenientUtcMoment()
    {
        const SQLite::Column column = next();
        if (column.isNull())
            return std::nullopt;
        const auto parsed = parseStoredDateTime(sql::textView(column));
        return parsed ? std::optional(parsed->toUTC()) : std::nullopt;
    }

    template<typename E> E enumeration()
    {
        const SQLite::Column column = next();
        if (const auto value = enumFromColumn<E>(column))
            return *value;
        throw unknownName(column);
    }

    template<typename E> std::optional<E> optionalEnumeration()
    {
        const SQLite::Column column = next();
        if (column.isNull())
            return std::nullopt;
        if (const auto value = enumFromColumn<E>(column))
            return value;
        throw unknownName(column);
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
        const int modeColumn = m_index;
        if (auto rule = optionalPriceRule())
            return *rule;
        throw FormatError(QStringLiteral("Пустое значение в столбце %1.%2")
                              .arg(QLatin1StringView(m_table),
                                   QString::fromUtf8(m_statement.getColumnName(modeColumn))));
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
    SQLite::Column next() { return m_statement.getColumn(m_index++); }

    template<typename E> static std::optional<E> enumFromColumn(const SQLite::Column &column)
    {
        const auto name = sql::textView(column);
        return fromStoredName<E>(QUtf8StringView(name.data(), qsizetype(name.size())));
    }

    QString columnName(const SQLite::Column &column) const
    {
        return QLatin1StringView(m_table) + QLatin1Char('.') + QString::fromUtf8(column.getName());
    }

    FormatError malformedDate(const SQLite::Column &column) const
    {
        return FormatError(QStringLiteral("Неверная дата «%1» в столбце %2")
                               .arg(sql::text(column), columnName(column)));
    }

    FormatError unknownName(const SQLite::Column &column) const
    {
        return FormatError(QStringLiteral("Неизвестное значение «%1» в столбце %2")
                               .arg(sql::text(column), columnName(column)));
    }

    const SQLite::Statement &m_statement;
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
