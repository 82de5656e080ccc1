#pragma once

#include "lesson_pricing.h"
#include "tutor_models.h"

#include <QList>
#include <QString>

#include <optional>

namespace kalinor {

class TutorWorkspace;

// A catalogue service as offered to one student, with the student's own terms if any.
struct LessonServiceOption
{
    TeachingService service;
    std::optional<StudentService> studentService;

    // The student's individual rule when there is one, otherwise the catalogue rule.
    LessonPriceRule priceRule() const;
    // The discount of the student's standard terms (none without individual terms).
    std::optional<LessonDiscount> defaultDiscount() const;
};

// Active services for the student: those with individual terms first, then the rest, each group
// by lower-cased name in plain code-unit order. Without a student no option has individual terms.
QList<LessonServiceOption> lessonServiceOptions(const TutorWorkspace &workspace,
                                                const std::optional<QString> &studentId);

// The only option; or else the only option with individual terms; or else none.
std::optional<LessonServiceOption>
defaultLessonServiceOption(const QList<LessonServiceOption> &options);

// The line under the price field, for example "1 500 ₽/час × 90 минут − 10% = 2 025
// ₽".
QString lessonPriceExplanation(const LessonPriceBreakdown &breakdown, const LessonPriceRule &rule,
                               qint64 durationMinutes,
                               const std::optional<LessonDiscount> &discount);

} // namespace kalinor
