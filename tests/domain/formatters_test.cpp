/*
 * Checks the text formatters: whole-ruble amounts with thousands grouped by a space and a ruble
 * sign, zero-padded times, dd.MM.yyyy dates, and parsing of a typed time of day.
 */
#include "domain/formatters.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace kalinor {
namespace {

TEST(Formatters, Money)
{
    // Digits are grouped in threes from the right, with the minus sign before the first group;
    // amounts under 1000 are not grouped.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 ₽"},
        {999, "999 ₽"},
        {1000, "1 000 ₽"},
        {1800, "1 800 ₽"},
        {-1800, "-1 800 ₽"},
        {-5, "-5 ₽"},
        {2400000, "2 400 000 ₽"},
        {123456789, "123 456 789 ₽"},
    };
    for (const auto &[amount, text] : cases)
        EXPECT_EQ(money(amount), QString::fromUtf8(text)) << amount;
}

TEST(Formatters, LessonTimeAndTypedTimes)
{
    EXPECT_EQ(lessonTime(QDateTime(QDate(2026, 3, 5), QTime(7, 5))), QStringLiteral("07:05"));
    EXPECT_EQ(lessonTime(QDateTime(QDate(2026, 3, 5), QTime(23, 0))), QStringLiteral("23:00"));
    EXPECT_EQ(dateText(QDate(2026, 3, 5)), QStringLiteral("05.03.2026"));

    // Parsing trims surrounding spaces and allows a one-digit hour but requires two-digit minutes.
    // An hour of 24, minutes of 60, a three-digit hour, a dot separator or empty text all give
    // nullopt.
    const std::pair<const char *, std::optional<QTime>> cases[] = {
        {"9:05", QTime(9, 5)},    {" 14:30 ", QTime(14, 30)}, {"00:00", QTime(0, 0)},
        {"23:59", QTime(23, 59)}, {"24:00", std::nullopt},    {"12:60", std::nullopt},
        {"123:00", std::nullopt}, {"9:5", std::nullopt},      {"9.05", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, time] : cases)
        EXPECT_EQ(parseTimeOfDay(QString::fromUtf8(text)), time) << text;
}

} // namespace
} // namespace kalinor
