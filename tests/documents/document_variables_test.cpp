/*
 * Checks DocumentVariableService: the table of values built from a student, the tutor profile, and
 * an optional lesson, homework and payment amounts, plus the text functions that resolve, list and
 * map {token}s. Expected tables are written as variable=value lines and joined by table(), so a
 * whole table, including its order, is compared in one string. studentLines and tutorLines hold
 * the rows fixed by the fixtures, and each test appends the rest. It also covers DocumentContext
 * amounts taken from a workspace, the catalogue's order and counts, and the TutorProfile settings
 * round trip.
 */
#include "documents/document_context.h"
#include "documents/document_variable_samples.h"
#include "documents/document_variables.h"

#include "document_fixtures.h"
#include "docx_test_support.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace kalinor::test {
namespace {

// The values as "variable=value" lines, for comparing the whole table at once.
QString table(const DocumentVariableValues &values)
{
    // Every row ends with a line feed, so an empty table gives an empty string and an empty value
    // still shows as "name=".
    QString text;
    for (const DocumentVariableValue &entry : values)
        text += entry.variable + QLatin1Char('=') + entry.value + QLatin1Char('\n');
    return text;
}

// These are the values of fixtureProfile, in the order the service emits them.
const char *const tutorLines = "{tutor_full_name}=Петрова Анна Викторовна\n"
                               "{tutor_phone}=+7 900 111-22-33\n"
                               "{tutor_email}=petrova@example.com\n"
                               "{tutor_inn}=123456789012\n"
                               "{tutor_status}=Самозанятый\n"
                               "{tutor_address}=г. Москва\n"
                               "{tutor_payment_details}=СБП по номеру телефона\n";

// These are the values of fixtureStudent. The guardian, representative and contract-party rows all
// come from the contact person, because contractParty is contactPerson.
const char *const studentLines = "{student_full_name}=Смирнова Анна Игоревна\n"
                                 "{student_last_name}=Смирнова\n"
                                 "{student_first_name}=Анна\n"
                                 "{student_middle_name}=Игоревна\n"
                                 "{student_subject}=Английский\n"
                                 "{student_contact}=@anna\n"
                                 "{guardian_full_name}=Смирнова Ольга Петровна\n"
                                 "{guardian_last_name}=Смирнова\n"
                                 "{guardian_first_name}=Ольга\n"
                                 "{guardian_middle_name}=Петровна\n"
                                 "{guardian_role}=Мама\n"
                                 "{guardian_contact}=+7 900 000-00-01\n"
                                 "{representative_name}=Смирнова Ольга Петровна\n"
                                 "{representative_contact}=+7 900 000-00-01\n"
                                 "{contract_party}=Контактное лицо\n"
                                 "{contract_party_full_name}=Смирнова Ольга Петровна\n";

class DocumentVariablesTest : public ::testing::Test
{
protected:
    // Every test here uses the fixed clock, so {today} is 18.09.2026.
    DocumentVariableService variables {fixtureClock()};
};

TEST_F(DocumentVariablesTest, StudentWithoutLessonGivesTheWholeTable)
{
    // Without a lesson, {lesson_price} and {price} fall back to the default 1800 and the lesson
    // and payment rows stay empty. {debt_amount} is 500, taken from the balance of -500, and
    // {date} falls back to today while {time} stays empty.
    const QString expected = u(studentLines) + u(tutorLines)
        + u("{today}=18.09.2026\n"
            "{lesson_price}=1 800 ₽\n"
            "{lesson_date}=\n"
            "{lesson_time}=\n"
            "{lesson_topic}=\n"
            "{paid_amount}=\n"
            "{payment_amount}=\n"
            "{remaining_amount}=\n"
            "{overpayment_amount}=\n"
            "{debt_amount}=500 ₽\n"
            "{balance}=-500 ₽\n"
            "{homework}=\n"
            "{due_date}=\n"
            "{student}=Смирнова Анна Игоревна\n"
            "{subject}=Английский\n"
            "{price}=1 800 ₽\n"
            "{date}=18.09.2026\n"
            "{time}=\n");
    EXPECT_EQ(table(variables.studentVariables(fixtureStudent(), fixtureProfile())), expected);
}

TEST_F(DocumentVariablesTest, StudentWithLessonAndHomeworkGivesTheWholeTable)
{
    // The homework fields are id, student id, text, due date and status; only the text and the due
    // date appear in the table.
    const Homework homework {u("hw-1"), u("st-1"), u("Эссе о лете"), QDate(2026, 9, 25),
                             HomeworkStatus::assigned};
    // Priced 2000, 2500 paid.
    const QString expected = u(studentLines) + u(tutorLines)
        + u("{today}=18.09.2026\n"
            "{lesson_price}=2 000 ₽\n"
            "{lesson_date}=21.09.2026\n"
            "{lesson_time}=16:00\n"
            "{lesson_topic}=Квадратные уравнения\n"
            "{paid_amount}=2 500 ₽\n"
            "{payment_amount}=2 500 ₽\n"
            "{remaining_amount}=0 ₽\n"
            "{overpayment_amount}=500 ₽\n"
            "{debt_amount}=0 ₽\n"
            "{balance}=-500 ₽\n"
            "{homework}=Эссе о лете\n"
            "{due_date}=25.09.2026\n"
            "{student}=Смирнова Анна Игоревна\n"
            "{subject}=Английский\n"
            "{price}=2 000 ₽\n"
            "{date}=21.09.2026\n"
            "{time}=16:00\n");
    // The three amounts after the lesson are overpaid, paid and remaining: 500, 2500 and 0. With a
    // lesson, {debt_amount} follows its remaining 0 instead of the balance, and the -500 still
    // shows in {balance}.
    EXPECT_EQ(table(variables.studentVariables(fixtureStudent(), fixtureProfile(), homework,
                                               fixtureLesson(), 500, 2500, 0)),
              expected);
}

TEST_F(DocumentVariablesTest, PaymentVariablesFollowTheLesson)
{
    Lesson inPackage = fixtureLesson();
    // Giving the lesson a package id switches the payment rows to their package wording.
    inPackage.packageId = u("pkg-1");
    Student inCredit = fixtureStudent();
    // A positive balance of 300 is credit, so the debt reads 0 ₽.
    inCredit.balance = 300;

    struct Case
    {
        const char *name;
        Student student;
        std::optional<Lesson> lesson;
        qint64 paid;
        qint64 remaining;
        qint64 overpaid;
        const char *expected; // paid, payment, remaining, overpayment, debt
    };
    // Amounts are written with a space between thousands, so 1300 reads "1 300 ₽". With no lesson
    // the first four rows are empty and only the debt shows. For a partly paid lesson the debt
    // equals the 700 remaining. For a lesson in a package, the paid and remaining rows become text
    // and the other two read 0 ₽.
    const Case cases[] = {
        {"no lesson, in debt", fixtureStudent(), std::nullopt, 0, 0, 0, "||||500 ₽"},
        {"no lesson, in credit", inCredit, std::nullopt, 0, 0, 0, "||||0 ₽"},
        {"lesson partly paid", fixtureStudent(), fixtureLesson(), 1300, 700, 0,
         "1 300 ₽|1 300 ₽|700 ₽|0 ₽|700 ₽"},
        {"lesson in a package", fixtureStudent(), inPackage, 0, 0, 0,
         "Оплата в абонементе|Оплата в абонементе|Учитывается в абонементе|0 "
         "₽|0 "
         "₽"},
    };
    for (const Case &c : cases) {
        const DocumentVariableValues values = variables.studentVariables(
            c.student, fixtureProfile(), std::nullopt, c.lesson, c.overpaid, c.paid, c.remaining);
        QStringList actual;
        for (const char *name : {"{paid_amount}", "{payment_amount}", "{remaining_amount}",
                                 "{overpayment_amount}", "{debt_amount}"})
            actual.append(documentVariableValue(values, u(name)));
        // Streaming c.name labels which case failed.
        EXPECT_EQ(actual.join(QLatin1Char('|')), u(c.expected)) << c.name;
    }
}

TEST_F(DocumentVariablesTest, FirstNameFallsBackToTheFullName)
{
    Student onlyDisplayName;
    // Only the display name is set; firstName stays empty.
    onlyDisplayName.name = u("Анна Смирнова");
    Student withFirstName = onlyDisplayName;
    withFirstName.firstName = u("Анна");

    const auto firstName = [this](const Student &student) {
        // An empty profile is enough here, because only the first-name row is read.
        return documentVariableValue(variables.studentVariables(student, {}),
                                     u("{student_first_name}"));
    };
    EXPECT_EQ(firstName(withFirstName), u("Анна"));
    // With an empty firstName, the row takes the whole display name.
    EXPECT_EQ(firstName(onlyDisplayName), u("Анна Смирнова"));
}

TEST_F(DocumentVariablesTest, ContextTakesTheLessonAmountsFromTheWorkspace)
{
    TutorWorkspace::Data data;
    data.students = {fixtureStudent()};
    data.lessons = {fixtureLesson()};
    Payment payment;
    payment.id = u("pay-1");
    payment.studentId = u("st-1");
    payment.amount = 2500;
    payment.paidAt = fixtureLesson().startsAt;
    // lessonId ties the payment of 2500 to the fixture lesson.
    payment.lessonId = fixtureLesson().id;
    data.payments = {payment};
    const TutorWorkspace workspace(data);

    // 2500 is paid against the lesson price of 2000, so nothing remains and 500 is overpaid.
    const DocumentContext withLesson = DocumentContext::fromWorkspace(
        fixtureStudent(), fixtureProfile(), workspace, fixtureLesson());
    EXPECT_EQ(withLesson.paidAmount, 2500);
    EXPECT_EQ(withLesson.remainingAmount, 0);
    EXPECT_EQ(withLesson.overpaymentAmount, 500);
    EXPECT_EQ(
        documentVariableValue(variables.variablesForContext(withLesson), u("{overpayment_amount}")),
        u("500 ₽"));

    const DocumentContext withoutLesson =
        DocumentContext::fromWorkspace(fixtureStudent(), fixtureProfile(), workspace);
    // Without a lesson, the three amounts must add up to zero.
    EXPECT_EQ(withoutLesson.paidAmount + withoutLesson.remainingAmount
                  + withoutLesson.overpaymentAmount,
              0);
}

TEST(DocumentVariableCatalog, HoldsTheFortyOneVariablesInOrder)
{
    QStringList names;
    QStringList legacy;
    // catalog() is walked in its own order, so the joined names check the order as well as the
    // content.
    for (const DocumentVariableDefinition &definition : DocumentVariableService::catalog()) {
        names.append(definition.variable);
        if (definition.isLegacy)
            legacy.append(definition.variable);
    }
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              u("{student_full_name} {student_last_name} {student_first_name} "
                "{student_middle_name} {student_subject} {student_contact} {guardian_full_name} "
                "{guardian_last_name} {guardian_first_name} {guardian_middle_name} "
                "{guardian_role} {guardian_contact} {representative_name} "
                "{representative_contact} {contract_party} {contract_party_full_name} "
                "{tutor_full_name} {tutor_phone} {tutor_email} {tutor_inn} {tutor_status} "
                "{tutor_address} {tutor_payment_details} {today} {lesson_price} {lesson_date} "
                "{lesson_time} {lesson_topic} {paid_amount} {payment_amount} {remaining_amount} "
                "{overpayment_amount} {debt_amount} {balance} {homework} {due_date} {student} "
                "{subject} {price} {date} {time}"));
    EXPECT_EQ(
        legacy,
        QStringList({u("{student}"), u("{subject}"), u("{price}"), u("{date}"), u("{time}")}));
    // The picker offers 36 definitions, five fewer than the 41 supported, which is as many as
    // there are legacy names.
    EXPECT_EQ(DocumentVariableService::pickerDefinitions().size(), 36);
    EXPECT_EQ(DocumentVariableService::supportedVariables().size(), 41);

