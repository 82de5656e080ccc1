/*
 * Writes a large practice into a new SQLite file and reports the counts a loaded workspace should
 * then show. writeHeavyPractice first opens and closes the path through LocalTutorDatabase, then
 * takes the plan for a fixed seed and inserts its rows with SQLiteCpp in one transaction. The
 * tables go in as catalogue, lessons, money, then notes, so rows referred to by id come before the
 * rows that point at them. Each table goes through a RowInserter, a prepared INSERT checked
 * against its count of placeholders. countsOf derives the expected counts from the same plan, and
 * heavyPracticeMismatches compares them with what the store loads.
 */
#include "heavy_practice.h"

#include "practice_plan.h"
#include "practice_text.h"

#include "store/default_message_templates.h"
#include "store/local_tutor_database.h"

#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace kalinor::bench {

namespace {

// The seed handed to makePracticePlan; because it is fixed, each run asks for the same plan.
constexpr std::uint64_t practiceSeed = 20'251'001;

// A clock stuck at one moment, so every caller asking for now sees the same instant however long
// the run takes.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(qint64 microseconds)
        : m_micros(microseconds)
    { }
    qint64 nowMicroseconds() const override { return m_micros; }

private:
    // Held in microseconds, as nowMicroseconds returns them; heavyPracticeClock passes
    // milliseconds multiplied by 1000.
    qint64 m_micros;
};

// A stored enumeration name; the names are literals, so the pointer is NUL-terminated.
template<typename E> const char *named(E value)
{
    return storedNameView(value).data();
}

std::string instant(qint64 ms)
{
    return utcInstantText(ms);
}

std::optional<std::string> instantIf(bool present, qint64 ms)
{
    // An absent moment becomes an empty optional, which RowInserter binds as NULL, and the ms
    // value is ignored.
    return present ? std::optional(utcInstantText(ms)) : std::nullopt;
}

std::optional<std::string> instant(const std::optional<qint64> &ms)
{
    // When ms is empty, value_or(0) only fills the argument; instantIf discards it and returns
    // nullopt.
    return instantIf(ms.has_value(), ms.value_or(0));
}

template<typename Row> const std::string *idAt(const std::vector<Row> &rows, int index)
{
    // A negative index means no reference and gives a null pointer, bound as NULL; otherwise the
    // pointer refers to the id stored inside rows and stays valid while the plan lives. For
    // example, index -1 for a lesson's package writes package_id as NULL.
    return index < 0 ? nullptr : &rows[std::size_t(index)].id;
}

const char *discountType(const std::optional<LessonDiscount> &discount)
{
    // Without a discount the type is NULL and discountValue gives 0, the pair stored by lesson,
    // series and link rows.
    return discount ? named(discount->type) : nullptr;
}

qint64 discountValue(const std::optional<LessonDiscount> &discount)
{
    return discount ? discount->discountValue : 0;
}

qint64 hourlyRate(const LessonPriceRule &rule)
{
    // Only the column matching the rule's mode carries the amount: an hourly rule of 1500 writes
    // hourly_rate 1500 and fixed_price 0, and a fixed rule the reverse.
    return rule.mode == LessonPricingMode::hourly ? rule.amount : 0;
}

qint64 fixedPrice(const LessonPriceRule &rule)
{
    return rule.mode == LessonPricingMode::fixed ? rule.amount : 0;
}

// One prepared INSERT, run once per row. A null pointer or an empty optional is bound as NULL.
class RowInserter
{
public:
    RowInserter(SQLite::Database &db, const char *query)
        : m_statement(db, query)
        , m_parameters(std::count(query, query + std::char_traits<char>::length(query), '?'))
    { }

