#pragma once

#include "enumerations.h"

#include <QtGlobal>

#include <optional>

namespace kalinor {

// How a lesson is priced: rubles per hour (the price follows the duration) or per lesson.
struct LessonPriceRule
{
    LessonPricingMode mode = LessonPricingMode::fixed;
    qint64 amount = 0;

    friend bool operator==(const LessonPriceRule &, const LessonPriceRule &) = default;
};

// A discount in percentage points or in whole rubles. No discount is an empty optional.
struct LessonDiscount
{
    LessonDiscountType type = LessonDiscountType::percent;
    qint64 discountValue = 0;

    friend bool operator==(const LessonDiscount &, const LessonDiscount &) = default;
};

struct LessonPriceBreakdown
{
    qint64 basePrice = 0;
    qint64 finalPrice = 0; // 0 <= finalPrice <= basePrice

    friend bool operator==(const LessonPriceBreakdown &, const LessonPriceBreakdown &) = default;
};

// The price of one lesson. Hourly prices and percentage discounts are rounded to whole rubles,
// halves away from zero; a discount never takes the price below zero.
// Throws InvalidArgument for a non-positive duration, a negative amount or a negative discount.
LessonPriceBreakdown calculateLessonPrice(const LessonPriceRule &rule, qint64 durationMinutes,
                                          const std::optional<LessonDiscount> &discount);

} // namespace kalinor
