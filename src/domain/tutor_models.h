#pragma once

#include "enumerations.h"
#include "lesson_pricing.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <optional>

namespace kalinor {

// The records the store loads and writes. Instants are local date-times; calendar dates are
// QDate; money is whole rubles; durations are minutes. Optional references are empty optionals.

struct Student
{
    QString id;
    QString name; // composed full name at the last save
    QString contact;
    QString subject;
    qint64 defaultPrice = 0;
    StudentStatus status = StudentStatus::active;
    qint64 balance = 0; // paid minus charged, computed at load
    QString note;
    QString lastName;
    QString firstName;
    QString middleName;
    QString contactPersonName;
    QString contactPersonLastName;
    QString contactPersonFirstName;
    QString contactPersonMiddleName;
    QString contactPersonRole;
    QString contactPersonPhone;
    ContractParty contractParty = ContractParty::student;
    bool archivedFlag = false;
    std::optional<QDateTime> archivedAt; // kept in UTC as stored

    QString fullName() const;
    QString guardianFullName() const;
    QString contractPartyFullName() const;
    bool isArchived() const { return archivedFlag || status == StudentStatus::archived; }

    friend bool operator==(const Student &, const Student &) = default;
};

struct Lesson
{
    QString id;
    QString studentId;
    QDateTime startsAt;
    qint64 durationMinutes = 0;
    QString topic;
    LessonStatus status = LessonStatus::planned;
    qint64 price = 0; // after discount
    PaymentStatus paymentStatus = PaymentStatus::unpaid;
    std::optional<QString> packageId;
    std::optional<QString> serviceId;
    std::optional<QString> seriesId;
    std::optional<QString> seriesSlotId;
    qint64 basePrice = 0; // before discount
    std::optional<LessonDiscount> discount;

    friend bool operator==(const Lesson &, const Lesson &) = default;
};

struct Payment
{
    QString id;
    QString studentId;
    qint64 amount = 0;
    QDateTime paidAt;
    PaymentPurpose purpose = PaymentPurpose::lesson;
    PaymentPayerType payerType = PaymentPayerType::individual;
    PaymentState status = PaymentState::paid;
    PaymentProvider provider = PaymentProvider::manual;
    std::optional<QString> providerPaymentId;
    std::optional<QString> lessonId;
    std::optional<QString> packageId;

    friend bool operator==(const Payment &, const Payment &) = default;
};

struct Homework
{
    QString id;
    QString studentId;
    QString text;
    QDate dueDate;
    HomeworkStatus status = HomeworkStatus::assigned;

    friend bool operator==(const Homework &, const Homework &) = default;
};

struct LessonPackage
{
    QString id;
    QString studentId;
    QString title;
    qint64 totalLessons = 0;
    qint64 usedLessons = 0;
    qint64 price = 0;
    QDateTime paidAt;
    QDate validUntil; // last day of validity
    LessonPackageStatus status = LessonPackageStatus::active;

    qint64 remainingLessons() const { return std::max<qint64>(totalLessons - usedLessons, 0); }

    friend bool operator==(const LessonPackage &, const LessonPackage &) = default;
};

struct Reminder
{
    QString id;
    QString title;
    QString dueLabel;
    bool isDone = false;

    friend bool operator==(const Reminder &, const Reminder &) = default;
};

struct Expense
{
    QString id;
    qint64 amount = 0;
    QDateTime spentAt;
    QString category;
    QString comment;

    friend bool operator==(const Expense &, const Expense &) = default;
};

struct TeachingService
{
    QString id;
    QString name;
    QString normalizedName;
    qint64 defaultDurationMinutes = 0;
    LessonPriceRule priceRule;
    bool isArchived = false;

    friend bool operator==(const TeachingService &, const TeachingService &) = default;
};

struct StudentService
{
    QString id;
    QString studentId;
    QString serviceId;
    std::optional<LessonPriceRule> priceRule; // empty: the catalogue price applies
    std::optional<LessonDiscount> discount;

    friend bool operator==(const StudentService &, const StudentService &) = default;
};

struct LessonSeries
{
    QString id;
    QString studentId;
    QString serviceId;
    QDate startsOn;
    QDate endsOn;
    qint64 durationMinutes = 0;
    QString topic;
    LessonPriceRule priceRule;
    std::optional<LessonDiscount> discount;
    bool isArchived = false;

    friend bool operator==(const LessonSeries &, const LessonSeries &) = default;
};

struct LessonSeriesSlot
{
    QString id;
    QString seriesId;
    int weekday = 1; // 1 = Monday ... 7 = Sunday
    int minuteOfDay = 0; // 0 ... 1439

    friend bool operator==(const LessonSeriesSlot &, const LessonSeriesSlot &) = default;
};

struct MessageTemplate
{
    QString id;
    QString name;
    QString body;
    QString type;

    friend bool operator==(const MessageTemplate &, const MessageTemplate &) = default;
};

struct TaxSettings
{
    TaxRegime regime = TaxRegime::npd;
    qint64 annualIncomeLimit = 2400000;
    qint64 individualRateBasisPoints = 400;
    qint64 legalEntityRateBasisPoints = 600;

    friend bool operator==(const TaxSettings &, const TaxSettings &) = default;
};

// The trimmed name parts that are not blank, joined by one space (last, first, middle), or the
// trimmed fallback when all three are blank.
QString fullNameOrFallback(const QString &lastName, const QString &firstName,
                           const QString &middleName, const QString &fallback);

// Trims, collapses every run of white space to one space and lower-cases.
QString normalizeServiceName(const QString &name);

} // namespace kalinor

// Each record holds only implicitly shared Qt values, integers and optionals of those: a list
// may move them as raw bytes when it grows.
Q_DECLARE_TYPEINFO(kalinor::Student, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kalinor::Lesson, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kalinor::Payment, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kalinor::Homework, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kalinor::LessonPackage, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kalinor::Reminder, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kalinor::Expense, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kalinor::TeachingService, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kalinor::StudentService, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kalinor::LessonSeries, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kalinor::LessonSeriesSlot, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kalinor::MessageTemplate, Q_RELOCATABLE_TYPE);
