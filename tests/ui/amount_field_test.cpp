/*
 * Tests the ruble amount parser and the AmountField widget around it: a table of typed texts, each
 * with the whole amount it should give or none, and a round trip through the widget. The table
 * accepts plain, non-breaking and narrow spaces as thousands separators and one trailing ruble
 * sign. It refuses signs, fractions, misplaced groups, digits of other scripts and values too
 * large for qint64.
 */
#include "ui/kit/amount_field.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <optional>

namespace kalinor {
namespace {

// An empty amount means the text must be refused.
struct AmountCase
{
    const char *text;
    std::optional<qint64> amount;
};

// What a Russian user types for an amount, and what is not an amount at all.
const AmountCase amountCases[] = {
    {"1500", 1500},
    {"1 500", 1500},
    {"1\u00a0500", 1500},
    {"1\u202f500", 1500},
    {"1 500 \u20bd", 1500},
    {"1 500\u20bd", 1500},
    {"1500\u00a0\u20bd", 1500},
    {"  12 000 000  ", 12000000},
    {"0", 0},
    {"007", 7},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"\u20bd", std::nullopt},
    {"-5", std::nullopt},
    {"\u22125", std::nullopt},
    {"+5", std::nullopt},
    {"12.5", std::nullopt},
    {"12,5", std::nullopt},
    {"abc", std::nullopt},
    {"15a", std::nullopt},
    {"1 5 0 0", std::nullopt},
    {"15 00", std::nullopt},
    {"1500 000", std::nullopt},
    {"1  500", std::nullopt},
    {"1 500 000 0", std::nullopt},
    {"\u20bd 1500", std::nullopt},
    {"1500 \u20bd \u20bd", std::nullopt},
    {"\u0661\u0665", std::nullopt}, // digits of another script
    {"99999999999999999999", std::nullopt},
};

TEST(AmountField, ParsesWholeRublesAsTypedAndRefusesTheRest)
{
    // The text is streamed into each failure, so the failing case is named.
    for (const AmountCase &c : amountCases)
        EXPECT_EQ(parseRubleAmount(QString::fromUtf8(c.text)), c.amount) << c.text;
}

TEST(AmountField, ShowsTheSuffixAndReadsItsTextAsAnAmount)
{
    AmountField field(QStringLiteral("Сумма"));
    EXPECT_EQ(field.edit()->accessibleName(), QStringLiteral("Сумма"));
    EXPECT_TRUE(field.edit()->inputMethodHints().testFlag(Qt::ImhDigitsOnly));
    // setValue writes plain digits, without group separators or the sign.
    field.setValue(1500);
    EXPECT_EQ(field.text(), QStringLiteral("1500"));
    EXPECT_EQ(field.value(), 1500);
    field.setText(QStringLiteral("1 500 ₽"));
    EXPECT_EQ(field.value(), 1500);
    field.setText(QStringLiteral("12,5"));
    EXPECT_EQ(field.value(), std::nullopt);
}

} // namespace
} // namespace kalinor
