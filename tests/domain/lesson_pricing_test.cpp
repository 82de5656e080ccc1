/*
 * Table-driven checks of calculateLessonPrice, which turns a price rule, a duration in minutes and
 * an optional discount into a base amount and a final amount, and of the errors it raises. The
 * cases fix rounding half up, fixed rules ignoring the duration, clamping of the final amount at
 * zero, and which message wins when both the duration and the discount are bad.
 */
#include "domain/errors.h"
#include "domain/lesson_pricing.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace kalinor {
namespace {

constexpr auto hourly = LessonPricingMode::hourly;
constexpr auto fixed = LessonPricingMode::fixed;

std::optional<LessonDiscount> percent(qint64 value)
{
    return LessonDiscount {LessonDiscountType::percent, value};
}

// rubles builds the absolute-amount kind of discount (LessonDiscountType::fixed), unlike percent;
// a discount above the base still leaves 0 rather than a negative amount, e.g. 1200 − 5000 gives
// 0.
std::optional<LessonDiscount> rubles(qint64 value)
{
    return LessonDiscount {LessonDiscountType::fixed, value};
}

TEST(CalculateLessonPrice, Cases)
{
    struct Case
    {
        LessonPriceRule rule;
        qint64 minutes;
        std::optional<LessonDiscount> discount;
        // The expected hourly base is amount × minutes / 60 rounded half up, e.g. 1000 × 50 / 60 =
        // 833.33 gives 833 and 1500 × 90 / 60 = 2250; a 10% discount on that leaves 2025.
        qint64 base, final;
    } cases[] = {
        {{hourly, 1000}, 45, {}, 750, 750},
        {{hourly, 1000}, 50, {}, 833, 833}, // 833.33
        {{hourly, 1}, 30, {}, 1, 1}, // 0.5 rounds up
        {{hourly, 1}, 90, {}, 2, 2}, // 1.5 rounds up
        {{hourly, 1500}, 90, percent(10), 2250, 2025},
        {{fixed, 2000}, 30, {}, 2000, 2000},
        {{fixed, 2000}, 180, {}, 2000, 2000},
        {{fixed, 1000}, 60, percent(15), 1000, 850},
        {{fixed, 1010}, 60, percent(15), 1010, 858}, // 151.5 rounds to 152
        {{fixed, 1200}, 60, percent(150), 1200, 0},
        {{fixed, 1200}, 60, rubles(5000), 1200, 0},
        {{fixed, 2000}, 60, rubles(300), 2000, 1700},
        {{fixed, 1200}, 60, percent(0), 1200, 1200},
        {{fixed, 1200}, 60, rubles(0), 1200, 1200},
        {{fixed, 0}, 60, percent(10), 0, 0},
    };
    for (const auto &c : cases) {
        const auto result = calculateLessonPrice(c.rule, c.minutes, c.discount);
        EXPECT_EQ(result, (LessonPriceBreakdown {c.base, c.final}))
            << "amount " << c.rule.amount << ", " << c.minutes << " min";
    }
}

TEST(CalculateLessonPrice, RejectsBadInputWithTheDurationMessageFirst)
{
    // The duration message also covers a negative price, so a negative amount with a positive
    // duration reports it too.
    const QString duration =
        QStringLiteral("Длительность должна быть положительной, а цена — неотрицательной");
    const QString discount = QStringLiteral("Скидка не может быть отрицательной");
    struct Case
    {
        LessonPriceRule rule;
        qint64 minutes;
        std::optional<LessonDiscount> discount;
        QString message;
    } cases[] = {
        {{fixed, 2000}, 0, {}, duration},
        {{hourly, 1000}, -30, {}, duration},
        {{fixed, -1}, 60, {}, duration},
        {{fixed, 2000}, 0, percent(-5), duration}, // the duration is checked first
        {{fixed, 2000}, 60, percent(-5), discount},
        {{hourly, 1000}, 60, rubles(-1), discount},
    };
    // Each case must throw InvalidArgument; a call that returns records a failure, and any other
    // exception type escapes the catch and fails the test.
    for (const auto &c : cases) {
        try {
            calculateLessonPrice(c.rule, c.minutes, c.discount);
            ADD_FAILURE() << "no error for " << c.message.toStdString();
        } catch (const InvalidArgument &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

} // namespace
} // namespace kalinor
