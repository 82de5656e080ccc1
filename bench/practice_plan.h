#pragma once

#include "domain/lesson_pricing.h"
#include "domain/tutor_models.h"

#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalinor::bench {

// The rows of a generated practice, held in memory before they are written. References between
// rows are indexes into the plan's lists (-1 for none); moments are milliseconds since the epoch
// in UTC and calendar dates are epoch days.

struct PlannedStudent
{
    std::string id;
    std::string lastName;
    std::string firstName;
    std::string middleName;
    std::string contact;
    std::string note;
    std::string guardianLastName; // all guardian fields are empty when there is no contact person
    std::string guardianFirstName;
    std::string guardianMiddleName;
    std::string guardianRole;
    std::string guardianPhone;
    ContractParty contractParty = ContractParty::student;
    StudentStatus status = StudentStatus::active;
    PaymentPayerType payerType = PaymentPayerType::individual;
    qint64 defaultPrice = 0;
    int firstDay = 0; // the span in which the student has lessons
    int lastDay = 0;
    int lessonsPerWeek = 1;
    std::vector<int> studentServices;
    qint64 createdMs = 0;
    qint64 updatedMs = 0;
    std::optional<qint64> archivedMs;

    std::string fullName() const;
    std::string guardianFullName() const;
};

struct PlannedService
{
    std::string id;
    std::string name;
    std::string normalizedName;
    int durationMinutes = 60;
    LessonPriceRule rule;
    bool archived = false;
    qint64 createdMs = 0;
};

struct PlannedStudentService
{
    std::string id;
    int student = -1;
    int service = -1;
    std::optional<LessonPriceRule> rule; // none: the catalogue price applies
    std::optional<LessonDiscount> discount;
    qint64 createdMs = 0;
};

struct PlannedSlot
{
    std::string id;
    int weekday = 1;
    int minuteOfDay = 0;
};

struct PlannedSeries
{
    std::string id;
    int student = -1;
    int service = -1;
    int firstDay = 0;
    int lastDay = 0;
    int durationMinutes = 60;
    std::string_view topic;
    LessonPriceRule rule;
    std::optional<LessonDiscount> discount;
    bool archived = false;
    std::vector<PlannedSlot> timeSlots;
    qint64 createdMs = 0;
};

struct PlannedLesson
{
    std::string id;
    int student = -1;
    qint64 startsMs = 0;
    int durationMinutes = 60;
    std::string_view topic;
    LessonStatus status = LessonStatus::planned;
    qint64 basePrice = 0;
    qint64 price = 0;
    std::optional<LessonDiscount> discount;
    PaymentStatus paymentStatus = PaymentStatus::unpaid;
    int package = -1;
    int service = -1;
    int series = -1;
    int slot = -1; // index into the series' time slots
    bool deleted = false;
    qint64 createdMs = 0;
    qint64 updatedMs = 0;
};

struct PlannedPackage
{
    std::string id;
    int student = -1;
    std::string title;
    int totalLessons = 0;
    int usedLessons = 0;
    qint64 price = 0;
    qint64 paidMs = 0;
    int validUntilDay = 0;
    LessonPackageStatus status = LessonPackageStatus::active;
};

struct PlannedPayment
{
    std::string id;
    int student = -1;
    qint64 amount = 0;
    qint64 paidMs = 0;
    PaymentPurpose purpose = PaymentPurpose::lesson;
    PaymentPayerType payerType = PaymentPayerType::individual;
    int lesson = -1;
    int package = -1;
    bool deleted = false;
};

struct PlannedHomework
{
    std::string id;
    int student = -1;
    std::string_view text;
    int dueDay = 0;
    HomeworkStatus status = HomeworkStatus::assigned;
    bool deleted = false;
    qint64 createdMs = 0;
};

struct PlannedExpense
{
    std::string id;
    qint64 amount = 0;
    qint64 spentMs = 0;
    std::string_view category;
    std::string_view comment;
    bool deleted = false;
};

struct PlannedReminder
{
    std::string id;
    std::string_view title;
    std::string_view dueLabel;
    bool done = false;
    bool deleted = false;
    qint64 createdMs = 0;
};

struct PracticePlan
{
    qint64 nowMs = 0; // the moment the practice is seen from
    std::vector<PlannedStudent> students;
    std::vector<PlannedService> services;
    std::vector<PlannedStudentService> studentServices;
    std::vector<PlannedSeries> series;
    std::vector<PlannedLesson> lessons;
    std::vector<PlannedPackage> packages;
    std::vector<PlannedPayment> payments;
    std::vector<PlannedHomework> homeworks;
    std::vector<PlannedExpense> expenses;
    std::vector<PlannedReminder> reminders;
    TaxSettings taxSettings;
};

// Eight years of a busy practice, the same for the same seed.
PracticePlan makePracticePlan(std::uint64_t seed);

} // namespace kalinor::bench
