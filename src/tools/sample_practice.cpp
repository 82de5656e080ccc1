/*
 * Seeds a database with demonstration records placed around a given day. A fixed table of seven
 * students drives the first loop. Each row becomes a student draft, and its subject picks one of
 * the first three teaching services added, with the student's own price as a fixed rule. The
 * student ids collected in that loop are then reached by position to attach today's lessons, a
 * two-week spread of afternoon lessons, a physics series, a package, payments, homework, reminders
 * and expenses. The ids and the table must therefore stay in the same order.
 */
#include "sample_practice.h"

#include "domain/lesson_series_service.h"
#include "store/local_tutor_database.h"

#include <QStringList>

namespace kalinor {

namespace {

// One sample row as UTF-8 literals; an empty personFirstName means the student has no contact
// person, and the contact person fields are then left empty too.
struct SampleStudent
{
    const char *lastName;
    const char *firstName;
    const char *middleName;
    const char *contact;
    const char *subject;
    // Used three ways: as the student's default price, as the fixed price of their one service,
    // and as the price of their lessons in the two-week loop.
    qint64 price;
    const char *personFirstName;
    const char *personRole;
    const char *personPhone;
};

// Seven rows. Later code reaches ids[0] to ids[6] and students[3] by position, so reordering or
// shortening this table changes which student gets which record.
const SampleStudent students[] = {
    {"Орлова", "Анна", "Сергеевна", "+7 912 345-67-01", "Английский язык", 1800, "Ольга", "мама", "+7 912 345-67-02"},
    {"Смирнов", "Михаил", "", "@misha_smirnov", "Математика", 2000, "Ирина", "мама", "+7 903 111-22-33"},
    {"Кузнецова", "Дарья", "Игоревна", "dasha.k@example.ru", "Английский язык", 1800, "", "", ""},
    {"Волков", "Артём", "", "+7 921 555-44-33", "Физика", 2200, "Андрей", "папа", "+7 921 555-44-30"},
    {"Лебедева", "София", "", "+7 916 222-10-10", "Математика", 2000, "", "", ""},
    {"Новиков", "Егор", "Павлович", "@egor_n", "Математика", 2000, "Павел", "папа", "+7 905 700-00-01"},
    {"Фёдорова", "Полина", "", "+7 926 333-44-55", "Английский язык", 1600, "", "", ""},
};

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

void writeSamplePractice(LocalTutorDatabase &db, QDate today)
{
    const QString english =
        db.addTeachingService({text("Английский язык"), 60, {LessonPricingMode::fixed, 1800}});
    const QString math = db.addTeachingService({text("Математика"), 60, {LessonPricingMode::hourly, 2000}});
    const QString physics = db.addTeachingService({text("Физика"), 90, {LessonPricingMode::hourly, 1500}});
    // Added for the list only: the subject mapping below never selects it, so no sample student is
    // linked to it.
    db.addTeachingService({text("Подготовка к ЕГЭ"), 90, {LessonPricingMode::fixed, 3000}});

    QStringList ids;
    for (const SampleStudent &s : students) {
        StudentDraft draft;
        draft.lastName = text(s.lastName);
        draft.firstName = text(s.firstName);
        draft.middleName = text(s.middleName);
        draft.contact = text(s.contact);
        draft.subject = text(s.subject);
        draft.defaultPrice = s.price;
        draft.contactPersonFirstName = text(s.personFirstName);
        // The contact person is given the student's surname, and only when a contact person is
        // named at all.
        draft.contactPersonLastName = *s.personFirstName ? text(s.lastName) : QString();
        draft.contactPersonRole = text(s.personRole);
        draft.contactPersonPhone = text(s.personPhone);
        // Rows with a contact person put the contract in that person's name; the rest contract
        // with the student.
        draft.contractParty = *s.personFirstName ? ContractParty::contactPerson : ContractParty::student;
        const QString id = db.addStudent(draft);
        ids.append(id);
        const QString subject = text(s.subject);
        // Any subject other than mathematics and physics falls through to the English service.
        const QString service = subject == text("Математика") ? math
            : subject == text("Физика")                         ? physics
                                                                : english;
        // Leaves the student with exactly one service, priced as a fixed rule at the student's own
        // price, even where the service itself is hourly.
        db.replaceStudentServices(
            {{id, service, LessonPriceRule{LessonPricingMode::fixed, s.price}, std::nullopt}}, id);
    }

    // Today: two lessons held, three still to come.
    const auto at = [&](int dayOffset, int hour, int minute = 0) {
        // Local date-time dayOffset days from today, e.g. at(-2, 18) is 18:00 two days ago.
        return QDateTime(today.addDays(dayOffset), QTime(hour, minute));
    };
    const QString heldFirst = db.addLesson(ids[0], at(0, 9), 60, text("Present Perfect"), 1800);
    const QString heldSecond = db.addLesson(ids[1], at(0, 11), 60, text("Квадратные уравнения"), 2000);
    db.updateLessonStatus(heldFirst, LessonStatus::completed);
    db.updateLessonStatus(heldSecond, LessonStatus::completed);
    // Only the first held lesson gets a payment; the second stays completed but unpaid.
    db.addPayment(ids[0], 1800, at(0, 10), PaymentPurpose::lesson, PaymentPayerType::individual, heldFirst);
    db.addLesson(ids[2], at(0, 15, 30), 60, text("Эссе"), 1800);
    // 90 minutes at the student's 2200 per hour: 2200 × 1.5 = 3300.
    db.addLesson(ids[3], at(0, 17), 90, text("Законы Ньютона"), 3300);
    db.addLesson(ids[4], at(0, 19), 60, QString(), 2000);

    // The rest of the fortnight.
    for (int day = -7; day <= 7; ++day) {
        if (day == 0)
            continue;
        // Cycles through the students by day; the +14 keeps the operand non-negative, so day -7
        // gives 7 % 7 = 0 and day 1 gives 15 % 7 = 1.
        const int student = (day + 14) % int(ids.size());
        const QString lesson = db.addLesson(ids[student], at(day, 16), 60, QString(), students[student].price);
        // Past days are marked held, except three days ago, which is canceled; future days keep
        // the status addLesson gives them.
        if (day < 0)
            db.updateLessonStatus(lesson, day == -3 ? LessonStatus::canceled : LessonStatus::completed);
    }
    // A weekly series on Tuesdays and Thursdays at 18:30, from a fortnight ago for six weeks.
    LessonSeriesDraft series;
    series.studentId = ids[3];
    series.serviceId = physics;
    series.startsOn = today.addDays(-14);
    series.endsOn = today.addDays(28);
    series.durationMinutes = 90;
    series.topic = text("Механика");
    series.priceRule = {LessonPricingMode::fixed, students[3].price};
    // Each slot is a weekday number and a start in minutes from midnight: 18 * 60 + 30 = 1110,
    // which is 18:30.
    series.slots = {{2, 18 * 60 + 30}, {4, 18 * 60 + 30}};
    // The occurrences are generated from the draft and passed in with it, so the series and its
    // lessons are written in one call.
    db.createLessonSeries(series, generateLessonOccurrences(series));
    db.addLessonPackage(ids[5], text("Абонемент 8 занятий"), 8, 15000, at(-10, 12), today.addDays(50));
    db.addPayment(ids[6], 5000, at(-2, 18), PaymentPurpose::prepayment, PaymentPayerType::individual);
    db.addHomework(ids[0], text("Упражнения 5–7 на с. 42"), today.addDays(2));
    db.addHomework(ids[1], text("Задачи 12–18"), today.addDays(1));
    db.addReminder(text("Подготовить пробный вариант ЕГЭ"), text("сегодня"));
    db.addReminder(text("Позвонить маме Артёма"), text("19:00"));
    db.addReminder(text("Продлить абонемент Егору"), text("завтра"));
    db.addExpense(2400, text("Учебники"), text("Cambridge English"), at(-5, 12));
    db.addExpense(900, text("Связь"), QString(), at(-1, 12));
}

} // namespace kalinor
