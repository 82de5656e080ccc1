/*
 * Tests saving and deleting message templates in the store, the workspace controller's reload
 * after each change, the filling of templates with document variables, and the choice of a lesson
 * to write about. The store tests run against a database from StoreTest. The test moves that
 * database's clock by hand, so stored timestamps can be checked exactly. The filling and
 * suggestion tests build their students, lessons and contexts from the document fixtures and need
 * no database.
 */
#include "documents/message_template_filling.h"
#include "store/default_message_templates.h"
#include "store/workspace_controller.h"
#include "support/no_notifications.h"

#include "document_fixtures.h"
#include "docx_test_support.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

namespace kalinor::test {
namespace {

class MessageTemplateStoreTest : public StoreTest
{
protected:
    // Reads one template row as name|body|type|created_at|updated_at, joined in SQL, so a whole
    // row compares in one expectation. The id is spliced between quotes as given, so callers pass
    // plain ids such as "tpl-own".
    QString row(const char *id)
    {
        const std::string query = "SELECT name || '|' || body || '|' || type || '|' || created_at "
                                  "|| '|' || updated_at FROM message_templates WHERE id = '"
            + std::string(id) + "';";
        return scalar(query.c_str());
    }

    QString localStamp() const
    {
        // The form the expectations compare created_at and updated_at with: the fixture clock's
        // current time to the millisecond.
        return m_clock->now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    }
};

TEST_F(MessageTemplateStoreTest, SavingInsertsThenUpdatesKeepingCreatedAt)
{
    store().saveMessageTemplate(
        {u("tpl-own"), u("Спасибо"), u("Спасибо, {student_first_name}!"), u("custom")});
    // Taken right after the first save, while the clock has not moved, so it is both the created
    // and the updated stamp of the new row.
    const QString created = localStamp();
    EXPECT_EQ(row("tpl-own"),
              u("Спасибо|Спасибо, {student_first_name}!|custom|") + created + u("|") + created);

    // One hour on: the second save must keep created_at from the insert and take the new time only
    // for updated_at.
    m_clock->set(m_clock->now().addSecs(3600));
    store().saveMessageTemplate({u("tpl-own"), u("Благодарность"), u("До встречи!"), u("custom")});
    EXPECT_EQ(row("tpl-own"),
              u("Благодарность|До встречи!|custom|") + created + u("|") + localStamp());
    EXPECT_EQ(count("SELECT COUNT(*) FROM message_templates WHERE id = 'tpl-own';"), 1);
}

TEST_F(MessageTemplateStoreTest, DeletedDefaultComesBackAtTheNextStart)
{
    store().saveMessageTemplate(
        {u("tpl_reminder"), u("Напоминание"), u("Жду на занятии"), u("lesson_reminder")});
    store().deleteMessageTemplate(u("tpl_debt"));
    // Deleting an id that is not stored must neither throw nor remove a row; the count below would
    // differ otherwise.
    store().deleteMessageTemplate(u("no-such-template"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM message_templates;"), 5);

    // Reopening runs the start-up seeding again. The deleted tpl_debt is back, and its body is
    // expected to equal the third entry of defaultMessageTemplates().
    reopen();
    EXPECT_EQ(count("SELECT COUNT(*) FROM message_templates;"), 6);
    EXPECT_EQ(scalar("SELECT body FROM message_templates WHERE id = 'tpl_debt';"),
              defaultMessageTemplates().at(2).body);
    // An edited default keeps its text.
    EXPECT_EQ(scalar("SELECT body FROM message_templates WHERE id = 'tpl_reminder';"),
              u("Жду на занятии"));
}

TEST_F(MessageTemplateStoreTest, ControllerWritesThenReloadsOnce)
{
    // The controller opens its own connection to the fixture's database file with the same clock,
    // and NoNotifications switches notifications off.
    WorkspaceController controller(LocalTutorDatabase::openAtPath(path(), m_clock),
                                   std::make_shared<NoNotifications>(), m_clock);
    int reloads = 0;
    // Counts workspaceChanged signals. Each save or delete must emit exactly one, and the
    // workspace read afterwards must already show the change.
    QObject::connect(&controller, &WorkspaceController::workspaceChanged, [&] { ++reloads; });

    const MessageTemplate own {u("tpl-own"), u("Своё"), u("Текст"), u("custom")};
    controller.saveMessageTemplate(own);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(controller.workspace()->messageTemplates().contains(own));

    controller.deleteMessageTemplate(u("tpl-own"));
    EXPECT_EQ(reloads, 2);
    EXPECT_FALSE(controller.workspace()->messageTemplates().contains(own));
}

// Looks a default template up by id and throws std::logic_error carrying the id when none matches.
// A mistyped id in a case then stops the test with that id, instead of filling some other
// template.
const MessageTemplate &defaultTemplate(const char *id)
{
    for (const MessageTemplate &candidate : defaultMessageTemplates()) {
        if (candidate.id == QLatin1StringView(id))
            return candidate;
    }
    throw std::logic_error(id);
}

TEST(MessageFilling, DefaultTemplatesReadAsWritten)
{
    Student inDebt = fixtureStudent();
    // The balance of -1200 is what the first debt case prints as "1 200 ₽", with a space between
    // the thousands.
    inDebt.balance = -1200;
    Lesson inPackage = fixtureLesson();
    // A package id turns the report's paid and remaining fields into the package wording seen in
    // the third expected text.
    inPackage.packageId = u("pkg-1");
    const DocumentVariableService variables(fixtureClock());

    struct Case
    {
        const char *templateId;
        DocumentContext context;
        const char *expected;
    };
    // The second debt case adds a lesson and the values 1500, 500 and 0 to the context, and it
    // expects 500 in place of the balance's 1 200. In the report case, an empty homework field
    // leaves "Домашнее задание: ." with nothing before the dot.
    const Case cases[] = {
        {"tpl_debt",
         {inDebt, fixtureProfile()},
         "Здравствуйте! По ученику Смирнова Анна Игоревна осталось оплатить 1 200 "
         "₽."},
        {"tpl_debt",
         {inDebt, fixtureProfile(), fixtureLesson(), std::nullopt, 1500, 500, 0},
         "Здравствуйте! По ученику Смирнова Анна Игоревна осталось оплатить 500 "
         "₽."},
        {"tpl_lesson_report",
         {inDebt, fixtureProfile(), inPackage},
         "Здравствуйте! 21.09.2026 прошло занятие по теме «Квадратные уравнения». Домашнее "
         "задание: . Оплачено: Оплата в абонементе. Осталось: Учитывается в абонементе."},
        {"tpl_reminder",
         {inDebt, fixtureProfile(), fixtureLesson()},
         "Здравствуйте! Напоминаю: занятие по предмету Английский состоится 21.09.2026 в 16:00."},
    };
    for (const Case &c : cases) {
        // The template id is streamed into the failure message so a failing case can be told
        // apart.
        EXPECT_EQ(fillMessageTemplate(defaultTemplate(c.templateId), c.context, variables),
                  u(c.expected))
            << c.templateId;
    }
}

TEST(MessageFilling, UnknownTokensAreReportedAndLeftInPlace)
{
    const DocumentVariableService variables(fixtureClock());
    const DocumentContext context {fixtureStudent(), fixtureProfile()};
    const MessageTemplate cyrillic {u("a"), u("a"), u("Привет, {имя}! {student_first_name}"),
                                    u("custom")};
    const MessageTemplate foreign {u("b"), u("b"), u("Привет, {name}! {student_first_name}"),
                                   u("custom")};

    // A brace pair holding Cyrillic letters is neither reported nor filled, so {имя} stays as
    // written. A Latin name that is no known variable, {name}, is reported and also stays. In both
    // templates {student_first_name} is still replaced by "Анна".
    EXPECT_TRUE(messageTemplateUnknownVariables(cyrillic).isEmpty());
    EXPECT_EQ(fillMessageTemplate(cyrillic, context, variables), u("Привет, {имя}! Анна"));
    EXPECT_EQ(messageTemplateUnknownVariables(foreign), QStringList {u("{name}")});
    EXPECT_EQ(fillMessageTemplate(foreign, context, variables), u("Привет, {name}! Анна"));
}

TEST(MessageLessonSuggestion, PrefersTheNextLessonThenTheLatest)
{
    const QDateTime now = fixtureNow();
    // Builds a lesson with only the fields the suggestion reads: id, student and start time.
    const auto lesson = [](const char *id, const char *studentId, const QDateTime &startsAt) {
        Lesson l;
        l.id = u(id);
        l.studentId = u(studentId);
        l.startsAt = startsAt;
        return l;
    };
    const Student anna = fixtureStudent();

    struct Case
    {
        const char *name;
        QList<Lesson> lessons;
        std::optional<QString> expected;
    };
    // The expected ids rest on the fixture student having id "st-1", since lessons of "st-2" must
    // be ignored. In the second case the list order is later, past, next, yet "next" (two days
    // ahead) beats "later" (seven days ahead): the earliest upcoming lesson wins, not the first
    // listed. A start equal to now counts as upcoming. With every lesson past, the lesson two days
    // ago beats the one thirty days ago.
    const Case cases[] = {
        {"no lessons", {lesson("other", "st-2", now.addDays(1))}, std::nullopt},
        {"the first that has not started",
         {lesson("later", "st-1", now.addDays(7)), lesson("past", "st-1", now.addDays(-1)),
          lesson("next", "st-1", now.addDays(2)), lesson("other", "st-2", now.addSecs(60))},
         u("next")},
        {"a lesson starting right now counts",
         {lesson("now", "st-1", now), lesson("later", "st-1", now.addDays(1))},
         u("now")},
        {"all past: the latest",
         {lesson("old", "st-1", now.addDays(-30)), lesson("recent", "st-1", now.addDays(-2))},
         u("recent")},
    };
    for (const Case &c : cases) {
        // Each case gets its own workspace holding just its lessons.
        TutorWorkspace::Data data;
        data.lessons = c.lessons;
        const std::optional<Lesson> suggested =
            suggestMessageLesson(TutorWorkspace(data), anna, now);
        EXPECT_EQ(suggested ? std::optional<QString>(suggested->id) : std::nullopt, c.expected)
            << c.name;
    }
}

} // namespace
} // namespace kalinor::test
