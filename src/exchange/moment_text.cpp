#include "moment_text.h"

#include "store/stored_time.h"

#include <algorithm>

namespace kalinor {

namespace {

char *digits(char *out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + count;
}

} // namespace

// An invalid moment (a local time that the clocks skip) still has a date and a time: it is left
// to Qt as well.
MomentText MomentText::localDateTime(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    if (const auto text =
            local.isValid() ? fromParts(local.date(), local.time(), "") : std::nullopt)
        return *text;
    return fromText(localDateTimeText(moment));
}

MomentText MomentText::instant(const QDateTime &moment)
{
    const QDateTime utc = moment.toUTC();
    if (const auto text = utc.isValid() ? fromParts(utc.date(), utc.time(), "Z") : std::nullopt)
        return *text;
    return fromText(instantText(moment));
}

MomentText MomentText::localDate(QDate date)
{
    if (const auto text = fromParts(date, QTime(0, 0), ""))
        return *text;
    return fromText(localDateText(date));
}

// Only years of four digits, the years every stored text holds; other forms (a moment moved
// past year 1 or 9999 by its zone, an invalid one) are left to Qt.
std::optional<MomentText> MomentText::fromParts(QDate date, QTime time, std::string_view suffix)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999 || !time.isValid())
        return std::nullopt;
    MomentText text;
    char *out = text.m_bytes.data();
    out = digits(out, year, 4);
    *out++ = '-';
    out = digits(out, month, 2);
    *out++ = '-';
    out = digits(out, day, 2);
    *out++ = 'T';
    out = digits(out, time.hour(), 2);
    *out++ = ':';
    out = digits(out, time.minute(), 2);
    *out++ = ':';
    out = digits(out, time.second(), 2);
    *out++ = '.';
    out = digits(out, time.msec(), 3);
    out = std::copy(suffix.begin(), suffix.end(), out);
    text.m_size = std::size_t(out - text.m_bytes.data());
    return text;
}

MomentText MomentText::fromText(const QString &form)
{
    MomentText text;
    const QByteArray bytes = form.toLatin1();
    text.m_size = std::min(std::size_t(bytes.size()), text.m_bytes.size());
    std::copy_n(bytes.constData(), text.m_size, text.m_bytes.data());
    return text;
}

} // namespace kalinor