    // Counting from zero in the list above, index 32 is {debt_amount}.
    const DocumentVariableDefinition &debt = DocumentVariableService::catalog().at(32);
    EXPECT_EQ(debt.label, u("Долг"));
    EXPECT_EQ(documentVariableCategoryHeading(debt.category), u("Оплата"));

    // The sample values cover the catalogue in its order.
    QStringList sampled;
    for (const DocumentVariableValue &sample : documentVariableSampleValues())
        sampled.append(sample.variable);
    // Comparing against names rather than a size checks that the samples follow the catalogue's
    // order.
    EXPECT_EQ(sampled, names);
}

TEST(DocumentVariableText, ResolveReplacesOnlyVariablesInTableOrder)
{
    // The values look like variables to expose the order. Each row is replaced across the whole
    // text in turn: {student_full_name} becomes {today}, {tutor_full_name} becomes
    // {student_full_name}, and then the {today} row turns the first part into 18.09.2026. The
    // second part stays, because its row has already run.
    const DocumentVariableValues values {
        {u("{student_full_name}"), u("{today}")},
        {u("{tutor_full_name}"), u("{student_full_name}")},
        {u("{today}"), u("18.09.2026")},
    };
    // {Имя} is not in the catalogue and braces with spaces do not form a token, so both stay as
    // they are.
    EXPECT_EQ(
        DocumentVariableService::resolve(
            u("{student_full_name} / {tutor_full_name} / {Имя} / { student_full_name }"), values),
        u("18.09.2026 / {student_full_name} / {Имя} / { student_full_name }"));
}

