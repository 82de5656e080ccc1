/*
 * Checks the key–value settings table and the seeded message templates through the store, then
 * reads the rows back over the fixture's second, raw SQLite connection. The fixed clock supplies
 * every timestamp, so exact `created_at` and `updated_at` text can be compared. The template test
 * relies on `store()` opening the database first, because opening is what seeds the six default
 * templates. It then edits rows behind the store's back and calls `reopen()` to show that seeding
 * only refills missing ids.
 */
#include "store/default_message_templates.h"
#include "support/store_fixture.h"

namespace kalinor::test {
namespace {

class SettingsTest : public StoreTest
{
};

TEST_F(SettingsTest, SaveTwiceKeepsOneRowWithTheSecondValue)
{
    store().saveSetting(QStringLiteral("theme_mode"), QStringLiteral("light"));
    // The clock moves forward between the two saves, so a matching `updated_at` proves the second
    // save rewrote the row. The 5 ms checks that milliseconds are written as three digits before
    // the trailing Z.
    m_clock->set(QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0, 5), Qt::UTC));
    store().saveSetting(QStringLiteral("theme_mode"), QStringLiteral("dark"));

    EXPECT_EQ(count("SELECT COUNT(*) FROM app_settings WHERE key = 'theme_mode';"), 1);
    EXPECT_EQ(store().getSetting(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    EXPECT_EQ(scalar("SELECT updated_at FROM app_settings WHERE key = 'theme_mode';"),
              QStringLiteral("2026-12-16T10:00:00.005Z"));
}

TEST_F(SettingsTest, UnknownAndDeletedKeysAreAbsent)
{
    // A key that was never saved comes back as an empty optional, not as an empty string.
    EXPECT_EQ(store().getSetting(QStringLiteral("missing")), std::nullopt);
    store().saveSetting(QStringLiteral("tutor_full_name"), utf8("Иванова Мария"));
    EXPECT_EQ(store().getSetting(QStringLiteral("tutor_full_name")), utf8("Иванова Мария"));
    store().deleteSetting(QStringLiteral("tutor_full_name"));
    EXPECT_EQ(store().getSetting(QStringLiteral("tutor_full_name")), std::nullopt);
    // Deleting a key that is already gone is a no-op rather than an error.
    EXPECT_NO_THROW(store().deleteSetting(QStringLiteral("tutor_full_name")));
}

TEST_F(SettingsTest, TaxSettingsAreWrittenWithLocalTimeAndReadBack)
{
    // The four tax fields each become their own `tax_` row, and the `group_concat` below lists
    // them in key order.
    const TaxSettings settings {TaxRegime::usnIncome, 5000000, 600, 600};
    store().updateTaxSettings(settings);

    EXPECT_EQ(store().loadWorkspace().taxSettings(), settings);
    EXPECT_EQ(scalar("SELECT group_concat(key || '=' || value, ' ') FROM "
                     "(SELECT * FROM app_settings WHERE key LIKE 'tax_%' ORDER BY key);"),
              QStringLiteral("tax_annual_income_limit=5000000 tax_individual_rate_bp=600 "
                             "tax_legal_entity_rate_bp=600 tax_regime=usnIncome"));
    // These rows are expected to carry the clock's time formatted without a zone suffix, unlike
    // `saveSetting`, which appends Z.
    const QString localNow = m_clock->now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_settings WHERE key LIKE 'tax_%';"), 4);
    EXPECT_EQ(scalar("SELECT DISTINCT updated_at FROM app_settings WHERE key LIKE 'tax_%';"),
              localNow);
}

TEST_F(SettingsTest, DefaultMessageTemplatesAreSeededOnceAndComeBackWhenDeleted)
{
    // Opening the store is what writes the default templates, so it must happen before the raw
    // query below.
    store();
    const auto &defaults = defaultMessageTemplates();
    ASSERT_EQ(defaults.size(), 6);
    SQLite::Statement rows(raw(),
                           "SELECT id, name, type, body, created_at, updated_at "
                           "FROM message_templates ORDER BY rowid;");
    // Rows come back in `rowid` order, which must match the order of `defaultMessageTemplates()`.
    // This shows they are inserted one by one in list order, all stamped with the clock's start
    // time.
    for (const MessageTemplate &expected : defaults) {
        ASSERT_TRUE(rows.executeStep());
        EXPECT_EQ(QString::fromUtf8(rows.getColumn(0).getText()), expected.id);
        EXPECT_EQ(QString::fromUtf8(rows.getColumn(1).getText()), expected.name);
        EXPECT_EQ(QString::fromUtf8(rows.getColumn(2).getText()), expected.type);
        EXPECT_EQ(QString::fromUtf8(rows.getColumn(3).getText()), expected.body);
        EXPECT_EQ(QString::fromUtf8(rows.getColumn(4).getText()),
                  QStringLiteral("2026-12-16T09:30:00.125Z"));
        EXPECT_EQ(QString::fromUtf8(rows.getColumn(5).getText()),
                  QStringLiteral("2026-12-16T09:30:00.125Z"));
    }
    // No row beyond the six defaults may exist on a fresh database.
    EXPECT_FALSE(rows.executeStep());
    rows.reset();

    EXPECT_EQ(defaults[0].id, QStringLiteral("tpl_reminder"));
    EXPECT_EQ(defaults[0].body,
              utf8("Здравствуйте! Напоминаю: занятие по предмету {student_subject} состоится "
                   "{lesson_date} в {lesson_time}."));
    EXPECT_EQ(defaults[5].id, QStringLiteral("tpl_lesson_report"));
    EXPECT_EQ(defaults[5].body,
              utf8("Здравствуйте! {lesson_date} прошло занятие по теме «{lesson_topic}». "
                   "Домашнее задание: {homework}. Оплачено: {payment_amount}. Осталось: "
                   "{remaining_amount}."));

    // After these edits the table holds five defaults, one of them changed, plus one custom row.
    // Reopening must restore only the deleted default, giving 5 + 1 + 1 = 7 rows, and must leave
    // the edited body alone.
    exec("DELETE FROM message_templates WHERE id = 'tpl_debt';");
    exec("UPDATE message_templates SET body = 'Свой текст' WHERE id = 'tpl_homework';");
    exec("INSERT INTO message_templates VALUES ('custom-1', 'Мой', 'Текст', 'custom', 'c', 'u');");
    reopen();
    EXPECT_EQ(count("SELECT COUNT(*) FROM message_templates;"), 7);
    EXPECT_EQ(scalar("SELECT body FROM message_templates WHERE id = 'tpl_debt';"),
              utf8("Здравствуйте! По ученику {student_full_name} осталось оплатить "
                   "{debt_amount}."));
    EXPECT_EQ(scalar("SELECT body FROM message_templates WHERE id = 'tpl_homework';"),
              utf8("Свой текст"));
}

} // namespace
} // namespace kalinor::test
