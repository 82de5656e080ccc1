/*
 * Checks TutorWorkspace lookups and the arithmetic of lesson payments. A lesson's paid amount sums
 * only its payments that have the lesson purpose, the paid state and no package. The remaining and
 * overpaid amounts compare that sum with the lesson price, and a lesson paid through a package
 * owes nothing. Lookups by an unknown id throw StateError, while the paid amount of an unknown
 * lesson is zero.
 */
#include "domain/errors.h"
#include "domain/tutor_workspace.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace kalinor {
namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Every payment belongs to st-1, and the defaults make a paid lesson payment with no package, so
// each case changes only one of these.
Payment payment(const char *id, qint64 amount, std::optional<QString> lessonId,
                PaymentPurpose purpose = PaymentPurpose::lesson,
                PaymentState state = PaymentState::paid, std::optional<QString> packageId = {})
{
    Payment p;
    p.id = s(id);
    p.studentId = s("st-1");
    p.amount = amount;
    p.purpose = purpose;
    p.status = state;
    p.lessonId = std::move(lessonId);
    p.packageId = std::move(packageId);
    return p;
}

// Lessons default to unpaid; here only inPackage changes the outcome.
Lesson lesson(const char *id, qint64 price, PaymentStatus paymentStatus = PaymentStatus::unpaid)
{
    Lesson l;
    l.id = s(id);
    l.studentId = s("st-1");
    l.price = price;
    l.paymentStatus = paymentStatus;
    return l;
}

TEST(TutorWorkspace, LessonAmountsCountOnlyPaidLessonPayments)
{
    TutorWorkspace::Data data;
    data.lessons = {lesson("l-1", 1000), lesson("l-2", 1500), lesson("l-3", 1200),
                    lesson("l-4", 2000, PaymentStatus::inPackage)};
    data.payments = {
        payment("p-1", 700, s("l-1")),
        payment("p-2", 500, s("l-1")),
        // None of these count: another purpose, not paid, also linked to a package.
        payment("p-3", 900, s("l-2"), PaymentPurpose::prepayment),
        payment("p-4", 900, s("l-2"), PaymentPurpose::lesson, PaymentState::refunded),
        payment("p-5", 900, s("l-2"), PaymentPurpose::lesson, PaymentState::paid, s("pkg-1")),
        payment("p-6", 400, s("l-3")),
    };
    const TutorWorkspace workspace(std::move(data));

    struct Case
    {
        const char *lesson;
        qint64 paid, remaining, overpaid;
    } cases[] = {
        {"l-1", 1200, 0, 200}, // overpaid: nothing remains
        {"l-2", 0, 1500, 0},
        {"l-3", 400, 800, 0},
        {"l-4", 0, 0, 0}, // in a package: nothing to pay even without payments
    };
    // For l-1, 700 + 500 = 1200 against a price of 1000, so 200 is overpaid and nothing remains.
    // For l-3, 1200 - 400 = 800 remains. l-2 owes its full 1500 because none of its payments
    // count.
    for (const auto &c : cases) {
        // Dereferenced without a check, since every case names a lesson listed above.
        const Lesson &l = *std::find_if(workspace.lessons().cbegin(), workspace.lessons().cend(),
                                        [&](const Lesson &x) { return x.id == s(c.lesson); });
        EXPECT_EQ(workspace.lessonPaidAmount(l.id), c.paid) << c.lesson;
        EXPECT_EQ(workspace.lessonRemainingAmount(l), c.remaining) << c.lesson;
        EXPECT_EQ(workspace.lessonOverpaymentAmount(l), c.overpaid) << c.lesson;
    }
    EXPECT_EQ(workspace.lessonPaidAmount(s("unknown")), 0);
    EXPECT_EQ(workspace.lessonById(s("l-3")).price, 1200);
    EXPECT_THROW(workspace.lessonById(s("unknown")), StateError);
}

TEST(TutorWorkspace, StudentByIdAndPackagesForStudent)
{
    TutorWorkspace::Data data;
    Student first;
    first.id = s("st-1");
    first.name = s("Первый");
    Student duplicate = first;
    duplicate.name = s("Второй с тем же id");
    Student other;
    other.id = s("st-2");
    data.students = {first, duplicate, other};
    for (const char *id : {"pkg-a", "pkg-b", "pkg-c"}) {
        LessonPackage package;
        package.id = s(id);
        package.studentId = s(id) == s("pkg-b") ? s("st-2") : s("st-1");
        data.lessonPackages.append(package);
    }
    const TutorWorkspace workspace(std::move(data));

    // When two students share st-1, the first one in loaded order is returned.
    EXPECT_EQ(workspace.studentById(s("st-1")).name, s("Первый"));
    EXPECT_EQ(workspace.studentById(s("st-2")).id, s("st-2"));
    EXPECT_THROW(workspace.studentById(s("missing")), StateError);

    // The packages of st-1 come back in loaded order, with pkg-b skipped.
    const auto packages = workspace.packagesForStudent(s("st-1"));
    // ASSERT ends the test before the indexing below if the size is wrong.
    ASSERT_EQ(packages.size(), 2);
    EXPECT_EQ(packages[0].id, s("pkg-a"));
    EXPECT_EQ(packages[1].id, s("pkg-c"));
    EXPECT_TRUE(workspace.packagesForStudent(s("st-3")).isEmpty());
}

} // namespace
} // namespace kalinor
