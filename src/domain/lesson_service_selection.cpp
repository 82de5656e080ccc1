/*
 * Builds the services a lesson can use for a student, picks a default among them and writes the
 * price explanation shown with the price. lessonServiceOptions pairs each unarchived catalogue
 * service with the student's terms found in the workspace and sorts them.
 * defaultLessonServiceOption chooses from that list, and LessonServiceOption decides which rule
 * and discount apply.
 */
#include "lesson_service_selection.h"

#include "formatters.h"
#include "tutor_workspace.h"

#include <algorithm>

namespace kalinor {

LessonPriceRule LessonServiceOption::priceRule() const
{
    // A student term without its own rule still falls back to the catalogue rule, while its
    // discount is used either way.
    if (studentService && studentService->priceRule)
        return *studentService->priceRule;
    return service.priceRule;
}

std::optional<LessonDiscount> LessonServiceOption::defaultDiscount() const
{
    return studentService ? studentService->discount : std::nullopt;
}

QList<LessonServiceOption> lessonServiceOptions(const TutorWorkspace &workspace,
                                                const std::optional<QString> &studentId)
{
    struct Keyed
    {
        QString lowerName;
        LessonServiceOption option;
    };
    QList<Keyed> keyed;
    for (const TeachingService &service : workspace.services()) {
        if (service.isArchived)
            continue;
        LessonServiceOption option {service, std::nullopt};
        if (studentId) {
            const auto &terms = workspace.studentServices();
            // If several terms match the student and service, the first in the workspace's list
            // wins.
            const auto it = std::find_if(terms.cbegin(), terms.cend(), [&](const auto &term) {
                return term.studentId == *studentId && term.serviceId == service.id;
            });
            if (it != terms.cend())
                option.studentService = *it;
        }
        // The lower-cased name is worked out once per service instead of in every comparison of
        // the sort.
        keyed.append({service.name.toLower(), std::move(option)});
    }

    // Stable, so services with equal lower-cased names keep the workspace's order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const bool aTerms = a.option.studentService.has_value();
        const bool bTerms = b.option.studentService.has_value();
        // Returning aTerms puts an option with terms before one without.
        if (aTerms != bTerms)
            return aTerms;
        return a.lowerName < b.lowerName; // UTF-16 code units, no collation
    });

    QList<LessonServiceOption> options;
    options.reserve(keyed.size());
    for (Keyed &entry : keyed)
        options.append(std::move(entry.option));
    return options;
}

std::optional<LessonServiceOption>
defaultLessonServiceOption(const QList<LessonServiceOption> &options)
{
    // A lone option is the default even without individual terms.
    if (options.size() == 1)
        return options.front();
    const LessonServiceOption *withTerms = nullptr;
    for (const auto &option : options) {
        if (!option.studentService)
            continue;
        // A second option with terms makes the choice ambiguous, so there is no default.
        if (withTerms)
            return std::nullopt;
        withTerms = &option;
    }
    return withTerms ? std::optional(*withTerms) : std::nullopt;
}

QString lessonPriceExplanation(const LessonPriceBreakdown &breakdown, const LessonPriceRule &rule,
                               qint64 durationMinutes,
                               const std::optional<LessonDiscount> &discount)
{
    static const QString rubles = QStringLiteral(" ₽");
    // The rule's amount is shown, not the base price: an hourly rule of 1500 reads 1 500 per hour
    // times the minutes, with the base left implied.
    QString text = groupedDigits(rule.amount);
    if (rule.mode == LessonPricingMode::fixed) {
        text += rubles;
    } else {
        text += QStringLiteral(" ₽/час × ") + QString::number(durationMinutes)
            + QStringLiteral(" минут");
    }
    if (discount) {
        text += QStringLiteral(" − ");
        if (discount->type == LessonDiscountType::percent)
            text += QString::number(discount->discountValue) + QLatin1Char('%');
        else
            text += groupedDigits(discount->discountValue) + rubles;
    }
    // finalPrice is shown as given and not recomputed, so the line only adds up when the breakdown
    // came from the same rule, duration and discount.
    text += QStringLiteral(" = ") + groupedDigits(breakdown.finalPrice) + rubles;
    return text;
}

} // namespace kalinor
