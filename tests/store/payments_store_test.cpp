/*
 * Tests the store's payment and expense operations: the checks that addPayment and updatePayment
 * run and the order they run in, the lesson payment status that follows the payments naming a
 * lesson, archiving, package sales, and rollback when a database write fails. SetUp creates two
 * students, a 1500 lesson for the first at 15:00 on day, and a four-lesson package sold to that
 * student for 8000. pay adds a payment at 16:00 on the same day, for the first student unless
 * another is named. The tests read results back with raw SQL, and dumpAllTables shows that a
 * refused or failed call left nothing behind.
 */
#include "support/store_fixture.h"

namespace kalinor::test {
namespace {

class PaymentsStoreTest : public StoreTest
{
protected:
    void SetUp() override
    {
        student = store().addStudent(studentNamed("Анна"));
        other = store().addStudent(studentNamed("Борис"));
        lesson = store().addLesson(student, QDateTime(day, QTime(15, 0)), 60, {}, 1500);
        // addLessonPackage's result is not kept, so the package id is read back from the table,
        // which holds only this one row at this point.
        store().addLessonPackage(student, {}, 4, 8000, QDateTime(day, QTime(9, 0)),
                                 day.addDays(30));
        package = scalar("SELECT id FROM lesson_packages;");
    }

    void pay(qint64 amount, PaymentPurpose purpose = PaymentPurpose::lesson,
             std::optional<QString> lessonId = {}, std::optional<QString> packageId = {},
             const QString &who = {})
    {
        // An empty who stands for the SetUp student.
        store().addPayment(who.isEmpty() ? student : who, amount, QDateTime(day, QTime(16, 0)),
                           purpose, PaymentPayerType::individual, lessonId, packageId);
    }

    // rowid grows with each insert, so the highest rowid is the newest payment.
    QString lastPayment() { return scalar("SELECT id FROM payments ORDER BY rowid DESC LIMIT 1;"); }
    QString lessonPaymentStatus()
    {
        // Reads the earliest inserted lesson, which is the SetUp lesson of 1500.
        return scalar("SELECT payment_status FROM lessons ORDER BY rowid LIMIT 1;");
    }

