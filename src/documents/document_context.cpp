/*
 * Builds the inputs for one variable resolution; the lesson's paid, remaining and overpaid amounts
 * are read from the workspace only when a lesson is given.
 */
#include "document_context.h"

namespace kalinor {

DocumentContext DocumentContext::fromWorkspace(const Student &student, const TutorProfile &profile,
                                               const TutorWorkspace &workspace,
                                               const std::optional<Lesson> &lesson,
                                               const std::optional<Homework> &homework)
{
    DocumentContext context {student, profile, lesson, homework};
    // Without a lesson the three amounts stay at 0.
    if (lesson) {
        context.paidAmount = workspace.lessonPaidAmount(lesson->id);
        context.remainingAmount = workspace.lessonRemainingAmount(*lesson);
        context.overpaymentAmount = workspace.lessonOverpaymentAmount(*lesson);
    }
    return context;
}

} // namespace kalinor
