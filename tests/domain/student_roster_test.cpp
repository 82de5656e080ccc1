/*
 * Checks the roster helpers: the order and labels of the filter chips, and filterStudents applying
 * a search text together with a filter while keeping the students' loaded order. It also checks
 * that studentPassesFilter agrees with filterStudents student by student, that studentServiceNames
 * reads the service catalogue against a student's links, and studentSubtitle. Students are built
 * with their display name equal to their id, so every expected list is a list of ids.
 */
#include "domain/student_roster.h"
#include "domain/tutor_workspace.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace kalinor {
namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// The archive flag is kept apart from the status, and the cases combine both with the sign of the
// balance.
Student student(const char *id, StudentStatus status = StudentStatus::active, qint64 balance = 0,
                bool archivedFlag = false)
{
    Student s;
    s.id = QString::fromUtf8(id);
    s.name = s.id;
    s.status = status;
    s.balance = balance;
    s.archivedFlag = archivedFlag;
    return s;
}

QStringList ids(const QList<Student> &students)
{
    QStringList result;
    for (const Student &s : students)
        result.append(s.id);
    return result;
}

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(utf8(item));
    return result;
}

TEST(StudentRoster, FiltersInChipOrderWithTheirLabels)
{
    QStringList labels;
    for (const StudentFilter filter : studentFilters())
        labels.append(studentFilterLabel(filter));
    // The labels come back in the order studentFilters yields them, so this also pins the chip
    // order.
    EXPECT_EQ(labels, texts({"Текущие", "Активные", "Долг", "Пауза", "Архив", "Все"}));
}

