#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace kalinor {

// The digits of a non-negative amount with a space before every group of three: 1 500.
QString groupedDigits(qint64 amount);

// Whole rubles with a space before every group of three digits and the ruble sign:
// 1800 -> "1 800 ₽", -1800 -> "-1 800 ₽".
QString money(qint64 amount);

// The time of day of a lesson as HH:MM.
QString lessonTime(const QDateTime &moment);

// A time typed as one or two digits, a colon and two digits ("9:05", "14:30"); none otherwise.
std::optional<QTime> parseTimeOfDay(const QString &text);

// A calendar date as DD.MM.YYYY.
QString dateText(QDate date);

// The short name of a weekday, 1 (Monday, "Пн") to 7 (Sunday, "Вс").
QString shortWeekdayName(int weekday);

} // namespace kalinor
