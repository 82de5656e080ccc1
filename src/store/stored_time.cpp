#include "stored_time.h"

#include "domain/clock.h"

namespace kalinor {

namespace {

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

QDateTime toLocalMoment(const ParsedText &parsed)
{
    if (parsed.hasZone) {
        const qint64 utcMs = QDateTime(parsed.date, parsed.time, Qt::UTC).toMSecsSinceEpoch()
            - qint64(parsed.offsetSeconds) * 1000;
        return QDateTime::fromMSecsSinceEpoch(utcMs);
    }
    return localDateTime(parsed.date, parsed.time);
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
    const auto parsed = parseText(text);
    if (!parsed)
        return std::nullopt;
    return toLocalMoment(*parsed);
}

std::optional<QDateTime> parseStoredDateTime(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return parseStoredDateTime(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

std::optional<QDate> parseStoredDate(std::string_view text)
{
    const auto parsed = parseText(text);
    if (!parsed)
        return std::nullopt;
    if (!parsed->hasZone)
        return parsed->date; // local already: no conversion needed
    return toLocalMoment(*parsed).date();
}

} // namespace kalinor
