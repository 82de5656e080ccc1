/*
 * Checks how the store's loadWorkspace turns stored rows into a workspace. Rows are written
 * straight into the tables through raw() with bound statements or exec, without going through the
 * controller. Each test then loads and inspects the records: balances computed from lessons and
 * payments, the order of every list, how deleted and archived rows are treated, per-field
 * fallbacks for tax settings, column-to-field mapping, and the FormatError raised for an
 * unreadable value. The helper methods insert rows with only the columns the tests need and
 * placeholder 'c' and 'u' timestamps.
 */
#include "support/store_fixture.h"

#include <QStringList>

namespace kalinor::test {
namespace {

class WorkspaceLoadingTest : public StoreTest
{
protected:
    // Calls store() before any test body runs, so the raw inserts below write into the store's
    // database.
    void SetUp() override { store(); }

    // archived feeds is_archived as 0 or 1. The status text is stored as given, so tests can also
    // write values the loader must reject.
    void student(const char *id, const char *name, const char *status = "active", int archived = 0)
    {
        SQLite::Statement insert(raw(),
                                 "INSERT INTO students (id, name, status, is_archived, "
                                 "created_at, updated_at) VALUES (?, ?, ?, ?, 'c', 'u');");
        insert.bind(1, id);
        insert.bind(2, name);
        insert.bind(3, status);
        insert.bind(4, archived);
        insert.exec();
    }

    // The parameter order differs from the bind order: paymentStatus goes to the sixth placeholder
    // and deleted to the seventh. The duration is always 60.
    void lesson(const char *id, const char *studentId, const char *startsAt, const char *status,
                int price, int deleted = 0, const char *paymentStatus = "unpaid")
    {
        SQLite::Statement insert(
            raw(),
            "INSERT INTO lessons (id, student_id, starts_at, duration_minutes, "
            "status, price, payment_status, is_deleted, created_at, "
            "updated_at) VALUES (?, ?, ?, 60, ?, ?, ?, ?, 'c', 'u');");
        insert.bind(1, id);
        insert.bind(2, studentId);
        insert.bind(3, startsAt);
        insert.bind(4, status);
        insert.bind(5, price);
        insert.bind(6, paymentStatus);
        insert.bind(7, deleted);
        insert.exec();
    }

    // The provider is always 'manual' here, and the status defaults to 'paid' so the payment
    // counts toward the balance.
    void payment(const char *id, const char *studentId, int amount, const char *paidAt,
                 const char *purpose = "prepayment", const char *status = "paid", int deleted = 0)
    {
        SQLite::Statement insert(raw(),
                                 "INSERT INTO payments (id, student_id, amount, paid_at, purpose, "
                                 "status, provider, is_deleted, created_at, updated_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 'manual', ?, 'c', 'u');");
        insert.bind(1, id);
        insert.bind(2, studentId);
        insert.bind(3, amount);
        insert.bind(4, paidAt);
        insert.bind(5, purpose);
        insert.bind(6, status);
        insert.bind(7, deleted);
        insert.exec();
    }

