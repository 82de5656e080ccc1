#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace kalinor {

// Text forms of moments and dates in the database columns (ISO-8601 extended form).

// An instant in UTC with the suffix "Z": 2026-12-16T09:05:36.123Z.
QString instantText(const QDateTime &moment);
// Local wall-clock time without a zone suffix: 2026-12-16T12:05:36.123.
QString localDateTimeText(const QDateTime &moment);
// Local midnight of a calendar date without a zone suffix: 2026-12-16T00:00:00.000.
QString localDateText(QDate date);

// Parses "YYYY-MM-DD", optionally followed by "T" (or a space) and "HH:MM[:SS[.fraction]]",
// optionally followed by "Z" or an offset "+HH:MM". Text without a zone is local time.
// Returns the moment in local time, or none when the text is not such a form.
std::optional<QDateTime> parseStoredDateTime(std::string_view text);
std::optional<QDateTime> parseStoredDateTime(const QString &text);

// The local calendar date of a stored date or moment, or none when the text does not parse.
std::optional<QDate> parseStoredDate(std::string_view text);

// Local date-times of many UTC moments, for a pass over many rows. Each value is exactly the one
// QDateTime::fromMSecsSinceEpoch gives (the same value, bit for bit), but the system's zone rules
// are asked once per UTC day met instead of once per moment. The rules are taken as they are when
// a day is first met: make one converter per pass, not one for the life of the program.
class LocalTimeConverter
{
public:
    // QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch), in local time.
    QDateTime fromMSecsSinceEpoch(qint64 msecsSinceEpoch);

    // parseStoredDateTime and parseStoredDate, converting UTC moments through this converter.
    std::optional<QDateTime> parseDateTime(std::string_view text);
    std::optional<QDate> parseDate(std::string_view text);

private:
    // One UTC day by its number since the epoch, with Qt's local date-time for its first
    // millisecond when the whole day has one offset and daylight-saving state (otherwise none).
    struct Day
    {
        qint64 number = 0;
        bool known = false;
        std::optional<QDateTime> start;
    };
    const Day &day(qint64 number);

    std::vector<Day> m_days; // the days met, by number modulo their count
};

} // namespace kalinor
