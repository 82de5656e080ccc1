#pragma once

#include "domain/drafts.h"
#include "domain/tutor_workspace.h"

#include <QList>
#include <QString>

#include <optional>

namespace kalinor {

// The standing discount as the services editor offers it.
enum class StudentDiscountChoice { none, percent, fixed };

// What the services editor keeps for one catalogue service while it is open: whether the student
// takes it and on which terms, the numbers as typed.
struct StudentServiceTerms
{
    bool selected = false;
    bool individualPrice = false;
    LessonPricingMode mode = LessonPricingMode::fixed;
    QString priceText;
    StudentDiscountChoice discountChoice = StudentDiscountChoice::none;
    QString discountText;

    friend bool operator==(const StudentServiceTerms &, const StudentServiceTerms &) = default;
};

// One listed service with its kept terms.
struct StudentServiceEntry
{
    TeachingService service;
    StudentServiceTerms terms;
};

// The services the editor lists for the student, in catalogue order: every active one and the
// archived ones the student still takes, each with the terms of the student's row for it (or
// unselected with the catalogue's mode and amount).
QList<StudentServiceEntry> studentServiceEntries(const TutorWorkspace &workspace,
                                                 const QString &studentId);

// The terms a service starts with: from the student's row when there is one, otherwise
// unselected at the catalogue's price.
StudentServiceTerms initialTerms(const TeachingService &service,
                                 const std::optional<StudentService> &row);

// The name of a control of the service's card: "service-<id>" and `suffix` ("-check", "-price").
QString serviceControlName(const QString &serviceId, const char *suffix);

// The student's whole selection as store drafts, in the order of `entries`, the unselected left
// out. Raises InvalidArgument "Проверьте индивидуальную цену" or "Проверьте размер скидки" for a
// typed number that is not a whole number of at least 0; its field is the name of the control
// that holds the number.
QList<StudentServiceDraft> studentServiceDrafts(const QString &studentId,
                                                const QList<StudentServiceEntry> &entries);

} // namespace kalinor