    // Returns ids in list order, so a whole order is checked with one comparison.
    template<typename List> static QStringList ids(const List &items)
    {
        QStringList result;
        for (const auto &item : items)
            result.append(item.id);
        return result;
    }
};

// Converts UTF-8 literals so they compare equal to ids loaded from the database.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

// Balance is paid minus charged. For a, two completed lessons of 1800 are charged, 3600, while the
// planned and the deleted lesson are not. Only the paid 1800 counts, not the refunded 5000, so
// 1800 minus 3600 gives -1800.
TEST_F(WorkspaceLoadingTest, BalancesArePaidMinusCharged)
{
    student("a", "A");
    lesson("a1", "a", "2026-01-10T10:00:00.000Z", "completed", 1800);
    lesson("a2", "a", "2026-01-17T10:00:00.000Z", "completed", 1800);
    lesson("a3", "a", "2026-01-24T10:00:00.000Z", "planned", 1800);
    lesson("a4", "a", "2026-01-03T10:00:00.000Z", "completed", 1800, /*deleted*/ 1);
    payment("pa", "a", 1800, "2026-01-10T12:00:00.000Z", "lesson");
    payment("pr", "a", 5000, "2026-01-10T12:00:00.000Z", "lesson", "refunded");

    student("b", "B");
    exec("INSERT INTO lesson_packages (id, student_id, title, total_lessons, used_lessons, price, "
         "paid_at, valid_until, status, created_at, updated_at) VALUES ('k', 'b', 'Абонемент', 4, "
         "2, 8800, '2026-01-01T09:00:00.000Z', '2026-03-01T00:00:00.000', 'active', 'c', 'u');");
    // For b, the 8800 package payment is paid and the two completed in-package lessons charge 2200
    // each, 4400, leaving 4400.
    payment("pb", "b", 8800, "2026-01-01T09:00:00.000Z", "package");
    exec("UPDATE payments SET package_id = 'k' WHERE id = 'pb';");
    lesson("b1", "b", "2026-01-11T10:00:00.000Z", "completed", 2200, 0, "inPackage");
    lesson("b2", "b", "2026-01-18T10:00:00.000Z", "completed", 2200, 0, "inPackage");

    student("c", "C");
    // c has no lessons or payments, so it loads as 0 despite the stored 777.
    exec("UPDATE students SET balance = 777;"); // the stored column is never read

    auto workspace = store().loadWorkspace();
    EXPECT_EQ(workspace.studentById(QStringLiteral("a")).balance, -1800);
    EXPECT_EQ(workspace.studentById(QStringLiteral("b")).balance, 4400);
    EXPECT_EQ(workspace.studentById(QStringLiteral("c")).balance, 0);

    // Deleting the paid payment leaves a at 0 minus 3600, which is -3600.
    exec("UPDATE payments SET is_deleted = 1 WHERE id = 'pa';");
    workspace = store().loadWorkspace();
    EXPECT_EQ(workspace.studentById(QStringLiteral("a")).balance, -3600);
}

TEST_F(WorkspaceLoadingTest, ListsKeepTheLoadOrders)
{
    // Rows are inserted out of their expected order, so each check below proves a sort rather than
    // insertion order.
    for (auto [id, name] :
         {std::pair {"s1", "анна"}, {"s2", "Борис"}, {"s3", "alice"}, {"s4", "Bob"}})
        student(id, name);
    lesson("l2", "s1", "2026-02-01T10:00:00.000Z", "planned", 0);
    lesson("l1", "s1", "2026-01-01T10:00:00.000Z", "planned", 0);
    lesson("l3", "s1", "2026-03-01T10:00:00.000Z", "planned", 0);
    payment("p1", "s1", 100, "2026-01-01T10:00:00.000Z");
    payment("p3", "s1", 100, "2026-03-01T10:00:00.000Z");
    payment("p2", "s1", 100, "2026-02-01T10:00:00.000Z");
    exec(R"(
INSERT INTO homeworks (id, student_id, text, due_date, status, created_at, updated_at) VALUES
  ('h2', 's1', 'b', '2026-02-01T00:00:00.000', 'assigned', 'c', 'u'),
  ('h1', 's1', 'a', '2026-01-01T00:00:00.000', 'done', 'c', 'u');
INSERT INTO expenses (id, amount, spent_at, category, created_at, updated_at) VALUES
  ('e1', 10, '2026-01-01T10:00:00.000Z', 'x', 'c', 'u'),
  ('e2', 10, '2026-02-01T10:00:00.000Z', 'x', 'c', 'u');
INSERT INTO lesson_packages (id, student_id, title, total_lessons, paid_at, valid_until, status,
  created_at, updated_at) VALUES
  ('k1', 's1', 't', 4, '2026-01-01T10:00:00.000Z', '2026-06-01T00:00:00.000', 'active', 'c', 'u'),
  ('k2', 's1', 't', 4, '2026-02-01T10:00:00.000Z', '2026-06-01T00:00:00.000', 'expired', 'c', 'u');
INSERT INTO reminders (id, title, due_label, is_done, created_at) VALUES
  ('r-old-open', 't', '', 0, '2026-01-01T10:00:00.000Z'),
  ('r-new-done', 't', '', 1, '2026-03-01T10:00:00.000Z'),
  ('r-new-open', 't', '', 0, '2026-02-01T10:00:00.000Z'),
  ('r-old-done', 't', '', 1, '2026-01-15T10:00:00.000Z');
INSERT INTO services (id, name, normalized_name, default_duration_minutes, pricing_mode,
  created_at, updated_at) VALUES
  ('sv1', 'физика', 'физика', 60, 'fixed', 'c', 'u'),
  ('sv2', 'Algebra', 'algebra', 60, 'fixed', 'c', 'u'),
  ('sv3', 'biology', 'biology', 60, 'fixed', 'c', 'u');
INSERT INTO student_services (id, student_id, service_id, created_at, updated_at) VALUES
  ('ss1', 's2', 'sv1', 'c', 'u'), ('ss2', 's1', 'sv3', 'c', 'u'), ('ss3', 's1', 'sv1', 'c', 'u');
INSERT INTO lesson_series (id, student_id, service_id, starts_on, ends_on, duration_minutes,
  topic, pricing_mode, created_at, updated_at) VALUES
  ('ser-b', 's1', 'sv1', '2026-01-05T00:00:00.000', '2026-05-31T00:00:00.000', 60, '', 'fixed', 'c', 'u'),
  ('ser-a', 's1', 'sv1', '2026-01-05T00:00:00.000', '2026-05-31T00:00:00.000', 60, '', 'fixed', 'c', 'u'),
  ('ser-0', 's1', 'sv1', '2025-09-01T00:00:00.000', '2026-05-31T00:00:00.000', 60, '', 'fixed', 'c', 'u');
INSERT INTO lesson_series_slots (id, series_id, weekday, minute_of_day) VALUES
  ('x1', 'ser-b', 3, 600), ('x2', 'ser-a', 5, 540), ('x3', 'ser-a', 1, 900), ('x4', 'ser-a', 1, 600);
)");

    const auto workspace = store().loadWorkspace();
    EXPECT_EQ(ids(workspace.students()), list({"s3", "s4", "s2", "s1"})); // alice Bob Борис анна
    // Lessons come earliest first, while payments and expenses come newest first.
    EXPECT_EQ(ids(workspace.lessons()), list({"l1", "l2", "l3"}));
    EXPECT_EQ(ids(workspace.payments()), list({"p3", "p2", "p1"}));
    EXPECT_EQ(ids(workspace.homeworks()), list({"h1", "h2"}));
    EXPECT_EQ(ids(workspace.expenses()), list({"e2", "e1"}));
    EXPECT_EQ(ids(workspace.lessonPackages()), list({"k2", "k1"}));
    // Open reminders come before done ones, and within each group the newest comes first.
    EXPECT_EQ(ids(workspace.reminders()),
              list({"r-new-open", "r-old-open", "r-new-done", "r-old-done"}));
    // Services follow normalized_name, with the Latin names ahead of the Cyrillic one.
    EXPECT_EQ(ids(workspace.services()), list({"sv2", "sv3", "sv1"}));
    EXPECT_EQ(ids(workspace.studentServices()), list({"ss3", "ss2", "ss1"}));
    // Series go by starts_on, and those with equal starts_on go by id: ser-a before ser-b.
    EXPECT_EQ(ids(workspace.lessonSeries()), list({"ser-0", "ser-a", "ser-b"}));
    // Slots go by series, then weekday, then minute: x4 (ser-a, 1, 600) comes before x3 (ser-a, 1,
    // 900).
    EXPECT_EQ(ids(workspace.lessonSeriesSlots()), list({"x4", "x3", "x2", "x1"}));
    // Message templates by name in binary order.
    QStringList names;
    // This test inserts none of the six templates; only their order by name and their count are
    // checked.
    for (const auto &tpl : workspace.messageTemplates())
        names.append(tpl.name);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.size(), 6);
}

// Rows with is_deleted set are left out of lessons, payments, homeworks, expenses and reminders.
// Archived students, services and series are still loaded and carry their flag.
TEST_F(WorkspaceLoadingTest, ArchivedRowsAreLeftOutOrFlagged)
{
    student("s1", "A");
    student("s2", "B", "archived", 1);
    lesson("l-live", "s1", "2026-01-01T10:00:00.000Z", "planned", 0);
    lesson("l-gone", "s1", "2026-01-02T10:00:00.000Z", "planned", 0, 1);
    payment("p-live", "s1", 100, "2026-01-01T10:00:00.000Z");
    payment("p-gone", "s1", 100, "2026-01-01T10:00:00.000Z", "prepayment", "paid", 1);
    exec(R"(
INSERT INTO homeworks (id, student_id, text, due_date, status, is_deleted, created_at, updated_at)
  VALUES ('h-live', 's1', 't', '2026-01-01T00:00:00.000', 'assigned', 0, 'c', 'u'),
         ('h-gone', 's1', 't', '2026-01-01T00:00:00.000', 'assigned', 1, 'c', 'u');
INSERT INTO expenses (id, amount, spent_at, category, is_deleted, created_at, updated_at)
  VALUES ('e-live', 10, '2026-01-01T10:00:00.000Z', 'x', 0, 'c', 'u'),
         ('e-gone', 10, '2026-01-01T10:00:00.000Z', 'x', 1, 'c', 'u');
INSERT INTO reminders (id, title, due_label, is_deleted, created_at)
  VALUES ('r-live', 't', '', 0, 'c'), ('r-gone', 't', '', 1, 'c');
INSERT INTO services (id, name, normalized_name, default_duration_minutes, pricing_mode,
  is_archived, created_at, updated_at) VALUES ('sv-old', 'Old', 'old', 60, 'fixed', 1, 'c', 'u');
INSERT INTO lesson_series (id, student_id, service_id, starts_on, ends_on, duration_minutes,
  topic, pricing_mode, is_archived, created_at, updated_at) VALUES
  ('ser-old', 's1', 'sv-old', '2026-01-05T00:00:00.000', '2026-05-31T00:00:00.000', 60, '',
   'fixed', 1, 'c', 'u');
)");
    const auto workspace = store().loadWorkspace();
    EXPECT_EQ(ids(workspace.lessons()), list({"l-live"}));
    EXPECT_EQ(ids(workspace.payments()), list({"p-live"}));
    EXPECT_EQ(ids(workspace.homeworks()), list({"h-live"}));
    EXPECT_EQ(ids(workspace.expenses()), list({"e-live"}));
    EXPECT_EQ(ids(workspace.reminders()), list({"r-live"}));
    EXPECT_TRUE(workspace.studentById(QStringLiteral("s2")).archivedFlag);
    ASSERT_EQ(workspace.services().size(), 1);
    EXPECT_TRUE(workspace.services()[0].isArchived);
    ASSERT_EQ(workspace.lessonSeries().size(), 1);
    EXPECT_TRUE(workspace.lessonSeries()[0].isArchived);
}

// Each tax setting is read on its own: a missing or unreadable value falls back to its default
// without affecting the others.
TEST_F(WorkspaceLoadingTest, TaxSettingsFallBackFieldByField)
{
    const TaxSettings defaults {TaxRegime::npd, 2400000, 400, 600};
    // No rows give all defaults, and four valid rows are taken as they are. An unknown regime
    // 'flat' and a non-integer limit '2400000.5' both fall back. 'много' and an empty rate fall
    // back while 'none' is kept. Regime names are case-sensitive, so 'Custom' falls back, while a
    // negative rate such as -100 is accepted.
    struct Case
    {
        const char *rows;
        TaxSettings expected;
    } cases[] = {
        {"", defaults},
        {"('tax_regime', 'usnIncome'), ('tax_annual_income_limit', '5000000'), "
         "('tax_individual_rate_bp', '600'), ('tax_legal_entity_rate_bp', '700')",
         {TaxRegime::usnIncome, 5000000, 600, 700}},
        {"('tax_regime', 'flat'), ('tax_annual_income_limit', '2400000.5')",
         {TaxRegime::npd, 2400000, 400, 600}},
        {"('tax_regime', 'none'), ('tax_annual_income_limit', 'много'), "
         "('tax_individual_rate_bp', '')",
         {TaxRegime::none, 2400000, 400, 600}},
        {"('tax_regime', 'Custom'), ('tax_legal_entity_rate_bp', '-100')",
         {TaxRegime::npd, 2400000, 400, -100}},
    };
    for (const auto &c : cases) {
        // Clearing first keeps one case's rows from leaking into the next.
        exec("DELETE FROM app_settings;");
        // An empty rows string means no insert, which tests the defaults alone.
        if (*c.rows)
            exec((std::string("INSERT INTO app_settings (key, value, updated_at) SELECT column1, "
                              "column2, 'u' FROM (VALUES ")
                  + c.rows + ");")
                     .c_str());
        // The rows text is streamed into the failure message to identify the case.
        EXPECT_EQ(store().loadWorkspace().taxSettings(), c.expected) << c.rows;
    }
}

// Inserts one row per table with most columns filled, checking the column-to-field mapping and the
// cases where a column is ignored or replaced.
TEST_F(WorkspaceLoadingTest, RowsMapToRecords)
{
    exec(R"(
INSERT INTO students (id, name, contact, subject, default_price, status, note, last_name,
  first_name, middle_name, contact_person_name, contact_person_last_name,
  contact_person_first_name, contact_person_middle_name, contact_person_role,
  contact_person_phone, contract_party, is_archived, archived_at, created_at, updated_at) VALUES
  ('s1', 'Смирнова Анна', '+7 900 000-00-00', 'Математика', 1500, 'paused', 'заметка',
   'Смирнова', 'Анна', '', 'Ольга', 'Смирнова', 'Ольга', 'Ивановна', 'мама', '+7 911',
   'contactPerson', 0, '2026-01-02T03:04:05.678Z', 'c', 'u'),
  ('s2', 'Б', '', '', 0, 'active', '', '', '', '', '', '', '', '', '', '', 'student', 1,
   'вчера', 'c', 'u');
INSERT INTO services (id, name, normalized_name, default_duration_minutes, pricing_mode,
  hourly_rate, fixed_price, created_at, updated_at) VALUES
  ('sv-h', 'Академический час', 'академический час', 45, 'hourly', 1800, 999, 'c', 'u'),
  ('sv-f', 'Урок', 'урок', 60, 'fixed', 999, 2500, 'c', 'u');
INSERT INTO student_services (id, student_id, service_id, pricing_mode, hourly_rate, fixed_price,
  discount_type, discount_value, created_at, updated_at) VALUES
  ('ss-none', 's1', 'sv-f', NULL, NULL, 3000, NULL, 50, 'c', 'u'),
  ('ss-hourly', 's2', 'sv-h', 'hourly', NULL, 3000, 'percent', 15, 'c', 'u'),
  ('ss-fixed', 's2', 'sv-f', 'fixed', 1, NULL, 'fixed', 200, 'c', 'u');
INSERT INTO lessons (id, student_id, starts_at, duration_minutes, topic, status, price,
  payment_status, package_id, service_id, series_id, series_slot_id, base_price, discount_type,
  discount_value, created_at, updated_at) VALUES
  ('l1', 's1', '2026-06-30T21:30:00.000Z', 90, 'Дроби', 'moved', 2400, 'prepaid', NULL, 'sv-f',
   NULL, NULL, 3000, 'percent', 20, 'c', 'u');
INSERT INTO payments (id, student_id, amount, paid_at, purpose, status, provider,
  provider_payment_id, lesson_id, payer_type, created_at, updated_at) VALUES
  ('p1', 's1', 2400, '2026-06-30T22:00:00.000Z', 'lesson', 'pending', 'robokassa', 'rk-1', 'l1',
   'legalEntity', 'c', 'u');
INSERT INTO lesson_packages (id, student_id, title, total_lessons, used_lessons, price, paid_at,
  valid_until, status, created_at, updated_at) VALUES
  ('k1', 's1', 'Абонемент 4 занятия', 4, 5, 8000, '2026-06-01T10:00:00.000Z',
   '2026-07-31T00:00:00.000', 'finished', 'c', 'u');
INSERT INTO lesson_series (id, student_id, service_id, starts_on, ends_on, duration_minutes,
  topic, pricing_mode, hourly_rate, fixed_price, discount_type, discount_value, created_at,
  updated_at) VALUES ('ser', 's1', 'sv-h', '2026-09-01T00:00:00.000', '2027-05-31T00:00:00.000',
  60, 'Алгебра', 'hourly', 2000, 0, 'fixed', 100, 'c', 'u');
INSERT INTO lesson_series_slots (id, series_id, weekday, minute_of_day) VALUES
  ('slot', 'ser', 7, 1439);
INSERT INTO homeworks (id, student_id, text, due_date, status, created_at, updated_at) VALUES
  ('h1', 's1', 'Упр. 3', '2026-07-02T00:00:00.000', 'skipped', 'c', 'u');
INSERT INTO reminders (id, title, due_label, is_done, created_at) VALUES
  ('r1', 'Купить тетради', 'завтра', 1, 'c');
INSERT INTO expenses (id, amount, spent_at, category, comment, created_at, updated_at) VALUES
  ('e1', 350, '2026-06-15T08:00:00.000Z', 'Канцтовары', 'тетради', 'c', 'u');
)");
    const auto w = store().loadWorkspace();

    const Student &s1 = w.studentById(QStringLiteral("s1"));
    EXPECT_EQ(s1.contact, utf8("+7 900 000-00-00"));
    EXPECT_EQ(s1.defaultPrice, 1500);
    EXPECT_EQ(s1.status, StudentStatus::paused);
    EXPECT_EQ(s1.note, utf8("заметка"));
    EXPECT_EQ(s1.fullName(), utf8("Смирнова Анна"));
    EXPECT_EQ(s1.guardianFullName(), utf8("Смирнова Ольга Ивановна"));
    EXPECT_EQ(s1.contactPersonRole, utf8("мама"));
    EXPECT_EQ(s1.contactPersonPhone, utf8("+7 911"));
    EXPECT_EQ(s1.contractParty, ContractParty::contactPerson);
    ASSERT_TRUE(s1.archivedAt.has_value());
    EXPECT_EQ(s1.archivedAt->timeSpec(), Qt::UTC);
    // archived_at text with a Z suffix loads as UTC with its milliseconds kept.
    EXPECT_EQ(*s1.archivedAt, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
    const Student &s2 = w.studentById(QStringLiteral("s2"));
    EXPECT_TRUE(s2.archivedFlag);
    EXPECT_FALSE(s2.archivedAt.has_value()); // unreadable text is dropped, not an error

    const auto &services = w.services();
    ASSERT_EQ(services.size(), 2);
    EXPECT_EQ(services[0].id, QStringLiteral("sv-h"));
    // The price rule takes hourly_rate for an hourly service and fixed_price for a fixed one; the
    // 999 in the other column is ignored.
    EXPECT_EQ(services[0].priceRule, (LessonPriceRule {LessonPricingMode::hourly, 1800}));
    EXPECT_EQ(services[0].defaultDurationMinutes, 45);
    EXPECT_EQ(services[1].priceRule, (LessonPriceRule {LessonPricingMode::fixed, 2500}));

    std::map<QString, StudentService> terms;
    for (const auto &t : w.studentServices())
        terms[t.id] = t;
    // ss-none has no pricing_mode, so it has no rule at all. It also has no discount_type, so its
    // discount value 50 is dropped.
    EXPECT_EQ(terms[QStringLiteral("ss-none")].priceRule, std::nullopt);
    EXPECT_EQ(terms[QStringLiteral("ss-none")].discount, std::nullopt);
    // A mode whose own amount column is NULL yields an amount of 0: ss-hourly's fixed_price 3000
    // is not used for the hourly rule.
    EXPECT_EQ(terms[QStringLiteral("ss-hourly")].priceRule,
              (LessonPriceRule {LessonPricingMode::hourly, 0}));
    EXPECT_EQ(terms[QStringLiteral("ss-hourly")].discount,
              (LessonDiscount {LessonDiscountType::percent, 15}));
    EXPECT_EQ(terms[QStringLiteral("ss-fixed")].priceRule,
              (LessonPriceRule {LessonPricingMode::fixed, 0}));
    EXPECT_EQ(terms[QStringLiteral("ss-fixed")].discount,
              (LessonDiscount {LessonDiscountType::fixed, 200}));

    ASSERT_EQ(w.lessons().size(), 1);
    const Lesson &l = w.lessons()[0];
    // The UTC text is converted to local time; the equality still holds because QDateTime compares
    // the moments in time.
    EXPECT_EQ(l.startsAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(l.startsAt, QDateTime(QDate(2026, 6, 30), QTime(21, 30), Qt::UTC));
    EXPECT_EQ(l.durationMinutes, 90);
    EXPECT_EQ(l.topic, utf8("Дроби"));
    EXPECT_EQ(l.status, LessonStatus::moved);
    EXPECT_EQ(l.price, 2400);
    EXPECT_EQ(l.basePrice, 3000);
    EXPECT_EQ(l.paymentStatus, PaymentStatus::prepaid);
    EXPECT_EQ(l.packageId, std::nullopt);
    EXPECT_EQ(l.serviceId, QStringLiteral("sv-f"));
    EXPECT_EQ(l.seriesId, std::nullopt);
    EXPECT_EQ(l.discount, (LessonDiscount {LessonDiscountType::percent, 20}));

    ASSERT_EQ(w.payments().size(), 1);
    const Payment &p = w.payments()[0];
    EXPECT_EQ(p.purpose, PaymentPurpose::lesson);
    EXPECT_EQ(p.payerType, PaymentPayerType::legalEntity);
    EXPECT_EQ(p.status, PaymentState::pending);
    EXPECT_EQ(p.provider, PaymentProvider::robokassa);
    EXPECT_EQ(p.providerPaymentId, QStringLiteral("rk-1"));
    EXPECT_EQ(p.lessonId, QStringLiteral("l1"));
    EXPECT_EQ(p.packageId, std::nullopt);
    EXPECT_EQ(w.lessonPaidAmount(QStringLiteral("l1")), 0); // pending is not paid

    const LessonPackage &k = w.lessonPackages()[0];
    EXPECT_EQ(k.title, utf8("Абонемент 4 занятия"));
    // used_lessons 5 exceeds total 4, yet the remainder loads as 0, not -1.
    EXPECT_EQ(k.remainingLessons(), 0);
    EXPECT_EQ(k.validUntil, QDate(2026, 7, 31));
    EXPECT_EQ(k.status, LessonPackageStatus::finished);

    const LessonSeries &ser = w.lessonSeries()[0];
    // Date columns stored with a midnight time part load as plain dates.
    EXPECT_EQ(ser.startsOn, QDate(2026, 9, 1));
    EXPECT_EQ(ser.endsOn, QDate(2027, 5, 31));
    EXPECT_EQ(ser.priceRule, (LessonPriceRule {LessonPricingMode::hourly, 2000}));
    EXPECT_EQ(ser.discount, (LessonDiscount {LessonDiscountType::fixed, 100}));
    EXPECT_EQ(ser.topic, utf8("Алгебра"));
    // Weekday 7 and minute 1439, 23:59, are loaded unchanged.
    EXPECT_EQ(w.lessonSeriesSlots()[0].weekday, 7);
    EXPECT_EQ(w.lessonSeriesSlots()[0].minuteOfDay, 1439);

    EXPECT_EQ(w.homeworks()[0].dueDate, QDate(2026, 7, 2));
    EXPECT_EQ(w.homeworks()[0].status, HomeworkStatus::skipped);
    EXPECT_TRUE(w.reminders()[0].isDone);
    EXPECT_EQ(w.reminders()[0].dueLabel, utf8("завтра"));
    EXPECT_EQ(w.expenses()[0].amount, 350);
    EXPECT_EQ(w.expenses()[0].category, utf8("Канцтовары"));
    EXPECT_EQ(w.expenses()[0].comment, utf8("тетради"));
}

// Each case writes one value the loader cannot read and expects a FormatError naming that value
// and its table.column. It then repairs the row so the next case starts from a loadable store.
TEST_F(WorkspaceLoadingTest, UnreadableStoredValuesFailTheWholeLoad)
{
    student("s1", "A");
    struct Case
    {
        const char *damage;
        const char *repair;
        const char *message;
    } cases[] = {
        {"UPDATE students SET status = 'frozen';", "UPDATE students SET status = 'active';",
         "Неизвестное значение «frozen» в столбце students.status"},
        {"INSERT INTO lessons (id, student_id, starts_at, duration_minutes, status, "
         "payment_status, created_at, updated_at) VALUES ('l', 's1', '31.12.2026', 60, "
         "'planned', 'unpaid', 'c', 'u');",
         "DELETE FROM lessons;", "Неверная дата «31.12.2026» в столбце lessons.starts_at"},
        {"INSERT INTO services (id, name, normalized_name, default_duration_minutes, "
         "pricing_mode, created_at, updated_at) VALUES ('sv', 'X', 'x', 60, 'monthly', 'c', 'u');",
         "DELETE FROM services;", "Неизвестное значение «monthly» в столбце services.pricing_mode"},
    };
    for (const auto &c : cases) {
        exec(c.damage);
        try {
            store().loadWorkspace();
            // Reached only when loadWorkspace returned without throwing.
            ADD_FAILURE() << "no error for " << c.damage;
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message(), utf8(c.message));
        }
        exec(c.repair);
        // Confirms the repair restored a loadable state before the next case runs.
        EXPECT_NO_THROW(store().loadWorkspace());
    }
}

} // namespace
} // namespace kalinor::test