// Every filter over one practice, in the students' loaded order: the archive is the flag or the
// status; "Активные" and "Пауза" look at the status only.
TEST(StudentRoster, EachFilterKeepsItsStudents)
{
    // There is one student for each combination. The debt filter keeps negative balances only
    // among students not archived, so archived-status (-700) and flag-active (-200) are not
    // debtors, and prepaid's positive balance is not debt. Текущие keeps every student that is
    // archived neither by flag nor by status.
    const QList<Student> practice {
        student("active"),
        student("debtor", StudentStatus::active, -1500),
        student("prepaid", StudentStatus::active, 2000),
        student("paused", StudentStatus::paused),
        student("paused-debtor", StudentStatus::paused, -300),
        student("archived-status", StudentStatus::archived, -700),
        student("flag-active", StudentStatus::active, -200, true),
        student("flag-paused", StudentStatus::paused, 0, true),
    };
    const struct Case
    {
        StudentFilter filter;
        QStringList kept;
    } cases[] = {
        {StudentFilter::current, texts({"active", "debtor", "prepaid", "paused", "paused-debtor"})},
        {StudentFilter::active, texts({"active", "debtor", "prepaid", "flag-active"})},
        {StudentFilter::debt, texts({"debtor", "paused-debtor"})},
        {StudentFilter::paused, texts({"paused", "paused-debtor", "flag-paused"})},
        {StudentFilter::archived, texts({"archived-status", "flag-active", "flag-paused"})},
        {StudentFilter::all,
         texts({"active", "debtor", "prepaid", "paused", "paused-debtor", "archived-status",
                "flag-active", "flag-paused"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(studentFilterLabel(c.filter).toStdString());
        // An empty search text adds no text condition, so only the filter decides.
        EXPECT_EQ(ids(filterStudents(practice, {}, c.filter)), c.kept);
        // Applying the one-student predicate by hand must give the same ids, in the same order, as
        // filterStudents.
        QStringList passing;
        for (const Student &s : practice) {
            if (studentPassesFilter(s, c.filter))
                passing.append(s.id);
        }
        EXPECT_EQ(passing, c.kept);
    }
}

// The search text, trimmed and in lower case, inside one of the five texts; "ё" is not "е".
TEST(StudentRoster, TextMatchesNameSubjectContactAndContactPerson)
{
    // orlova fills the split name, subject, contact and contact person fields. old fills only the
    // older combined name fields, so both record shapes are covered by the search.
    Student orlova = student("orlova");
    orlova.lastName = utf8("Орлова");
    orlova.firstName = utf8("Анна");
    orlova.subject = utf8("Английский язык");
    orlova.contact = utf8("@anna_orl");
    orlova.contactPersonLastName = utf8("Семёнова");
    orlova.contactPersonFirstName = utf8("Ольга");
    orlova.contactPersonPhone = utf8("+7 911 222-33-44");
    orlova.note = utf8("любит шахматы");
    Student old = student("old");
    old.name = utf8("Пётр Ёлкин"); // only the display name of an older record
    old.contactPersonName = utf8("Мария Ёлкина");
    const QList<Student> practice {orlova, old};

    const struct Case
    {
        const char *query;
        QStringList found;
    } cases[] = {
        {"", texts({"orlova", "old"})},
        {"   ", texts({"orlova", "old"})},
        {"  орлова анна ", texts({"orlova"})}, // full name, blanks around
        {"ОРЛОВА", texts({"orlova"})},
        {"английский", texts({"orlova"})},
        {"ANNA_ORL", texts({"orlova"})},
        {"семёнова ольга", texts({"orlova"})},
        {"семенова", {}},
        {"222-33", texts({"orlova"})},
        {"пётр", texts({"old"})},
        {"петр", {}},
        {"ЁЛКИН", texts({"old"})}, // the display name and the contact person's
        {"елкин", {}},
        {"мария", texts({"old"})},
        {"шахматы", {}}, // the note is not searched
        {"анна орлова", {}}, // not across texts, not reordered
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        // The all filter removes no one, so each result depends on the text alone. Cyrillic upper
        // case matches (ОРЛОВА, ЁЛКИН), and the full-name query matches last name then first name
        // joined by a space.
        EXPECT_EQ(ids(filterStudents(practice, utf8(c.query), StudentFilter::all)), c.found);
    }
}

TEST(StudentRoster, TextAndFilterBothApply)
{
    Student debtor = student("debtor", StudentStatus::active, -100);
    debtor.subject = utf8("Математика");
    Student archived = student("archived", StudentStatus::archived, -100);
    archived.subject = utf8("Математика");
    Student other = student("other", StudentStatus::active, -100);
    other.subject = utf8("Физика");
    const QList<Student> practice {debtor, archived, other};
    // Both students study mathematics and owe money, yet only the one not archived passes the debt
    // filter; the archived one turns up only under the archive filter.
    EXPECT_EQ(ids(filterStudents(practice, utf8("матем"), StudentFilter::debt)), texts({"debtor"}));
    EXPECT_EQ(ids(filterStudents(practice, utf8("матем"), StudentFilter::archived)),
              texts({"archived"}));
}

// Catalogue order, archived services included, whatever the order of the student's links.
TEST(StudentRoster, ServiceNamesInCatalogueOrder)
{
    const auto service = [](const char *id, const char *name, bool archived = false) {
        TeachingService s;
        s.id = QString::fromUtf8(id);
        s.name = utf8(name);
        s.isArchived = archived;
        return s;
    };
    const auto link = [](const char *id, const char *studentId, const char *serviceId) {
        StudentService s;
        s.id = QString::fromUtf8(id);
        s.studentId = QString::fromUtf8(studentId);
        s.serviceId = QString::fromUtf8(serviceId);
        return s;
    };
    TutorWorkspace::Data data;
    data.students = {student("anna"), student("boris"), student("vera")};
    data.services = {service("math", "Математика"), service("old", "Черчение", true),
                     service("eng", "Английский язык"), service("phys", "Физика")};
    data.studentServices = {link("l1", "anna", "eng"), link("l2", "boris", "phys"),
                            link("l3", "anna", "old"), link("l4", "anna", "math"),
                            link("l5", "anna", "gone")};
    // data is not moved because its students are passed to the calls below.
    const TutorWorkspace workspace(data);
    // Anna links to eng, old, math and the absent service gone. The result follows the catalogue
    // order (math, old, eng), keeps the archived Черчение, skips gone and joins the names with a
    // comma and a space.
    EXPECT_EQ(studentServiceNames(workspace, data.students[0]),
              utf8("Математика, Черчение, Английский язык"));
    EXPECT_EQ(studentServiceNames(workspace, data.students[1]), utf8("Физика"));
    // A student with no links gets an empty string.
    EXPECT_EQ(studentServiceNames(workspace, data.students[2]), QString());
}

TEST(StudentRoster, SubtitleJoinsSubjectAndContact)
{
    const struct Case
    {
        const char *subject;
        const char *contact;
        const char *subtitle;
    } cases[] = {
        {" Математика ", " +7 900 ", "Математика · +7 900"},
        {"Математика", "  ", "Математика"},
        {"", "@anna", "@anna"},
        {" ", "", ""},
    };
    // Both parts are trimmed. Two non-empty parts are joined with a spaced middle dot, a single
    // non-empty part stands alone, and two blank parts give an empty subtitle.
    for (const Case &c : cases) {
        Student s = student("s");
        s.subject = utf8(c.subject);
        s.contact = utf8(c.contact);
        // The raw inputs go into the failure message so the cases can be told apart.
        EXPECT_EQ(studentSubtitle(s), utf8(c.subtitle)) << c.subject << "|" << c.contact;
    }
}

} // namespace
} // namespace kalinor