    template<typename... Values> void operator()(const Values &...values)
    {
        // Checked at run time, so a call with a missing or extra value throws before anything is
        // bound.
        if (sizeof...(values) != std::size_t(m_parameters))
            throw std::logic_error("wrong number of values for: " + m_statement.getQuery());
        int index = 1;
        (bind(index++, values), ...);
        m_statement.exec();
        // reset makes the prepared statement ready for the next row; every value is bound again on
        // each call.
        m_statement.reset();
    }

private:
    void bind(int index, const std::string &value) { m_statement.bind(index, value); }
    // The view is copied into a std::string before binding.
    void bind(int index, std::string_view value) { m_statement.bind(index, std::string(value)); }
    void bind(int index, qint64 value) { m_statement.bind(index, static_cast<int64_t>(value)); }
    void bind(int index, int value) { m_statement.bind(index, static_cast<int32_t>(value)); }
    // A bool is stored as the integer 0 or 1.
    void bind(int index, bool value) { m_statement.bind(index, static_cast<int32_t>(value)); }
    // A bare std::nullopt binds NULL, for columns written with no value at all.
    void bind(int index, std::nullopt_t) { m_statement.bind(index); }
    void bind(int index, const char *value)
    {
        if (value)
            m_statement.bind(index, value);
        else
            m_statement.bind(index);
    }
    void bind(int index, const std::string *value)
    {
        if (value)
            m_statement.bind(index, *value);
        else
            m_statement.bind(index);
    }
    // Unwraps the optional and binds through the overload for its contained type, or binds NULL
    // when it is empty.
    template<typename T> void bind(int index, const std::optional<T> &value)
    {
        if (value)
            bind(index, *value);
        else
            m_statement.bind(index);
    }

    SQLite::Statement m_statement;
    // The number of '?' placeholders in the query, counted once in the constructor.
    std::ptrdiff_t m_parameters;
};

