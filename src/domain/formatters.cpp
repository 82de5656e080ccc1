/*
 * Turns amounts, times and dates into display text and parses a typed time of day. money builds on
 * groupedDigits; the other functions stand alone.
 */
#include "formatters.h"

#include <QRegularExpression>

#include <algorithm>

namespace kalinor {

QString groupedDigits(qint64 amount)
{
    const QString digits = QString::number(amount);
    QString text;
    text.reserve(digits.size() + digits.size() / 3);
    // A space goes before position i when the digits left from i form whole groups of three: for
    // 1234567 the spaces fall before i = 1 and i = 4, giving 1 234 567.
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += QLatin1Char(' ');
        text += digits[i];
    }
    return text;
}

QString money(qint64 amount)
{
    const QString sign = amount < 0 ? QStringLiteral("-") : QString();
    // The sign is taken off before grouping, since groupedDigits counts every character that
    // QString::number gives, a minus included.
    return sign + groupedDigits(amount < 0 ? -amount : amount) + QStringLiteral(" ₽");
}

QString lessonTime(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("HH:mm"));
}

std::optional<QTime> parseTimeOfDay(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    // The pattern accepts any one or two digits, so "24:00" and "9:75" are turned away here.
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

QString dateText(QDate date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString shortWeekdayName(int weekday)
{
    static const char16_t *const names[] {u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб", u"Вс"};
    // Weekdays outside 1..7 are held to the ends, so 0 gives Monday's name and 9 gives Sunday's.
    return QString::fromUtf16(names[std::clamp(weekday, 1, 7) - 1]);
}

} // namespace kalinor