TEST(DocumentVariableText, UnknownVariablesAreTokensOutsideTheCatalogue)
{
    struct Case
    {
        const char *text;
        QStringList expected;
    };
    // Results are sorted and free of repeats. Catalogued names, Cyrillic names, hyphens, spaces
    // and empty braces are not reported. Sorting is case-sensitive, so {Beta} comes before
    // {alpha}, and {{nested}} yields the inner {nested}.
    const Case cases[] = {
        {"{name} и {name}, {student_full_name}, {Имя}", {u("{name}")}},
        {"{zeta} {alpha} {Beta} {a-b} {with space} {}", {u("{Beta}"), u("{alpha}"), u("{zeta}")}},
        {"{{nested}} {today}", {u("{nested}")}},
        {"без переменных", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DocumentVariableService::unknownVariables(u(c.text)), c.expected) << c.text;
}

TEST(DocumentVariableText, MappingsToUnknownVariablesAreSkipped)
{
    const DocumentVariableMappings mappings {
        {u("{client_name}"), u("{student_full_name}")},
        {u("{client_phone}"), u("{phone_number}")},
    };
    EXPECT_EQ(
        DocumentVariableService::resolveWithMappings(u("{client_name}: {client_phone}"), mappings),
        u("{student_full_name}: {client_phone}"));
}

TEST(DocumentVariableText, SettingAMappingKeepsItsPlace)
{
    DocumentVariableMappings mappings {{u("{a}"), u("{today}")}, {u("{b}"), u("{date}")}};
    // An existing key keeps its position and takes the new target, while a new key is appended at
    // the end.
    setDocumentVariableMapping(mappings, u("{a}"), u("{time}"));
    setDocumentVariableMapping(mappings, u("{c}"), u("{price}"));
    EXPECT_EQ(mappings,
              DocumentVariableMappings(
                  {{u("{a}"), u("{time}")}, {u("{b}"), u("{date}")}, {u("{c}"), u("{price}")}}));
}

TEST(TutorProfileSettings, ReadAsStoredAndSavedTrimmed)
{
    // nullopt reads as an empty string, theme_mode is ignored, and the name keeps its spaces as
    // stored.
    const QHash<QString, std::optional<QString>> settings {
        {u("tutor_full_name"), u(" Петрова Анна ")},
        {u("tutor_inn"), std::nullopt},
        {u("tutor_phone"), u("+7 900 111-22-33")},
        {u("theme_mode"), u("dark")},
    };
    const TutorProfile profile = TutorProfile::fromSettings(settings);
    EXPECT_EQ(profile.tutorFullName, u(" Петрова Анна "));
    EXPECT_EQ(profile.tutorInn, QString());
    EXPECT_EQ(profile.tutorEmail, QString());
    // A single filled field is enough to make the profile non-empty.
    EXPECT_FALSE(profile.isEmpty());

    TutorProfile typed;
    typed.tutorInn = u("  123456789012 ");
    typed.tutorStatus = u("Самозанятый");
    QStringList stored;
    // toSettings gives all seven keys in a fixed order, empty ones included, with each value
    // trimmed.
    for (const auto &[key, value] : typed.toSettings())
        stored.append(key + QLatin1Char('=') + value);
    EXPECT_EQ(stored.join(QLatin1Char(' ')),
              u("tutor_full_name= tutor_status=Самозанятый tutor_inn=123456789012 tutor_phone= "
                "tutor_email= tutor_address= tutor_payment_details="));

    TutorProfile blank;
    blank.tutorAddress = u("   ");
    // A field holding only whitespace counts as empty.
    EXPECT_TRUE(blank.isEmpty());
}

} // namespace
} // namespace kalinor::test
