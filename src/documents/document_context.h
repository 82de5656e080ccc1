#pragma once

#include "documents/tutor_profile.h"
#include "domain/tutor_workspace.h"

#include <optional>

namespace kalinor {

// The inputs of one variable resolution: a student, the tutor, optionally one lesson and one
// homework, and what was paid, is left to pay and was overpaid for that lesson (all 0 without a
// lesson).
struct DocumentContext
{
    Student student;
    TutorProfile profile;
    std::optional<Lesson> lesson = std::nullopt;
    std::optional<Homework> homework = std::nullopt;
    qint64 paidAmount = 0;
    qint64 remainingAmount = 0;
    qint64 overpaymentAmount = 0;

    // Takes the lesson's amounts from the snapshot's payments.
    static DocumentContext fromWorkspace(const Student &student, const TutorProfile &profile,
                                         const TutorWorkspace &workspace,
                                         const std::optional<Lesson> &lesson = std::nullopt,
                                         const std::optional<Homework> &homework = std::nullopt);
};

} // namespace kalinor