    const QDate day {2026, 3, 10};
    QString student, other, lesson, package;
};

TEST_F(PaymentsStoreTest, RulesAreCheckedInOrder)
{
    // A 900 lesson of the other student, used to check that a payment cannot name someone else's
    // lesson.
    const QString otherLesson = store().addLesson(other, QDateTime(day, QTime(9, 0)), 60, {}, 900);
    const QString missing = QStringLiteral("missing");
    struct Case
    {
        QString who;
        qint64 amount;
        PaymentPurpose purpose;
        std::optional<QString> lessonId, packageId;
        // The cases run in the order the checks fire. Amount comes first, then naming both a
        // lesson and a package, then an unknown student, then a link that does not fit the student
        // or the purpose. Each case passes the earlier checks and fails only its own.
        const char *message;
    } cases[] = {
        // The amount comes first, even for a student that does not exist.
        {missing, 0, PaymentPurpose::lesson, lesson, package,
         "Сумма оплаты должна быть больше нуля"},
        {student, 100, PaymentPurpose::lesson, lesson, package, "Выберите занятие или абонемент"},
        {missing, 100, PaymentPurpose::lesson, lesson, {}, "Ученик не найден"},
        {student,
         100,
         PaymentPurpose::lesson,
         missing,
         {},
         "Оплата должна соответствовать ученику и занятию"},
        {student,
         100,
         PaymentPurpose::prepayment,
         lesson,
         {},
         "Оплата должна соответствовать ученику и занятию"},
        {student,
         100,
         PaymentPurpose::lesson,
         otherLesson,
         {},
         "Оплата должна соответствовать ученику и занятию"},
        {student,
         100,
         PaymentPurpose::package,
         {},
         missing,
         "Оплата должна соответствовать ученику и абонементу"},
        {student,
         100,
         PaymentPurpose::lesson,
         {},
         package,
         "Оплата должна соответствовать ученику и абонементу"},
        {other,
         100,
         PaymentPurpose::package,
         {},
         package,
         "Оплата должна соответствовать ученику и абонементу"},
    };
    const QString before = dumpAllTables();
    for (const auto &c : cases)
        expectError<InvalidArgument>(
            [&] { pay(c.amount, c.purpose, c.lessonId, c.packageId, c.who); }, c.message);
    // None of the refused calls may write anything.
    EXPECT_EQ(dumpAllTables(), before);

    // Unlinked payments of any purpose pass.
    for (auto purpose : enumValues<PaymentPurpose>())
        EXPECT_NO_THROW(pay(1, purpose));
    // A package payment naming a package of the same student passes.
    EXPECT_NO_THROW(pay(8000, PaymentPurpose::package, {}, package));
}

// payer_type comes from the argument, while status 'paid' and provider 'manual' are filled by the
// store. paid_at is stored as the instant text of the given time.
TEST_F(PaymentsStoreTest, NewPaymentRow)
{
    store().addPayment(student, 1500, QDateTime(day, QTime(16, 0)), PaymentPurpose::lesson,
                       PaymentPayerType::legalEntity, lesson);
    const QString id = lastPayment();
    EXPECT_TRUE(id.startsWith(QStringLiteral("payment-")));
    EXPECT_EQ(scalar("SELECT amount || '|' || paid_at || '|' || purpose || '|' || payer_type || "
                     "'|' || status || '|' || provider || '|' || IFNULL(provider_payment_id, '-') "
                     "|| '|' || IFNULL(package_id, '-') || '|' || is_deleted FROM payments "
                     "ORDER BY rowid DESC LIMIT 1;"),
              QStringLiteral("1500|") + instantText(QDateTime(day, QTime(16, 0)))
                  + QStringLiteral("|lesson|legalEntity|paid|manual|-|-|0"));
}

TEST_F(PaymentsStoreTest, LessonStatusFollowsItsPayments)
{
    // 1000 against 1500 is short, so the lesson stays unpaid. Adding 500 makes exactly 1500, and a
    // sum equal to the price counts as paid.
    pay(1000, PaymentPurpose::lesson, lesson);
    EXPECT_EQ(lessonPaymentStatus(), QStringLiteral("unpaid"));
    pay(500, PaymentPurpose::lesson, lesson);
    EXPECT_EQ(lessonPaymentStatus(), QStringLiteral("paid"));
    const QString second = lastPayment();
    store().archivePayment(second);
    // Archived payments drop out of the sum, leaving 1000, so the status goes back to unpaid.
    EXPECT_EQ(lessonPaymentStatus(), QStringLiteral("unpaid"));
    // Archiving again is silent and only moves deleted_at; unknown ids are silent too.
    m_clock->set(QDateTime(QDate(2026, 12, 20), QTime(8, 0), Qt::UTC));
    store().archivePayment(second);
    EXPECT_EQ(scalar("SELECT deleted_at FROM payments ORDER BY rowid DESC LIMIT 1;"),
              QStringLiteral("2026-12-20T08:00:00.000Z"));
    EXPECT_NO_THROW(store().archivePayment(QStringLiteral("payment-x")));

    // Together with the first 1000, and without the archived 500, the sum is 2000: paid, with 500
    // over and nothing remaining.
    pay(1000, PaymentPurpose::lesson, lesson); // 2000 for a 1500 lesson
    EXPECT_EQ(lessonPaymentStatus(), QStringLiteral("paid"));
    const auto workspace = store().loadWorkspace();
    const Lesson &loaded = workspace.lessons()[0];
    EXPECT_EQ(workspace.lessonOverpaymentAmount(loaded), 500);
    EXPECT_EQ(workspace.lessonRemainingAmount(loaded), 0);
}

TEST_F(PaymentsStoreTest, CorrectingPayments)
{
    pay(1500, PaymentPurpose::lesson, lesson);
    const QString id = lastPayment();
    const QDateTime later(day.addDays(1), QTime(11, 0));

    // The link stays, so the student and the purpose must still fit the lesson.
    expectError<InvalidArgument>(
        [&] {
            // updatePayment takes no lesson argument and keeps the existing link, so moving the
            // payment to another student breaks the match with the lesson.
            store().updatePayment(id, other, 1500, later, PaymentPurpose::lesson,
                                  PaymentPayerType::individual);
        },
        "Оплата должна соответствовать ученику и занятию");
    expectError<InvalidArgument>(
        [&] {
            store().updatePayment(id, student, 0, later, PaymentPurpose::lesson,
                                  PaymentPayerType::individual);
        },
        "Сумма оплаты должна быть больше нуля");

    // The link to the lesson is kept. 1200 is under the lesson price, so the status becomes unpaid
    // again.
    store().updatePayment(id, student, 1200, later, PaymentPurpose::lesson,
                          PaymentPayerType::legalEntity);
    EXPECT_EQ(scalar("SELECT amount || '|' || paid_at || '|' || payer_type || '|' || lesson_id "
                     "FROM payments WHERE lesson_id IS NOT NULL;"),
              QStringLiteral("1200|") + instantText(later) + QStringLiteral("|legalEntity|")
                  + lesson);
    EXPECT_EQ(lessonPaymentStatus(), QStringLiteral("unpaid"));

    store().archivePayment(id);
    // Unlike archivePayment, updatePayment treats an archived payment like an unknown id.
    expectError<StateError>(
        [&] {
            store().updatePayment(id, student, 1500, later, PaymentPurpose::lesson,
                                  PaymentPayerType::individual);
        },
        "Оплата не найдена");
    expectError<StateError>(
        [&] {
            store().updatePayment(QStringLiteral("payment-x"), student, 1500, later,
                                  PaymentPurpose::lesson, PaymentPayerType::individual);
        },
        "Оплата не найдена");
}

TEST_F(PaymentsStoreTest, PaymentOfALessonThatWentIntoAPackageCanNoLongerBeSaved)
{
    pay(700, PaymentPurpose::lesson, lesson);
    const QString id = lastPayment();
    // Put the lesson into the package the way an older file could hold it.
    exec(("UPDATE lessons SET payment_status = 'inPackage', package_id = '" + package.toStdString()
          + "';")
             .c_str());
    expectError<InvalidArgument>(
        [&] {
            store().updatePayment(id, student, 700, QDateTime(day, QTime(16, 0)),
                                  PaymentPurpose::lesson, PaymentPayerType::individual);
        },
        "Занятие уже учтено в абонементе");
    expectError<InvalidArgument>([&] { pay(100, PaymentPurpose::lesson, lesson); },
                                 "Занятие уже учтено в абонементе");
}

TEST_F(PaymentsStoreTest, SellingAPackageStoresItWithItsPayment)
{
    // A package sold without a title is stored as Абонемент, with no lessons used. valid_until is
    // the local date day+30, 2026-04-09, at midnight with no zone suffix.
    EXPECT_EQ(scalar("SELECT title || '|' || total_lessons || '|' || used_lessons || '|' || price "
                     "|| '|' || valid_until || '|' || status FROM lesson_packages;"),
              utf8("Абонемент|4|0|8000|2026-04-09T00:00:00.000|active"));
    // The payment written with the package has purpose package, no lesson, and the same paid_at as
    // the package.
    EXPECT_EQ(scalar("SELECT amount || '|' || purpose || '|' || payer_type || '|' || package_id || "
                     "'|' || IFNULL(lesson_id, '-') || '|' || (paid_at = (SELECT paid_at FROM "
                     "lesson_packages)) FROM payments;"),
              QStringLiteral("8000|package|individual|") + package + QStringLiteral("|-|1"));

    store().addLessonPackage(student, utf8("  Интенсив  "), 8, 15000, QDateTime(day, QTime(9, 0)),
                             day);
    // The title is stored trimmed.
    EXPECT_EQ(scalar("SELECT title FROM lesson_packages ORDER BY rowid DESC LIMIT 1;"),
              utf8("Интенсив"));

    const QString before = dumpAllTables();
    // When the payment insert fails, the package insert must be rolled back with it.
    failWrites("INSERT ON payments");
    EXPECT_THROW(store().addLessonPackage(student, {}, 4, 8000, QDateTime(day, QTime(9, 0)), day),
                 StorageError);
    EXPECT_EQ(dumpAllTables(), before); // never a package without its payment
}

TEST_F(PaymentsStoreTest, DatabaseFailureRollsPaymentsBack)
{
    pay(1500, PaymentPurpose::lesson, lesson);
    const QString id = lastPayment();
    const QString before = dumpAllTables();
    // Both calls recompute the lesson, and that update fails. The payment insert and the archiving
    // must then roll back together with it, leaving the dump unchanged.
    failWrites("UPDATE ON lessons"); // the recomputation of the lesson fails
    EXPECT_THROW(pay(100, PaymentPurpose::lesson, lesson), StorageError);
    EXPECT_THROW(store().archivePayment(id), StorageError);
    EXPECT_EQ(dumpAllTables(), before);
}

TEST_F(PaymentsStoreTest, ExpenseRules)
{
    struct Case
    {
        qint64 amount;
        const char *category;
        const char *message, *field, *value;
    } cases[] = {
        {0, "Книги", "Сумма должна быть больше 0", "amount", "0"},
        {-5, "   ", "Сумма должна быть больше 0", "amount", "-5"},
        {10, " \t ", "Укажите категорию", "category", " \t "},
    };
    // An amount of 0 or less is reported before the category is checked, so -5 with a blank
    // category names the amount. A category of only whitespace counts as missing. field and value
    // carry the raw input.
    for (const auto &c : cases) {
        try {
            store().addExpense(c.amount, utf8(c.category), {}, QDateTime(day, QTime(12, 0)));
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const InvalidArgument &error) {
            EXPECT_EQ(error.message(), utf8(c.message));
            EXPECT_EQ(error.field(), utf8(c.field));
            EXPECT_EQ(error.value(), utf8(c.value));
        }
    }

    const QDateTime spent(day, QTime(12, 0));
    // Category and comment are stored trimmed, and a new expense has no deleted_at.
    const QString id = store().addExpense(350, utf8("  Канцтовары "), utf8(" тетради "), spent);
    EXPECT_TRUE(id.startsWith(QStringLiteral("expense-")));
    EXPECT_EQ(scalar("SELECT amount || '|' || spent_at || '|' || category || '|' || comment || '|' "
                     "|| is_deleted || '|' || IFNULL(deleted_at, '-') FROM expenses;"),
              QStringLiteral("350|") + instantText(spent) + utf8("|Канцтовары|тетради|0|-"));

    store().updateExpense(id, 400, utf8("Книги"), {}, spent.addDays(1));
    // The comment is set to empty by the update. Had it been NULL, the concatenation would have
    // been NULL rather than 400Книги.
    EXPECT_EQ(scalar("SELECT amount || category || comment FROM expenses;"), utf8("400Книги"));
    expectError<StateError>(
        [&] { store().updateExpense(QStringLiteral("expense-x"), 1, utf8("Книги"), {}, spent); },
        "Расход не найден");

    store().archiveExpense(id);
    // Unlike payments, archiving an expense twice, or updating an archived one, reports it as not
    // found. Archived expenses are also left out of the loaded workspace.
    expectError<StateError>([&] { store().archiveExpense(id); }, "Расход не найден");
    expectError<StateError>([&] { store().updateExpense(id, 1, utf8("Книги"), {}, spent); },
                            "Расход не найден");
    EXPECT_TRUE(store().loadWorkspace().expenses().isEmpty());
}

} // namespace
} // namespace kalinor::test
