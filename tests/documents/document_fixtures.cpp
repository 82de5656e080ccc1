/*
 * Builds the fixed values the document tests share: a clock frozen at one moment, a student whose
 * guardian is the contract party, one lesson of that student, and a fully filled tutor profile.
 * Each function returns a fresh copy, so a test may change its copy without affecting others.
 */
#include "document_fixtures.h"

#include "docx_test_support.h"

namespace kalinor::test {

QDateTime fixtureNow()
{
    return QDateTime(QDate(2026, 9, 18), QTime(12, 0));
}

std::shared_ptr<FixedClock> fixtureClock()
{
    // Each call makes a new clock, and every one of them is set to the same moment as fixtureNow.
    return std::make_shared<FixedClock>(fixtureNow());
}

Student fixtureStudent()
{
    Student student;
    student.id = u("st-1");
    student.name = u("Смирнова Анна");
    student.lastName = u("Смирнова");
    student.firstName = u("Анна");
    student.middleName = u("Игоревна");
    student.contact = u("@anna");
    student.subject = u("Английский");
    student.defaultPrice = 1800;
    // A negative balance is read by the variable tests as a debt: -500 gives {debt_amount}=500 ₽.
    student.balance = -500;
    student.contactPersonLastName = u("Смирнова");
    student.contactPersonFirstName = u("Ольга");
    student.contactPersonMiddleName = u("Петровна");
    student.contactPersonRole = u("Мама");
    student.contactPersonPhone = u("+7 900 000-00-01");
    // contactPerson makes the guardian the contract party, so {contract_party_full_name} becomes
    // Смирнова Ольга Петровна.
    student.contractParty = ContractParty::contactPerson;
    return student;
}

Lesson fixtureLesson()
{
    Lesson lesson;
    lesson.id = u("lesson-1");
    // This matches the student's id st-1, which is how the workspace test ties the lesson to the
    // student.
    lesson.studentId = u("st-1");
    lesson.startsAt = QDateTime(QDate(2026, 9, 21), QTime(16, 0));
    lesson.durationMinutes = 60;
    lesson.topic = u("Квадратные уравнения");
    // The price of 2000 differs from the student's default of 1800, so tests can tell which of the
    // two a variable used.
    lesson.price = 2000;
    lesson.basePrice = 2000;
    return lesson;
}

TutorProfile fixtureProfile()
{
    TutorProfile profile;
    profile.tutorFullName = u("Петрова Анна Викторовна");
    profile.tutorStatus = u("Самозанятый");
    profile.tutorInn = u("123456789012");
    profile.tutorPhone = u("+7 900 111-22-33");
    profile.tutorEmail = u("petrova@example.com");
    profile.tutorAddress = u("г. Москва");
    profile.tutorPaymentDetails = u("СБП по номеру телефона");
    return profile;
}

} // namespace kalinor::test
