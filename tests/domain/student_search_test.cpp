/*
 * Checks searchStudents, which takes a query, a map from student id to that student's service
 * names and a student list, and returns ranked matches. It also checks
 * QuickStudentDraft::fromQuery, which splits a typed query into the name parts of a new student.
 * Unlike the roster's text filter, this search folds ё into е, returns nothing for a blank query,
 * leaves archived students out and caps its results.
 */
#include "domain/student_search.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace kalinor {
namespace {

// The id falls back to the last name unless one is given; the 25-student case passes explicit ids
// because all of them share one last name.
Student named(const char *lastName, const char *firstName, const char *id = "")
{
    Student s;
    s.id = QString::fromUtf8(*id ? id : lastName);
    s.lastName = QString::fromUtf8(lastName);
    s.firstName = QString::fromUtf8(firstName);
    s.name = s.fullName();
    return s;
}

QStringList names(const QList<Student> &students)
{
    QStringList result;
    for (const Student &s : students)
        result.append(s.fullName());
    return result;
}

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

TEST(SearchStudents, RanksFoldsAndLimits)
{
    const QList<Student> students {named("Кривандин", "Олег"), named("Петров", "Иван"),
                                   named("Иванов", "Пётр"), named("Ёлкин", "Юрий"),
                                   named("Елкин", "Артём")};
    // Иванов begins with the query, Иван is a later word of its name, and Кривандин holds the
    // query in the middle of a word; the expected order follows that.
    EXPECT_EQ(names(searchStudents(QStringLiteral("иван"), {}, students)),
              texts({"Иванов Пётр", "Петров Иван", "Кривандин Олег"}));
    // Once trimmed, lowered and folded, ЁЛКИН matches both Ёлкин and Елкин.
    EXPECT_EQ(names(searchStudents(QStringLiteral("  ЁЛКИН "), {}, students)),
              texts({"Елкин Артём", "Ёлкин Юрий"}));
    // An exact full name comes first even when another name sorts before it.
    EXPECT_EQ(names(searchStudents(QStringLiteral("петров иван"), {}, students)),
              texts({"Петров Иван"}));
    EXPECT_TRUE(searchStudents(QStringLiteral("   "), {}, students).isEmpty());

    QList<Student> many;
    for (int i = 0; i < 25; ++i)
        many.append(named("Смирнов", QString::number(100 + i).toUtf8().constData(),
                          QString::number(i).toUtf8().constData()));
    // All 25 students match, yet only 20 come back.
    EXPECT_EQ(searchStudents(QStringLiteral("смирнов"), {}, many).size(), 20);
}

TEST(SearchStudents, LooksAtContactsServicesAndSkipsArchived)
{
    Student anna = named("Орлова", "Анна");
    anna.contactPersonPhone = QStringLiteral("+7 911 222-33-44");
    anna.contactPersonLastName = QStringLiteral("Орлова");
    anna.contactPersonFirstName = QStringLiteral("Ольга");
    Student gone = named("Орлов", "Михаил");
    gone.status = StudentStatus::archived;
    const QList<Student> students {anna, gone};

    EXPECT_EQ(names(searchStudents(QStringLiteral("222-33"), {}, students)),
              texts({"Орлова Анна"}));
    EXPECT_EQ(names(searchStudents(QStringLiteral("ольга"), {}, students)), texts({"Орлова Анна"}));
    // Михаил Орлов would match the text, but he is archived and so is left out.
    EXPECT_TRUE(searchStudents(QStringLiteral("михаил"), {}, students).isEmpty());
    // Service names are looked up by student id, so Anna's list becomes one more searched text for
    // her.
    const QHash<QString, QStringList> services {{anna.id, {QStringLiteral("Английский язык")}}};
    EXPECT_EQ(names(searchStudents(QStringLiteral("английский"), services, students)),
              texts({"Орлова Анна"}));
    // The query may span two neighbouring texts.
    EXPECT_EQ(names(searchStudents(QStringLiteral("анна орлова"), {}, students)),
              texts({"Орлова Анна"}));
}

TEST(QuickStudentDraft, NamesSplitFromTheQuery)
{
    struct Case
    {
        const char *query, *last, *first, *middle;
    } cases[] = {
        {"Иванов Пётр Сергеевич", "Иванов", "Пётр", "Сергеевич"},
        {"Маша", "", "Маша", ""},
        {"Маша Иванова", "Иванова", "Маша", ""},
        {"Анна Мария Луиза фон Шпее", "Анна", "Мария", "Луиза фон Шпее"},
        {"   ", "", "", ""},
    };
    for (const auto &c : cases) {
        // Three words fill the last, first and middle names, and one word is taken as the first
        // name. Two words are read as first name then last name, and past three words the rest
        // forms the middle name. In every case the contract party starts as the student.
        const auto draft = QuickStudentDraft::fromQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(draft.lastName, QString::fromUtf8(c.last)) << c.query;
        EXPECT_EQ(draft.firstName, QString::fromUtf8(c.first)) << c.query;
        EXPECT_EQ(draft.middleName, QString::fromUtf8(c.middle)) << c.query;
        EXPECT_EQ(draft.contractParty, ContractParty::student);
    }
    // displayName puts the last name before the first.
    EXPECT_EQ(QuickStudentDraft::fromQuery(QStringLiteral("Маша Иванова")).displayName(),
              QStringLiteral("Иванова Маша"));
}

} // namespace
} // namespace kalinor
