/*
 * Builds the whole benchmark practice in memory from one seed: services, students, their service
 * links, weekly lesson series, lessons, packages, payments, homeworks, expenses and reminders.
 * PlanBuilder fills a single PracticePlan in a fixed order because each step reads the earlier
 * ones: series need student spans and links, packages claim completed lessons, and payments skip
 * lessons a package covers. Rows refer to each other by index into the plan's vectors, so a vector
 * must not be reordered once others hold its indices. All randomness flows through one Dice, so
 * any added or moved draw changes everything after it.
 */
#include "practice_plan.h"

#include "practice_people.h"
#include "practice_random.h"
#include "practice_text.h"
#include "practice_words.h"

#include <QString>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kalinor::bench {

namespace {

constexpr int studentCount = 200;
// Students whose index modulo 10 is 7 are archived and those at 3 are paused, giving 20 of each
// among 200.
constexpr int archivedEvery = 10; // 20 archived students
constexpr int serviceCount = 40;
constexpr int archivedServiceEvery = 10; // 4 archived services
constexpr std::size_t servicesPerStudent = 3; // 600 student services
constexpr int seriesCount = 150;
// Lessons and payments are filled up to exactly these counts; the checks in the builder throw when
// the fixed parts leave too little room.
constexpr std::size_t lessonCount = 30'000;
constexpr std::size_t paymentCount = 30'000;
constexpr int packageCount = 400;
constexpr std::size_t homeworkCount = 3'000;
constexpr int expenseCount = 2'000;
constexpr int reminderCount = 300;
constexpr std::size_t minimumPrepayments = 1'000;

constexpr int firstDay = epochDay(2018, 1, 1);
constexpr int lastDay = epochDay(2025, 12, 31);
// The plan's "now" is noon of this day; lessons before it get an outcome and payments are kept
// before it.
constexpr int today = epochDay(2025, 10, 1);

// Repeated entries weight the pick: 8 lessons comes up twice as often as each other size, and 60
// minutes likewise among the durations.
constexpr std::array packageSizes {4, 8, 8, 10, 12};
constexpr std::array serviceDurations {45, 60, 60, 90};
constexpr std::array homeworkDelays {2, 3, 5, 7};

// The practice keeps a Moscow wall clock, which stays at UTC+3 all through these years.
constexpr qint64 moscowOffsetMs = 180 * msPerMinute;

// Turns a Moscow day and minute into UTC milliseconds by subtracting three hours; minute 0 of a
// day is 21:00 UTC of the day before.
qint64 moscowMoment(int day, int minuteOfDay)
{
    return qint64(day) * msPerDay + qint64(minuteOfDay) * msPerMinute - moscowOffsetMs;
}

int moscowDay(qint64 ms)
{
    // Adds the offset back before dividing, so a moment maps to its Moscow day; truncating
    // division is right only for moments after the epoch, which all of these are.
    return int((ms + moscowOffsetMs) / msPerDay);
}

class PlanBuilder
{
public:
    explicit PlanBuilder(std::uint64_t seed)
        : m_dice(seed)
    {
        // Set before any draw, so payments can clamp against it.
        m_plan.nowMs = moscowMoment(today, 12 * 60);
    }

    // The call order is required: each step reads what the previous ones stored, and reordering
    // also changes the dice sequence.
    PracticePlan build()
    {
        addServices();
        addStudents();
        addStudentServices();
        addSeries();
        addLessons();
        addPackages();
        addPayments();
        addHomeworks();
        addExpenses();
        addReminders();
        // The tax settings are fixed and draw nothing from the dice.
        m_plan.taxSettings = {TaxRegime::usnIncome, 265'800'000, 600, 600};
        // The plan is moved out, so build gives a full plan only on its first call.
        return std::move(m_plan);
    }

private:
    void addServices()
    {
        // Every subject is paired with every level, so their counts must multiply to exactly 40;
        // otherwise the names would repeat or fall short.
        if (m_words.subjects.size() * m_words.levels.size() != std::size_t(serviceCount))
            throw std::logic_error("the service names do not make 40 services");
        for (int i = 0; i < serviceCount; ++i) {
            PlannedService service;
            // The subject advances every levels.size() services and the level cycles within it;
            // with four levels, service 9 would be subject 2 with level 1.
            service.name = std::string(m_words.subjects[std::size_t(i) / m_words.levels.size()])
                + " — " + std::string(m_words.levels[std::size_t(i) % m_words.levels.size()]);
            service.normalizedName =
                normalizeServiceName(QString::fromStdString(service.name)).toStdString();
            service.durationMinutes = m_dice.pick(serviceDurations);
            service.rule = randomRule();
            // Services 9, 19, 29 and 39 are archived.
            service.archived = i % archivedServiceEvery == archivedServiceEvery - 1;
            // Every service is created 1 to 30 days before the practice's first day, so it exists
            // before any student or lesson.
            service.createdMs = moscowMoment(firstDay - m_dice.between(1, 30), minuteOfWorkday());
            service.id = m_ids.next("service", service.createdMs);
            m_plan.services.push_back(std::move(service));
        }
    }

