/*
 * Checks the values derived on the tutor model types: a student's full, guardian and
 * contract-party names, the archive test that accepts either the flag or the status, a package's
 * remaining lessons, and service name normalisation.
 */
#include "domain/tutor_models.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace kalinor {
namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(Student, FullNameJoinsTrimmedPartsOrFallsBackToName)
{
    struct Case
    {
        const char *last, *first, *middle, *name, *expected;
    } cases[] = {
        {"", "", "", "  Анна  ", "Анна"},
        {"Смирнова", "Анна", "", "ignored", "Смирнова Анна"},
        {" Смирнова ", "  ", " Петровна", "", "Смирнова Петровна"},
        {"Иванов", "Иван", "Иванович", "", "Иванов Иван Иванович"},
        {" ", "", "", "", ""},
    };
    // Non-empty parts are trimmed and joined by single spaces, and blank parts are skipped. The
    // name field is used, trimmed, only when every part is blank, and a blank name then gives an
    // empty result.
    for (const auto &c : cases) {
        Student student;
        student.lastName = u(c.last);
        student.firstName = u(c.first);
        student.middleName = u(c.middle);
        student.name = u(c.name);
        EXPECT_EQ(student.fullName(), u(c.expected)) << c.expected;
    }
}

TEST(Student, GuardianAndContractParty)
{
    Student student;
    student.lastName = u("Смирнова");
    student.firstName = u("Анна");
    // While the split contact person fields are empty, the combined name is used, trimmed; once
    // they are set, they take over.
    student.contactPersonName = u("  Мама Анны ");
    EXPECT_EQ(student.guardianFullName(), u("Мама Анны"));

    student.contactPersonLastName = u("Смирнова");
    student.contactPersonFirstName = u("Ольга");
    student.contactPersonMiddleName = u(" Ивановна ");
    EXPECT_EQ(student.guardianFullName(), u("Смирнова Ольга Ивановна"));

    // By default the contract party is the student; switching it to the contact person gives the
    // guardian's name.
    EXPECT_EQ(student.contractPartyFullName(), u("Смирнова Анна"));
    student.contractParty = ContractParty::contactPerson;
    EXPECT_EQ(student.contractPartyFullName(), u("Смирнова Ольга Ивановна"));
}

TEST(Student, ArchivedByFlagOrByStatus)
{
    struct Case
    {
        StudentStatus status;
        bool flag;
        bool archived;
    } cases[] = {
        {StudentStatus::active, false, false},
        {StudentStatus::paused, false, false},
        {StudentStatus::archived, false, true},
        {StudentStatus::active, true, true},
    };
    for (const auto &c : cases) {
        Student student;
        student.status = c.status;
        student.archivedFlag = c.flag;
        EXPECT_EQ(student.isArchived(), c.archived) << toStoredName(c.status).toStdString();
    }
}

TEST(LessonPackage, RemainingLessonsNeverBelowZero)
{
    LessonPackage package;
    package.totalLessons = 4;
    package.usedLessons = 3;
    EXPECT_EQ(package.remainingLessons(), 1);
    package.usedLessons = 6;
    // More lessons used than bought gives 0 rather than -2.
    EXPECT_EQ(package.remainingLessons(), 0);
}

TEST(NormalizeServiceName, TrimsCollapsesWhiteSpaceAndLowers)
{
    EXPECT_EQ(normalizeServiceName(u("  Английский   язык ")), u("английский язык"));
    // Tabs and newlines count as white space and collapse to one space; blank input gives an empty
    // string.
    EXPECT_EQ(normalizeServiceName(u("Математика\t\nЕГЭ")), u("математика егэ"));
    EXPECT_EQ(normalizeServiceName(u(" \t ")), QString());
}

} // namespace
} // namespace kalinor
