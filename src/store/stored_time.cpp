#include "stored_time.h"

#include "domain/clock.h"

#include <cstring>

namespace kalinor {

namespace {

constexpr qint64 msecsPerDay = 24 * 3600 * 1000;
constexpr qint64 epochJulianDay = 2440588; // 1970-01-01
// Moments this far from the epoch (about 35,000 years) go to Qt directly.
constexpr qint64 convertedRange = qint64(1) << 50;
constexpr std::size_t rememberedDays = 1024;

// A local date-time of Qt keeps its wall-clock milliseconds since the epoch and a status byte
// (validity, kind of time, daylight-saving state) in one word, the milliseconds above the status
// byte (QDateTime's ShortData in <QDateTime>). Two moments with one offset and one daylight-saving
// state therefore differ only in the milliseconds above that byte.
static_assert(sizeof(QDateTime) == sizeof(quint64));
constexpr int statusBits = 8;

quint64 wordOf(const QDateTime &moment)
{
    quint64 word = 0;
    std::memcpy(&word, static_cast<const void *>(&moment), sizeof word);
    return word;
}

quint64 shifted(qint64 msecs)
{
    return quint64(msecs) << statusBits;
}

struct ParsedText
{
    QDate date;
    QTime time;
    bool hasZone = false;
    int offsetSeconds = 0; // east of UTC, when hasZone
};

class Cursor
{
public:
    explicit Cursor(std::string_view text)
        : m_text(text)
    { }

    bool atEnd() const { return m_pos == m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Exactly `count` decimal digits.
    bool digits(int count, int &value)
    {
        if (m_text.size() - m_pos < std::size_t(count))
            return false;
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = m_text[m_pos + i];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        m_pos += count;
        return true;
    }
    // One or more digits of a fraction of a second, read as milliseconds (truncated).
    bool fraction(int &milliseconds)
    {
        int count = 0;
        milliseconds = 0;
        while (peek() >= '0' && peek() <= '9') {
            if (count < 3)
                milliseconds = milliseconds * 10 + (peek() - '0');
            ++count;
            ++m_pos;
        }
        if (count == 0 || count > 9)
            return false;
        for (int i = count; i < 3; ++i)
            milliseconds *= 10;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

std::optional<ParsedText> parseText(std::string_view text)
{
    Cursor in(text);
    int year = 0, month = 0, day = 0;
    if (!in.digits(4, year) || !in.take('-') || !in.digits(2, month) || !in.take('-')
        || !in.digits(2, day))
        return std::nullopt;
    ParsedText parsed;
    parsed.date = QDate(year, month, day);
    if (!parsed.date.isValid())
        return std::nullopt;
    parsed.time = QTime(0, 0);
    if (in.atEnd())
        return parsed;

    if (!in.take('T') && !in.take(' '))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    if (!in.digits(2, hour) || !in.take(':') || !in.digits(2, minute))
        return std::nullopt;
    if (in.take(':')) {
        if (!in.digits(2, second))
            return std::nullopt;
        if ((in.take('.') || in.take(',')) && !in.fraction(millisecond))
            return std::nullopt;
    }
    parsed.time = QTime(hour, minute, second, millisecond);
    if (!parsed.time.isValid())
        return std::nullopt;

    if (in.take('Z') || in.take('z')) {
        parsed.hasZone = true;
    } else if (in.peek() == '+' || in.peek() == '-') {
        int sign = 1;
        if (in.take('-'))
            sign = -1;
        else
            in.take('+');
        int offsetHours = 0, offsetMinutes = 0;
        if (!in.digits(2, offsetHours))
            return std::nullopt;
        in.take(':');
        if (!in.atEnd() && !in.digits(2, offsetMinutes))
            return std::nullopt;
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        parsed.hasZone = true;
        parsed.offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    if (!in.atEnd())
        return std::nullopt;
    return parsed;
}

// The moment of a text with a zone, in milliseconds since the epoch.
qint64 utcMSecs(const ParsedText &parsed)
{
    return (parsed.date.toJulianDay() - epochJulianDay) * msecsPerDay
        + parsed.time.msecsSinceStartOfDay() - qint64(parsed.offsetSeconds) * 1000;
}

// The moment in local time; `fromUtc` converts milliseconds since the epoch.
template<typename FromUtc> QDateTime toLocalMoment(const ParsedText &parsed, FromUtc fromUtc)
{
    if (parsed.hasZone)
        return fromUtc(utcMSecs(parsed));
    return localDateTime(parsed.date, parsed.time);
}

QDateTime systemLocal(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch);
}

template<typename FromUtc>
std::optional<QDateTime> parseDateTimeWith(std::string_view text, FromUtc fromUtc)
{
    const auto parsed = parseText(text);
    if (!parsed)
        return std::nullopt;
    return toLocalMoment(*parsed, fromUtc);
}

template<typename FromUtc>
std::optional<QDate> parseDateWith(std::string_view text, FromUtc fromUtc)
{
    const auto parsed = parseText(text);
    if (!parsed)
        return std::nullopt;
    if (!parsed->hasZone)
        return parsed->date; // local already: no conversion needed
    return fromUtc(utcMSecs(*parsed)).date();
}

} // namespace

QString instantText(const QDateTime &moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString localDateTimeText(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString localDateText(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

std::optional<QDateTime> parseStoredDateTime(std::string_view text)
{
    return parseDateTimeWith(text, systemLocal);
}

std::optional<QDateTime> parseStoredDateTime(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return parseStoredDateTime(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

std::optional<QDate> parseStoredDate(std::string_view text)
{
    return parseDateWith(text, systemLocal);
}

QDateTime LocalTimeConverter::fromMSecsSinceEpoch(qint64 msecsSinceEpoch)
{
    if (msecsSinceEpoch <= -convertedRange || msecsSinceEpoch >= convertedRange)
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch);
    const qint64 number = msecsSinceEpoch / msecsPerDay - (msecsSinceEpoch % msecsPerDay < 0);
    const Day &met = day(number);
    if (!met.start)
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch);
    // Qt's own value for the start of the day, moved on within the day.
    const quint64 word = wordOf(*met.start) + shifted(msecsSinceEpoch - number * msecsPerDay);
    QDateTime moment;
    std::memcpy(static_cast<void *>(&moment), &word, sizeof word);
    return moment;
}

std::optional<QDateTime> LocalTimeConverter::parseDateTime(std::string_view text)
{
    return parseDateTimeWith(text, [this](qint64 msecs) { return fromMSecsSinceEpoch(msecs); });
}

std::optional<QDate> LocalTimeConverter::parseDate(std::string_view text)
{
    return parseDateWith(text, [this](qint64 msecs) { return fromMSecsSinceEpoch(msecs); });
}

const LocalTimeConverter::Day &LocalTimeConverter::day(qint64 number)
{
    if (m_days.empty())
        m_days.resize(rememberedDays);
    Day &slot = m_days[std::size_t(quint64(number) % rememberedDays)];
    if (slot.known && slot.number == number)
        return slot;
    slot.number = number;
    slot.known = true;
    slot.start.reset();
    // The day is one stretch of one offset and daylight-saving state when Qt's value for its
    // last millisecond is exactly its value for the first one moved on by a day less one
    // millisecond (which also shows both are kept in the one-word form).
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(number * msecsPerDay);
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(number * msecsPerDay + msecsPerDay - 1);
    if (first.isValid() && wordOf(first) + shifted(msecsPerDay - 1) == wordOf(last))
        slot.start = first;
    return slot;
}

} // namespace kalinor