    void addStudents()
    {
        for (int i = 0; i < studentCount; ++i) {
            PlannedStudent student;
            describePerson(student, m_dice, i);
            student.payerType =
                m_dice.chance(0.08) ? PaymentPayerType::legalEntity : PaymentPayerType::individual;
            // Default prices run from 1,000 to 3,500 in steps of 100.
            student.defaultPrice = m_dice.between(10, 35) * 100;
            student.lessonsPerWeek = m_dice.between(1, 3);
            setSpan(student, i);
            student.createdMs =
                moscowMoment(student.firstDay - m_dice.between(0, 10), minuteOfWorkday());
            // Archived students were last updated when archived; others at 10:00 on a day within
            // their span and before today.
            student.updatedMs = student.archivedMs.value_or(moscowMoment(
                m_dice.between(student.firstDay, std::min(student.lastDay, today - 1)), 600));
            student.id = m_ids.next("student", student.createdMs);
            m_plan.students.push_back(std::move(student));
        }
    }

    void setSpan(PlannedStudent &student, int index)
    {
        if (index % archivedEvery == 7) {
            student.status = StudentStatus::archived;
            // An archived student starts at least 400 days before today, stays 120 to 900 days,
            // and leaves at least 30 days before today.
            student.firstDay = m_dice.between(firstDay, today - 400);
            student.lastDay = std::min(student.firstDay + m_dice.between(120, 900), today - 30);
            student.archivedMs =
                moscowMoment(student.lastDay + m_dice.between(1, 20), minuteOfWorkday());
        } else if (index % archivedEvery == 3) {
            student.status = StudentStatus::paused;
            student.firstDay = m_dice.between(firstDay, today - 400);
            // A paused student stopped 14 to 120 days before today.
            student.lastDay = today - m_dice.between(14, 120);
        } else {
            // Active students start at least 200 days ago and run to the last day, so they also
            // get future lessons.
            student.firstDay = m_dice.between(firstDay, today - 200);
            student.lastDay = lastDay;
        }
    }

    void addStudentServices()
    {
        for (std::size_t s = 0; s < m_plan.students.size(); ++s) {
            std::vector<int> chosen;
            // Draws until three distinct services are chosen; with 40 services the loop always
            // ends.
            while (chosen.size() < servicesPerStudent) {
                const int service = m_dice.between(0, serviceCount - 1);
                if (std::find(chosen.begin(), chosen.end(), service) == chosen.end())
                    chosen.push_back(service);
            }
            for (const int service : chosen) {
                PlannedStudentService link;
                link.student = int(s);
                link.service = service;
                if (m_dice.chance(0.6))
                    link.rule = randomRule();
                if (m_dice.chance(0.15))
                    link.discount = randomDiscount();
                // Links are created 1 to 60 minutes after their student.
                link.createdMs = m_plan.students[s].createdMs + m_dice.between(1, 60) * msPerMinute;
                link.id = m_ids.next("student-service", link.createdMs);
                // The student keeps indices into studentServices so series and one-off lessons can
                // reach its links.
                m_plan.students[s].studentServices.push_back(int(m_plan.studentServices.size()));
                m_plan.studentServices.push_back(std::move(link));
            }
        }
    }

