#pragma once

#include "lesson_pricing.h"
#include "tutor_models.h"

#include <QString>

#include <optional>

namespace kalinor {

// Input records of the store's write operations: what a form collected, before it is stored.

// A student as entered. `name` and `contactPersonName` only count when all three name parts of
// the person are blank. `status` is used by updates; a new student is always active.
struct StudentDraft
{
    QString name;
    QString lastName;
    QString firstName;
    QString middleName;
    QString contact;
    QString subject;
    qint64 defaultPrice = 0;
    QString note;
    StudentStatus status = StudentStatus::active;
    QString contactPersonName;
    QString contactPersonLastName;
    QString contactPersonFirstName;
    QString contactPersonMiddleName;
    QString contactPersonRole;
    QString contactPersonPhone;
    ContractParty contractParty = ContractParty::student;
};

// A catalogue service as entered.
struct TeachingServiceDraft
{
    QString name;
    qint64 defaultDurationMinutes = 0;
    LessonPriceRule priceRule;

    QString normalizedName() const { return normalizeServiceName(name); }
};

// A student's terms for one service: no rule means the catalogue price applies.
struct StudentServiceDraft
{
    QString studentId;
    QString serviceId;
    std::optional<LessonPriceRule> priceRule;
    std::optional<LessonDiscount> discount;
};

} // namespace kalinor
