/*
 * Computes one lesson's base and final price from a price rule, a duration and an optional
 * discount, after rejecting unusable inputs.
 */
#include "lesson_pricing.h"

#include "errors.h"

#include <algorithm>
#include <cmath>

namespace kalinor {

namespace {

// Rounds to the nearest integer, halves away from zero.
qint64 roundedRubles(qint64 numerator, double divisor)
{
    return std::llround(static_cast<double>(numerator) / divisor);
}

} // namespace

LessonPriceBreakdown calculateLessonPrice(const LessonPriceRule &rule, qint64 durationMinutes,
                                          const std::optional<LessonDiscount> &discount)
{
    if (durationMinutes <= 0 || rule.amount < 0)
        throw InvalidArgument(
            QStringLiteral("Длительность должна быть положительной, а цена — неотрицательной"));
    if (discount && discount->discountValue < 0)
        throw InvalidArgument(QStringLiteral("Скидка не может быть отрицательной"));

    // Hourly example: 1500 per hour for 90 minutes is 1500 × 90 / 60 = 2250; 1000 per hour for 25
    // minutes is 416.67, which rounds to 417.
    const qint64 basePrice = rule.mode == LessonPricingMode::hourly
        ? roundedRubles(rule.amount * durationMinutes, 60.0)
        : rule.amount;

    qint64 discountAmount = 0;
    if (discount) {
        // A percentage is taken of the base price: 10 % of 2250 is 225, leaving 2025.
        discountAmount = discount->type == LessonDiscountType::percent
            ? roundedRubles(basePrice * discount->discountValue, 100.0)
            : discount->discountValue;
    }
    // A ruble discount larger than the price is cut to it: 3000 off 2250 gives a final price of 0.
    discountAmount = std::clamp<qint64>(discountAmount, 0, basePrice);
    return {basePrice, basePrice - discountAmount};
}

} // namespace kalinor