    void addSeries()
    {
        std::vector<int> candidates;
        for (std::size_t s = 0; s < m_plan.students.size(); ++s) {
            // Only spans of 150 days or more qualify, which leaves room for the series start drawn
            // up to 120 days before the student's last day.
            if (m_plan.students[s].lastDay - m_plan.students[s].firstDay >= 150)
                candidates.push_back(int(s));
        }
        // Each candidate can carry one series per link, at most three; fewer candidates would push
        // the link index below past the student's links.
        if (candidates.size() * servicesPerStudent < std::size_t(seriesCount))
            throw std::logic_error("too few long-standing students for the lesson series");
        m_dice.shuffle(candidates);

        for (std::size_t k = 0; k < std::size_t(seriesCount); ++k) {
            // Series go round the shuffled candidates: with 100 candidates, series 0 to 99 use
            // each student's first link and 100 to 149 the second, so no link gets two series.
            const int s = candidates[k % candidates.size()];
            const PlannedStudent &student = m_plan.students[std::size_t(s)];
            const PlannedStudentService &link =
                m_plan.studentServices[std::size_t(student.studentServices[k / candidates.size()])];
            PlannedSeries series;
            series.student = s;
            series.service = link.service;
            series.firstDay = m_dice.between(student.firstDay, student.lastDay - 120);
            // A series runs 8 to 40 whole weeks, cut short at the student's last day.
            series.lastDay =
                std::min(series.firstDay + m_dice.between(8, 40) * 7 - 1, student.lastDay);
            series.durationMinutes = m_plan.services[std::size_t(link.service)].durationMinutes;
            series.topic = m_dice.pick(m_words.seriesTopics);
            series.rule = effectiveRule(link);
            series.discount = link.discount;
            // Only a series that has ended can be archived, and four in five of those are.
            series.archived = series.lastDay < today && m_dice.chance(0.8);
            series.createdMs =
                moscowMoment(series.firstDay - m_dice.between(1, 7), minuteOfWorkday());
            series.id = m_ids.next("lesson-series", series.createdMs);

            // Shuffling the ISO weekdays and taking the first slotCount gives distinct weekdays
            // for the slots.
            std::vector<int> weekdays {1, 2, 3, 4, 5, 6, 7};
            m_dice.shuffle(weekdays);
            const int slotCount = m_dice.between(1, 3);
            for (int j = 0; j < slotCount; ++j) {
                // Slots start on the half hour from 08:00 (16 × 30) to 20:00 (40 × 30).
                series.timeSlots.push_back({m_ids.next("lesson-series-slot", series.createdMs),
                                            weekdays[std::size_t(j)], m_dice.between(16, 40) * 30});
            }
            m_plan.series.push_back(std::move(series));
        }
    }