// Writes services, students, their service links, lesson series and their slots, in that order:
// each link and series names a student and a service by id, and each slot names its series.
void writeCatalogue(SQLite::Database &db, const PracticePlan &plan)
{
    RowInserter service(db,
                        "INSERT INTO services (id, name, normalized_name, "
                        "default_duration_minutes, pricing_mode, hourly_rate, fixed_price, "
                        "is_archived, created_at, updated_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
    for (const PlannedService &s : plan.services) {
        // created_at and updated_at both take the creation moment.
        service(s.id, s.name, s.normalizedName, s.durationMinutes, named(s.rule.mode),
                hourlyRate(s.rule), fixedPrice(s.rule), s.archived, instant(s.createdMs),
                instant(s.createdMs));
    }

    RowInserter student(
        db,
        "INSERT INTO students (id, name, last_name, first_name, middle_name, contact, subject, "
        "default_price, status, balance, note, contact_person_name, contact_person_last_name, "
        "contact_person_first_name, contact_person_middle_name, contact_person_role, "
        "contact_person_phone, contract_party, created_at, updated_at, is_archived, "
        "archived_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
    for (const PlannedStudent &s : plan.students) {
        // As the student dialog stores it: the subject names the student's first service, so
        // every start maps it onto the existing catalogue entry.
        const std::string subject = s.studentServices.empty()
            ? std::string()
            : plan
                  .services[std::size_t(
                      plan.studentServices[std::size_t(s.studentServices.front())].service)]
                  .name;
        // The balance column is the query's literal 0, so these 21 values fill the other columns;
        // archived_at is NULL unless the student has an archive moment.
        student(s.id, s.fullName(), s.lastName, s.firstName, s.middleName, s.contact, subject,
                s.defaultPrice, named(s.status), s.note, s.guardianFullName(), s.guardianLastName,
                s.guardianFirstName, s.guardianMiddleName, s.guardianRole, s.guardianPhone,
                named(s.contractParty), instant(s.createdMs), instant(s.updatedMs),
                s.archivedMs.has_value(), instant(s.archivedMs));
    }

    RowInserter link(db,
                     "INSERT INTO student_services (id, student_id, service_id, pricing_mode, "
                     "hourly_rate, fixed_price, discount_type, discount_value, created_at, "
                     "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
    for (const PlannedStudentService &s : plan.studentServices) {
        // Unlike services and series, which write 0 for the other mode, a link writes NULL in each
        // rate column unless its own rule has that mode. It also writes NULL for the mode when it
        // has no rule at all.
        const auto rate = [&](LessonPricingMode mode) {
            return s.rule && s.rule->mode == mode ? std::optional(s.rule->amount) : std::nullopt;
        };
        link(s.id, *idAt(plan.students, s.student), *idAt(plan.services, s.service),
             s.rule ? named(s.rule->mode) : nullptr, rate(LessonPricingMode::hourly),
             rate(LessonPricingMode::fixed), discountType(s.discount), discountValue(s.discount),
             instant(s.createdMs), instant(s.createdMs));
    }

    RowInserter series(db,
                       "INSERT INTO lesson_series (id, student_id, service_id, starts_on, "
                       "ends_on, duration_minutes, topic, pricing_mode, hourly_rate, "
                       "fixed_price, discount_type, discount_value, is_archived, created_at, "
                       "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
    RowInserter slot(db,
                     "INSERT INTO lesson_series_slots (id, series_id, weekday, minute_of_day) "
                     "VALUES (?, ?, ?, ?);");
    for (const PlannedSeries &s : plan.series) {
        series(s.id, *idAt(plan.students, s.student), *idAt(plan.services, s.service),
               calendarDateText(s.firstDay), calendarDateText(s.lastDay), s.durationMinutes,
               s.topic, named(s.rule.mode), hourlyRate(s.rule), fixedPrice(s.rule),
               discountType(s.discount), discountValue(s.discount), s.archived,
               instant(s.createdMs), instant(s.createdMs));
        // Each series' slots are written right after the series row they name.
        for (const PlannedSlot &t : s.timeSlots)
            slot(t.id, s.id, t.weekday, t.minuteOfDay);
    }
}

void writeLessons(SQLite::Database &db, const PracticePlan &plan)
{
    RowInserter package(db,
                        "INSERT INTO lesson_packages (id, student_id, title, total_lessons, "
                        "used_lessons, price, paid_at, valid_until, status, created_at, "
                        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
    // Packages are written before lessons, which can point at a package by id; paid_at, created_at
    // and updated_at all take the payment moment.
    for (const PlannedPackage &p : plan.packages) {
        package(p.id, *idAt(plan.students, p.student), p.title, p.totalLessons, p.usedLessons,
                p.price, instant(p.paidMs), calendarDateText(p.validUntilDay), named(p.status),
                instant(p.paidMs), instant(p.paidMs));
    }

    RowInserter lesson(db,
                       "INSERT INTO lessons (id, student_id, starts_at, duration_minutes, "
                       "topic, status, price, payment_status, package_id, is_deleted, "
                       "deleted_at, created_at, updated_at, service_id, series_id, "
                       "series_slot_id, base_price, discount_type, discount_value) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
    for (const PlannedLesson &l : plan.lessons) {
        // A lesson outside any series has series -1, giving NULL for both the series and its slot;
        // otherwise slot indexes that series' own time slots.
        const std::string *slotId = l.series < 0
            ? nullptr
            : &plan.series[std::size_t(l.series)].timeSlots[std::size_t(l.slot)].id;
        // deleted_at takes the update moment, and only for deleted lessons.
        lesson(l.id, *idAt(plan.students, l.student), instant(l.startsMs), l.durationMinutes,
               l.topic, named(l.status), l.price, named(l.paymentStatus),
               idAt(plan.packages, l.package), l.deleted, instantIf(l.deleted, l.updatedMs),
               instant(l.createdMs), instant(l.updatedMs), idAt(plan.services, l.service),
               idAt(plan.series, l.series), slotId, l.basePrice, discountType(l.discount),
               discountValue(l.discount));
    }
}

void writeMoney(SQLite::Database &db, const PracticePlan &plan)
{
    RowInserter payment(db,
                        "INSERT INTO payments (id, student_id, amount, paid_at, purpose, "
                        "status, provider, provider_payment_id, lesson_id, package_id, "
                        "is_deleted, deleted_at, created_at, updated_at, payer_type) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?);");
    for (const PlannedPayment &p : plan.payments) {
        // A deleted payment is marked deleted one day after it was paid, and that moment is also
        // its updated_at; a kept payment's updated_at is its paid moment.
        const qint64 deletedMs = p.paidMs + msPerDay;
        // Every payment is written with status paid and provider manual, and the query fixes the
        // provider payment id to NULL.
        payment(p.id, *idAt(plan.students, p.student), p.amount, instant(p.paidMs),
                named(p.purpose), named(PaymentState::paid), named(PaymentProvider::manual),
                idAt(plan.lessons, p.lesson), idAt(plan.packages, p.package), p.deleted,
                instantIf(p.deleted, deletedMs), instant(p.paidMs),
                instant(p.deleted ? deletedMs : p.paidMs), named(p.payerType));
    }

    RowInserter expense(db,
                        "INSERT INTO expenses (id, amount, spent_at, category, comment, "
                        "is_deleted, deleted_at, created_at, updated_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);");
    for (const PlannedExpense &e : plan.expenses) {
        // A deleted expense, like a deleted homework, is marked deleted one day after the moment
        // it starts from.
        const qint64 updatedMs = e.spentMs + (e.deleted ? msPerDay : 0);
        expense(e.id, e.amount, instant(e.spentMs), e.category, e.comment, e.deleted,
                instantIf(e.deleted, updatedMs), instant(e.spentMs), instant(updatedMs));
    }

    RowInserter setting(db, "INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?);");
    // All settings carry one moment, 200 days before the plan's now.
    const std::string settingsMs = instant(plan.nowMs - 200 * msPerDay);
    const TaxSettings &tax = plan.taxSettings;
    setting("tax_regime", named(tax.regime), settingsMs);
    // Numbers are stored as decimal text in the value column.
    setting("tax_annual_income_limit", std::to_string(tax.annualIncomeLimit), settingsMs);
    setting("tax_individual_rate_bp", std::to_string(tax.individualRateBasisPoints), settingsMs);
    setting("tax_legal_entity_rate_bp", std::to_string(tax.legalEntityRateBasisPoints), settingsMs);
}

void writeNotes(SQLite::Database &db, const PracticePlan &plan)
{
    RowInserter homework(db,
                         "INSERT INTO homeworks (id, student_id, text, due_date, status, "
                         "is_deleted, deleted_at, created_at, updated_at) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);");
    for (const PlannedHomework &h : plan.homeworks) {
        const qint64 updatedMs = h.createdMs + (h.deleted ? msPerDay : 0);
        homework(h.id, *idAt(plan.students, h.student), h.text, calendarDateText(h.dueDay),
                 named(h.status), h.deleted, instantIf(h.deleted, updatedMs), instant(h.createdMs),
                 instant(updatedMs));
    }

    RowInserter reminder(db,
                         "INSERT INTO reminders (id, title, due_label, is_done, is_deleted, "
                         "deleted_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?);");
    for (const PlannedReminder &r : plan.reminders) {
        // Reminders have no updated_at column; a deleted one gets deleted_at one day after its
        // creation.
        reminder(r.id, r.title, r.dueLabel, r.done, r.deleted,
                 instantIf(r.deleted, r.createdMs + msPerDay), instant(r.createdMs));
    }
}

// Counts the rows not marked deleted, as they are expected to load back; students, packages,
// services and the series tables are counted whole.
template<typename Row> qsizetype kept(const std::vector<Row> &rows)
{
    return qsizetype(
        std::count_if(rows.begin(), rows.end(), [](const Row &row) { return !row.deleted; }));
}

HeavyPracticeCounts countsOf(const PracticePlan &plan)
{
    HeavyPracticeCounts counts;
    counts.students = qsizetype(plan.students.size());
    counts.lessons = kept(plan.lessons);
    counts.homeworks = kept(plan.homeworks);
    counts.payments = kept(plan.payments);
    counts.expenses = kept(plan.expenses);
    counts.lessonPackages = qsizetype(plan.packages.size());
    counts.reminders = kept(plan.reminders);
    // No message_templates rows are inserted here; the expected count is the size of
    // defaultMessageTemplates().
    counts.messageTemplates = defaultMessageTemplates().size();
    counts.services = qsizetype(plan.services.size());
    counts.studentServices = qsizetype(plan.studentServices.size());
    counts.lessonSeries = qsizetype(plan.series.size());
    for (const PlannedSeries &series : plan.series)
        counts.lessonSeriesSlots += qsizetype(series.timeSlots.size());
    for (const PlannedLesson &lesson : plan.lessons) {
        // Deleted lessons count toward no payment status and no balance.
        if (lesson.deleted)
            continue;
        // Adding a bool adds 0 or 1.
        counts.paidLessons += lesson.paymentStatus == PaymentStatus::paid;
        counts.unpaidLessons += lesson.paymentStatus == PaymentStatus::unpaid;
        counts.inPackageLessons += lesson.paymentStatus == PaymentStatus::inPackage;
        // The expected sum of all balances is minus the price of each kept completed lesson, plus
        // each kept payment: completed lessons of 2000 and 1500 and one payment of 3000 give -500.
        if (lesson.status == LessonStatus::completed)
            counts.balanceTotal -= lesson.price;
    }
    for (const PlannedPayment &payment : plan.payments)
        counts.balanceTotal += payment.deleted ? 0 : payment.amount;
    counts.taxSettings = plan.taxSettings;
    return counts;
}

void compare(QStringList &mismatches, const char *what, qint64 loaded, qint64 expected)
{
    // Records a line such as "students: loaded 40, written 41", and only when the two differ.
    if (loaded != expected) {
        mismatches.append(QStringLiteral("%1: loaded %2, written %3")
                              .arg(QLatin1StringView(what))
                              .arg(loaded)
                              .arg(expected));
    }
}

} // namespace

std::shared_ptr<const Clock> heavyPracticeClock()
{
    // Built once on the first call and shared by every caller. The moment is nine hours into the
    // given epoch day, in milliseconds, multiplied by 1000 to get microseconds.
    static const auto clock = std::make_shared<const FixedClock>(
        (qint64(epochDay(2025, 10, 1)) * msPerDay + 9 * 60 * msPerMinute) * 1000);
    return clock;
}

TutorWorkspace writeAndLoadHeavyPractice(const QString &path)
{
    writeHeavyPractice(path);
    // Opens the freshly written file with the same fixed clock and loads the whole workspace from
    // it.
    return LocalTutorDatabase::openAtPath(path, heavyPracticeClock())->loadWorkspace();
}

void useMoscowTimeUnlessSet()
{
    // An existing TZ is left as it is.
    if (!std::getenv("TZ"))
        setenv("TZ", "Europe/Moscow", 1);
    // tzset makes the C library's local-time conversions read whatever TZ is now in the
    // environment.
    tzset();
}

HeavyPracticeCounts writeHeavyPractice(const QString &path)
{
    // Only a new file is accepted: writing into an existing one would insert the plan's ids a
    // second time.
    if (QFileInfo::exists(path))
        throw std::runtime_error("the heavy practice goes into a new file: " + path.toStdString());
    // The store opens and closes the new path before any row goes in, so the rows land in the file
    // it leaves behind.
    LocalTutorDatabase::openAtPath(path, heavyPracticeClock())->close();

    const PracticePlan plan = makePracticePlan(practiceSeed);
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    // Foreign keys are switched on for this connection, which is why the write functions below put
    // rows that are referred to first.
    db.exec("PRAGMA foreign_keys = ON;");
    // All inserts share one transaction; if any of them throws before commit, the transaction is
    // rolled back when it is destroyed and no row is kept.
    SQLite::Transaction transaction(db);
    writeCatalogue(db, plan);
    writeLessons(db, plan);
    writeMoney(db, plan);
    writeNotes(db, plan);
    transaction.commit();
    // The counts come from the plan, not from reading the file back.
    return countsOf(plan);
}

QStringList heavyPracticeMismatches(const TutorWorkspace &workspace,
                                    const HeavyPracticeCounts &expected)
{
    // An empty list means every loaded figure matches the written one.
    QStringList mismatches;
    compare(mismatches, "students", workspace.students().size(), expected.students);
    compare(mismatches, "lessons", workspace.lessons().size(), expected.lessons);
    compare(mismatches, "homeworks", workspace.homeworks().size(), expected.homeworks);
    compare(mismatches, "payments", workspace.payments().size(), expected.payments);
    compare(mismatches, "expenses", workspace.expenses().size(), expected.expenses);
    compare(mismatches, "lesson packages", workspace.lessonPackages().size(),
            expected.lessonPackages);
    compare(mismatches, "reminders", workspace.reminders().size(), expected.reminders);
    compare(mismatches, "message templates", workspace.messageTemplates().size(),
            expected.messageTemplates);
    compare(mismatches, "services", workspace.services().size(), expected.services);
    compare(mismatches, "student services", workspace.studentServices().size(),
            expected.studentServices);
    compare(mismatches, "lesson series", workspace.lessonSeries().size(), expected.lessonSeries);
    compare(mismatches, "lesson series slots", workspace.lessonSeriesSlots().size(),
            expected.lessonSeriesSlots);

    qsizetype paid = 0, unpaid = 0, inPackage = 0;
    // Counted over every loaded lesson, while the expected figures leave deleted lessons out.
    for (const Lesson &lesson : workspace.lessons()) {
        paid += lesson.paymentStatus == PaymentStatus::paid;
        unpaid += lesson.paymentStatus == PaymentStatus::unpaid;
        inPackage += lesson.paymentStatus == PaymentStatus::inPackage;
    }
    compare(mismatches, "paid lessons", paid, expected.paidLessons);
    compare(mismatches, "unpaid lessons", unpaid, expected.unpaidLessons);
    compare(mismatches, "lessons in packages", inPackage, expected.inPackageLessons);

    qint64 balanceTotal = 0;
    for (const Student &student : workspace.students())
        balanceTotal += student.balance;
    compare(mismatches, "balances added up", balanceTotal, expected.balanceTotal);
    // Compared with ==, and reported as one line without the differing values.
    if (!(workspace.taxSettings() == expected.taxSettings))
        mismatches.append(QStringLiteral("tax settings differ from the ones written"));
    return mismatches;
}

} // namespace kalinor::bench