    void addLessons()
    {
        for (std::size_t r = 0; r < m_plan.series.size(); ++r) {
            const PlannedSeries &series = m_plan.series[r];
            // Every day of the series gets one lesson for each slot on that weekday.
            for (int day = series.firstDay; day <= series.lastDay; ++day) {
                for (std::size_t j = 0; j < series.timeSlots.size(); ++j) {
                    if (isoWeekday(day) != series.timeSlots[j].weekday)
                        continue;
                    const std::string_view topic =
                        m_dice.chance(0.5) ? series.topic : m_dice.pick(m_words.lessonTopics);
                    addLesson(series.student, day, series.timeSlots[j].minuteOfDay, series.service,
                              series.durationMinutes, series.rule, series.discount, topic, int(r),
                              int(j));
                }
            }
        }
        // At least 1,000 lessons must remain for one-off lessons.
        if (m_plan.lessons.size() + 1'000 > lessonCount)
            throw std::logic_error("the lesson series leave too few one-off lessons");

        // Each student weighs span days times lessons per week, so a student of 100 days at two a
        // week weighs 200 and draws twice as often as one at one a week.
        WeightedPick students;
        for (const PlannedStudent &student : m_plan.students)
            students.add((student.lastDay - student.firstDay + 1) * student.lessonsPerWeek);
        while (m_plan.lessons.size() < lessonCount)
            addOneOffLesson(int(students.draw(m_dice)));

        // The stable sort keeps ties in insertion order, which keeps the plan the same on every
        // run; from here on lesson indices are final, as packages and payments store them.
        std::stable_sort(
            m_plan.lessons.begin(), m_plan.lessons.end(),
            [](const PlannedLesson &a, const PlannedLesson &b) { return a.startsMs < b.startsMs; });
        // Ids are drawn in start order but stamped with each lesson's creation moment.
        for (PlannedLesson &lesson : m_plan.lessons)
            lesson.id = m_ids.next("lesson", lesson.createdMs);
    }

    void addOneOffLesson(int s)
    {
        const PlannedStudent &student = m_plan.students[std::size_t(s)];
        const int day = m_dice.between(student.firstDay, student.lastDay);
        // One-off lessons start on the half hour from 08:00 to 20:30.
        const int minute = m_dice.between(16, 41) * 30;
        const std::string_view topic =
            m_dice.chance(0.25) ? std::string_view() : m_dice.pick(m_words.lessonTopics);
        // Most one-offs use one of the student's services with its rule and discount; the rest
        // have no service (-1), last 60 minutes and cost the student's default price.
        if (m_dice.chance(0.85)) {
            const PlannedStudentService &link =
                m_plan.studentServices[std::size_t(m_dice.pick(student.studentServices))];
            std::optional<LessonDiscount> discount = link.discount;
            if (!discount && m_dice.chance(0.03))
                discount = randomDiscount();
            addLesson(s, day, minute, link.service,
                      m_plan.services[std::size_t(link.service)].durationMinutes,
                      effectiveRule(link), discount, topic, -1, -1);
        } else {
            const std::optional<LessonDiscount> discount =
                m_dice.chance(0.03) ? std::optional(randomDiscount()) : std::nullopt;
            addLesson(s, day, minute, -1, 60,
                      {LessonPricingMode::fixed, m_plan.students[std::size_t(s)].defaultPrice},
                      discount, topic, -1, -1);
        }
    }

    void addLesson(int student, int day, int minuteOfDay, int service, int durationMinutes,
                   const LessonPriceRule &rule, const std::optional<LessonDiscount> &discount,
                   std::string_view topic, int series, int slot)
    {
        PlannedLesson lesson;
        lesson.student = student;
        lesson.startsMs = moscowMoment(day, minuteOfDay);
        lesson.durationMinutes = durationMinutes;
        lesson.topic = topic;
        // The price is worked out from the rule, duration and discount, and both the base and
        // final price are kept.
        const LessonPriceBreakdown price = calculateLessonPrice(rule, durationMinutes, discount);
        lesson.basePrice = price.basePrice;
        lesson.price = price.finalPrice;
        lesson.discount = discount;
        lesson.service = service;
        lesson.series = series;
        lesson.slot = slot;
        // Only past lessons draw an outcome: rolls 0–85 completed, 86–92 canceled, 93–97 moved,
        // 98–99 still planned.
        if (day < today) {
            const int roll = m_dice.between(0, 99);
            lesson.status = roll < 86 ? LessonStatus::completed
                : roll < 93           ? LessonStatus::canceled
                : roll < 98           ? LessonStatus::moved
                                      : LessonStatus::planned;
        }
        // Lessons are created 1 to 21 days and up to 10 hours before they start.
        lesson.createdMs = lesson.startsMs - m_dice.between(1, 21) * msPerDay
            - m_dice.between(0, 600) * msPerMinute;
        // Planned lessons were never touched after creation; the others were updated 5 to 600
        // minutes after they ended.
        lesson.updatedMs = lesson.status == LessonStatus::planned
            ? lesson.createdMs
            : lesson.startsMs + (durationMinutes + m_dice.between(5, 600)) * msPerMinute;
        // One lesson in 200 is soft-deleted, one to 48 hours after its last update.
        if (m_dice.chance(0.005)) {
            lesson.deleted = true;
            lesson.updatedMs += m_dice.between(1, 48) * 60 * msPerMinute;
        }
        m_plan.lessons.push_back(std::move(lesson));
    }

    void addPackages()
    {
        std::vector<int> candidates;
        WeightedPick weights;
        for (std::size_t s = 0; s < m_plan.students.size(); ++s) {
            const PlannedStudent &student = m_plan.students[s];
            // Only students with at least 90 days of past lessons qualify, which also keeps the
            // paid-day range below non-empty: its upper end is at least 60 days after the first
            // day.
            if (std::min(student.lastDay, today - 1) - student.firstDay < 90)
                continue;
            candidates.push_back(int(s));
            weights.add(student.lessonsPerWeek);
        }
        for (int p = 0; p < packageCount; ++p) {
            PlannedPackage package;
            package.student = candidates[weights.draw(m_dice)];
            const PlannedStudent &student = m_plan.students[std::size_t(package.student)];
            const int paidDay =
                m_dice.between(student.firstDay, std::min(student.lastDay, today - 1) - 30);
            package.paidMs = moscowMoment(paidDay, minuteOfWorkday());
            package.validUntilDay = paidDay + m_dice.between(60, 120);
            package.totalLessons = m_dice.pick(packageSizes);
            package.price = package.totalLessons * student.defaultPrice * 9 / 10 / 100 * 100;
            package.title = "Абонемент на " + std::to_string(package.totalLessons)
                + (package.totalLessons == 4 ? " занятия" : " занятий");
            m_plan.packages.push_back(std::move(package));
        }
        // Sorting by payment moment lets earlier packages claim lessons first and fixes the
        // package indices that lessons and payments store.
        std::stable_sort(
            m_plan.packages.begin(), m_plan.packages.end(),
            [](const PlannedPackage &a, const PlannedPackage &b) { return a.paidMs < b.paidMs; });

        // Each student's lesson indices come out in start order because lessons are already
        // sorted.
        std::vector<std::vector<int>> lessonsOf(m_plan.students.size());
        for (std::size_t l = 0; l < m_plan.lessons.size(); ++l)
            lessonsOf[std::size_t(m_plan.lessons[l].student)].push_back(int(l));
        for (std::size_t p = 0; p < m_plan.packages.size(); ++p) {
            PlannedPackage &package = m_plan.packages[p];
            package.id = m_ids.next("lesson-package", package.paidMs);
            // The status follows the charging: finished when every lesson is used, else expired
            // once the validity has passed, else active.
            chargeLessons(package, int(p), lessonsOf[std::size_t(package.student)]);
            package.status = package.usedLessons == package.totalLessons
                ? LessonPackageStatus::finished
                : package.validUntilDay < today ? LessonPackageStatus::expired
                                                : LessonPackageStatus::active;
        }
    }

    // Charges the student's completed lessons inside the package's validity to it, oldest first.
    void chargeLessons(PlannedPackage &package, int index, const std::vector<int> &lessons)
    {
        // Lessons come in start order, so the loop can stop at the first one past the validity.
        const int paidDay = moscowDay(package.paidMs);
        for (const int l : lessons) {
            PlannedLesson &lesson = m_plan.lessons[std::size_t(l)];
            const int day = moscowDay(lesson.startsMs);
            if (day > package.validUntilDay || package.usedLessons == package.totalLessons)
                break;
            // Lessons before the payment day, deleted, not completed, or already claimed by an
            // earlier package are skipped.
            if (day < paidDay || lesson.deleted || lesson.status != LessonStatus::completed
                || lesson.package >= 0)
                continue;
            lesson.package = index;
            lesson.paymentStatus = PaymentStatus::inPackage;
            ++package.usedLessons;
        }
    }

    void addPayments()
    {
        // Lesson payments come first, then one payment per package, then prepayments fill up to
        // the total.
        for (std::size_t l = 0; l < m_plan.lessons.size(); ++l)
            payForLesson(int(l));
        for (std::size_t p = 0; p < m_plan.packages.size(); ++p) {
            const PlannedPackage &package = m_plan.packages[p];
            addPayment(package.student, package.price, package.paidMs, PaymentPurpose::package, -1,
                       int(p));
        }
        // At least 1,000 payments must remain for prepayments.
        if (m_plan.payments.size() + minimumPrepayments > paymentCount)
            throw std::logic_error("lesson payments leave too few prepayments");
        while (m_plan.payments.size() < paymentCount) {
            const int s = m_dice.between(0, int(m_plan.students.size()) - 1);
            const PlannedStudent &student = m_plan.students[std::size_t(s)];
            const int day = m_dice.between(student.firstDay, std::min(student.lastDay, today - 1));
            addPayment(s, m_dice.between(10, 100) * 100, moscowMoment(day, minuteOfWorkday()),
                       PaymentPurpose::prepayment, -1, -1);
            // One prepayment in a hundred is deleted; lesson and package payments are never
            // deleted here.
            m_plan.payments.back().deleted = m_dice.chance(0.01);
        }
        std::stable_sort(
            m_plan.payments.begin(), m_plan.payments.end(),
            [](const PlannedPayment &a, const PlannedPayment &b) { return a.paidMs < b.paidMs; });
        // Ids follow payment order once sorted.
        for (PlannedPayment &payment : m_plan.payments)
            payment.id = m_ids.next("payment", payment.paidMs);
    }

    // Pays a lesson in full (once or in two parts), in part, or not at all. A lesson is paid
    // exactly when its lesson payments add up to its price.
    void payForLesson(int l)
    {
        PlannedLesson &lesson = m_plan.lessons[std::size_t(l)];
        if (lesson.deleted || lesson.package >= 0)
            return;
        if (lesson.status == LessonStatus::completed) {
            // Payment comes 0 to 72 hours after the start, but never later than an hour before
            // now.
            const qint64 paidMs =
                std::min(lesson.startsMs + m_dice.between(0, 72 * 60) * msPerMinute,
                         m_plan.nowMs - 60 * msPerMinute);
            // 82% of completed lessons are paid, 7% of those in two parts, the first 1 to 7 days
            // earlier; a price of 1,501 splits as 750 and 751.
            if (m_dice.chance(0.82)) {
                lesson.paymentStatus = PaymentStatus::paid;
                if (m_dice.chance(0.07)) {
                    const qint64 half = lesson.price / 2;
                    addPayment(lesson.student, half, paidMs - m_dice.between(1, 7) * msPerDay,
                               PaymentPurpose::lesson, l, -1);
                    addPayment(lesson.student, lesson.price - half, paidMs, PaymentPurpose::lesson,
                               l, -1);
                } else {
                    addPayment(lesson.student, lesson.price, paidMs, PaymentPurpose::lesson, l, -1);
                }
            } else if (m_dice.chance(0.25)) {
                addPayment(lesson.student, lesson.price / 2, paidMs, PaymentPurpose::lesson, l, -1);
            }
        } else if (lesson.status == LessonStatus::planned && lesson.startsMs > m_plan.nowMs
                   && m_dice.chance(0.15)) {
            lesson.paymentStatus = PaymentStatus::paid;
            // Advance payment is 1 to 7 days before the lesson, and also at least a day before
            // now.
            const qint64 paidMs = std::min(lesson.startsMs - m_dice.between(1, 7) * msPerDay,
                                           m_plan.nowMs - m_dice.between(1, 30) * msPerDay);
            addPayment(lesson.student, lesson.price, paidMs, PaymentPurpose::lesson, l, -1);
        }
    }

    void addPayment(int student, qint64 amount, qint64 paidMs, PaymentPurpose purpose, int lesson,
                    int package)
    {
        PlannedPayment payment;
        payment.student = student;
        payment.amount = amount;
        payment.paidMs = paidMs;
        payment.purpose = purpose;
        // A payment takes its payer type from the student.
        payment.payerType = m_plan.students[std::size_t(student)].payerType;
        payment.lesson = lesson;
        payment.package = package;
        m_plan.payments.push_back(std::move(payment));
    }

    void addHomeworks()
    {
        // Draws lessons until 3,000 homeworks exist, skipping deleted, canceled and moved ones.
        while (m_plan.homeworks.size() < homeworkCount) {
            const PlannedLesson &lesson = m_dice.pick(m_plan.lessons);
            if (lesson.deleted
                || (lesson.status != LessonStatus::completed
                    && lesson.status != LessonStatus::planned))
                continue;
            PlannedHomework homework;
            homework.student = lesson.student;
            homework.text = m_dice.pick(m_words.homeworkTasks);
            homework.dueDay = moscowDay(lesson.startsMs) + m_dice.pick(homeworkDelays);
            // Only homework already due draws an outcome: 75% done, 10% skipped, the rest still
            // assigned.
            if (homework.dueDay < today) {
                const int roll = m_dice.between(0, 99);
                homework.status = roll < 75 ? HomeworkStatus::done
                    : roll < 85             ? HomeworkStatus::skipped
                                            : HomeworkStatus::assigned;
            }
            homework.deleted = m_dice.chance(0.01);
            // Homework is created 10 minutes after its lesson ends.
            homework.createdMs = lesson.startsMs + (lesson.durationMinutes + 10) * msPerMinute;
            m_plan.homeworks.push_back(homework);
        }
        std::stable_sort(m_plan.homeworks.begin(), m_plan.homeworks.end(),
                         [](const PlannedHomework &a, const PlannedHomework &b) {
                             return a.createdMs < b.createdMs;
                         });
        for (PlannedHomework &homework : m_plan.homeworks)
            homework.id = m_ids.next("homework", homework.createdMs);
    }

    void addExpenses()
    {
        for (int i = 0; i < expenseCount; ++i) {
            PlannedExpense expense;
            // Expenses run from 200 to 15,000 in steps of 100.
            expense.amount = m_dice.between(2, 150) * 100;
            expense.spentMs = moscowMoment(m_dice.between(firstDay, today - 1), minuteOfWorkday());
            expense.category = m_dice.pick(m_words.expenseCategories);
            if (m_dice.chance(0.4))
                expense.comment = m_dice.pick(m_words.expenseComments);
            expense.deleted = m_dice.chance(0.01);
            m_plan.expenses.push_back(expense);
        }
        std::stable_sort(
            m_plan.expenses.begin(), m_plan.expenses.end(),
            [](const PlannedExpense &a, const PlannedExpense &b) { return a.spentMs < b.spentMs; });
        for (PlannedExpense &expense : m_plan.expenses)
            expense.id = m_ids.next("expense", expense.spentMs);
    }

    void addReminders()
    {
        for (int i = 0; i < reminderCount; ++i) {
            PlannedReminder reminder;
            // Reminders fall within the two years before today.
            const int day = m_dice.between(today - 730, today - 1);
            reminder.createdMs = moscowMoment(day, m_dice.between(8 * 60, 23 * 60));
            reminder.title = m_dice.pick(m_words.reminderTitles);
            reminder.dueLabel = m_dice.pick(m_words.reminderDueLabels);
            // Only reminders older than two weeks can be done.
            reminder.done = day < today - 14 && m_dice.chance(0.8);
            reminder.deleted = m_dice.chance(0.03);
            m_plan.reminders.push_back(reminder);
        }
        std::stable_sort(m_plan.reminders.begin(), m_plan.reminders.end(),
                         [](const PlannedReminder &a, const PlannedReminder &b) {
                             return a.createdMs < b.createdMs;
                         });
        for (PlannedReminder &reminder : m_plan.reminders)
            reminder.id = m_ids.next("reminder", reminder.createdMs);
    }

    LessonPriceRule effectiveRule(const PlannedStudentService &link) const
    {
        // A link's own rule overrides its service's rule.
        return link.rule.value_or(m_plan.services[std::size_t(link.service)].rule);
    }

    LessonPriceRule randomRule()
    {
        // Half the rules are hourly at 1,200 to 4,000 per hour, the other half fixed at 800 to
        // 4,000.
        if (m_dice.chance(0.5))
            return {LessonPricingMode::hourly, m_dice.between(12, 40) * 100};
        return {LessonPricingMode::fixed, m_dice.between(8, 40) * 100};
    }

    LessonDiscount randomDiscount()
    {
        // 60% of discounts are 5 to 25 percent, the rest fixed at 100 to 500.
        if (m_dice.chance(0.6))
            return {LessonDiscountType::percent, m_dice.between(5, 25)};
        return {LessonDiscountType::fixed, m_dice.between(1, 5) * 100};
    }

    // Any minute from 09:00 to 22:00 inclusive.
    int minuteOfWorkday() { return m_dice.between(9 * 60, 22 * 60); }

    // Members are initialised in this order; the constructor body then sets the plan's now.
    const PracticeWords &m_words = practiceWords();
    Dice m_dice;
    IdSource m_ids;
    PracticePlan m_plan;
};

} // namespace

// The same seed always yields the same plan.
PracticePlan makePracticePlan(std::uint64_t seed)
{
    return PlanBuilder(seed).build();
}

} // namespace kalinor::bench
