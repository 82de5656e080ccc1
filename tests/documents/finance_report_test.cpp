// The finance report: what it selects from a snapshot, and the PDF read back with poppler.

#include "document_fixtures.h"
#include "docx_test_support.h"
#include "pdf_test_support.h"
#include "support/printers.h"

#include "documents/finance_report.h"
#include "documents/report_layout.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kalinor::test {

namespace {

// pdftotext -layout of the fixture's PDF; the page ends with a form feed.
const char *const goldenFinance = R"(Финансовый отчёт
01.03.2026 — 31.03.2026


 Доход                                                     15 300 ₽

 Расходы                                                   7 450 ₽

 Остаток до налога                                         7 850 ₽

 Ориентировочный налог                                     912 ₽

 Остаток после налога                                      6 938 ₽

 Физлица 4%                                                3 300 ₽

 Юрлица/ИП 6.50%                                           12 000 ₽

 Текущие долги                                             1 200 ₽

 Текущие предоплаты                                        300 ₽



Оплаты
 Дата             Ученик                              Назначение               Плательщик        Сумма

 31.03.2026       Смирнова Анна                       предоплата               физлицо           1 500 ₽

 12.03.2026       Волков Пётр                         абонемент                юрлицо/ИП         12 000 ₽

 05.03.2026       Смирнова Анна                       занятие                  физлицо           1 800 ₽



Расходы
 Дата             Категория                      Комментарий                                     Сумма

 20.03.2026       Аренда                         Кабинет                                         5 000 ₽

 03.03.2026       Учебники                       Сборник задач                                   2 450 ₽



Балансы учеников на дату отчёта
 Ученик                                                    Предмет                             Баланс

 Смирнова Анна                                             Английский                          300 ₽

 Волков Пётр                                               Физика                              -1 200 ₽



Расчёт справочный. Kalinor не формирует чеки и декларации, не отправляет сведения в налоговую. Расходы не уменьшают
базу НПД или УСН «Доходы».
)"
                                  "\f";

// Both ends are inclusive days: the payment at 23:30 on the 31st falls inside, the one at midnight
// on 1 April does not.
const FinanceDateRange march {QDate(2026, 3, 1), QDate(2026, 3, 31)};

// Fills only the fields the report shows; everything else keeps the Student defaults.
Student student(const char *id, const char *lastName, const char *firstName, const char *subject,
                qint64 balance)
{
    Student s;
    s.id = u(id);
    s.lastName = u(lastName);
    s.firstName = u(firstName);
    s.subject = u(subject);
    s.balance = balance;
    return s;
}

Payment payment(const char *id, const char *studentId, qint64 amount, const QDateTime &paidAt,
                PaymentState state = PaymentState::paid,
                PaymentPurpose purpose = PaymentPurpose::lesson,
                PaymentPayerType payer = PaymentPayerType::individual)
{
    Payment p;
    p.id = u(id);
    p.studentId = u(studentId);
    p.amount = amount;
    p.paidAt = paidAt;
    p.status = state;
    p.purpose = purpose;
    p.payerType = payer;
    return p;
}

// Every date is in 2026, the year of the fixture's range.
QDateTime at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// Two students, the second archived with a debt; March payments of every state, two on the
// edges of the month, and two expenses.
TutorWorkspace fixtureWorkspace()
{
    TutorWorkspace::Data data;
    data.taxSettings.regime = TaxRegime::npd;
    // Basis points are hundredths of a percent: 400 is 4% and 650 is 6.50%, so the golden tax is 3
    // 300 × 4% = 132 plus 12 000 × 6.5% = 780, which is 912.
    data.taxSettings.individualRateBasisPoints = 400;
    data.taxSettings.legalEntityRateBasisPoints = 650;
    // The archived student with a debt still appears in the golden's balance table, as -1 200 ₽.
    Student archived = student("st-2", "Волков", "Пётр", "Физика", -1200);
    archived.archivedFlag = true;
    data.students = {student("st-1", "Смирнова", "Анна", "Английский", 300), archived};
    // Only p-1, p-2 and p-6 are paid and inside March, which gives the golden income: 1 800 + 12
    // 000 + 1 500 = 15 300.
    data.payments = {
        payment("p-1", "st-1", 1800, at(3, 5, 10)),
        payment("p-2", "st-2", 12000, at(3, 12, 18), PaymentState::paid, PaymentPurpose::package,
                PaymentPayerType::legalEntity),
        payment("p-3", "st-1", 900, at(3, 14, 9), PaymentState::pending),
        payment("p-4", "st-1", 700, at(3, 15, 9), PaymentState::failed),
        payment("p-5", "st-2", 500, at(3, 16, 9), PaymentState::refunded),
        payment("p-6", "st-1", 1500, at(3, 31, 23, 30), PaymentState::paid,
                PaymentPurpose::prepayment),
        payment("p-7", "st-1", 2500, at(4, 1, 0)),
        payment("p-8", "st-1", 1000, at(2, 28, 23, 59)),
    };
    Expense books;
    books.id = u("e-1");
    books.amount = 2450;
    books.spentAt = at(3, 3, 12);
    books.category = u("Учебники");
    books.comment = u("Сборник задач");
    // rent starts as a copy of books and then overwrites each field it needs, so both expenses set
    // the same fields.
    Expense rent = books;
    rent.id = u("e-2");
    rent.amount = 5000;
    rent.spentAt = at(3, 20, 12);
    rent.category = u("Аренда");
    rent.comment = u("Кабинет");
    // Books are listed before rent here, while the report puts rent first because it is newer.
    data.expenses = {books, rent};
    return TutorWorkspace(data);
}

// Keeps the order of the payments, so the comparison checks the sorting as well as the selection.
QStringList ids(const QList<Payment> &payments)
{
    QStringList result;
    for (const Payment &p : payments)
        result.append(p.id);
    return result;
}

class FinanceReportTest : public testing::Test
{
protected:
    // Computes the summary for the same range at fixtureNow, writes report.pdf into the temporary
    // folder and returns the path the service gives back.
    QString build(const FinanceDateRange &range, const TutorWorkspace &workspace)
    {
        return service.buildReport(
            folder.filePath(u("report.pdf")), range,
            FinanceSummaryCalculator::calculate(fixtureNow(), range, workspace), workspace);
    }

    QTemporaryDir folder;
    FinanceReportService service {folder.path(), fixtureClock()};
};

TEST_F(FinanceReportTest, SelectsThePaidPaymentsAndTheExpensesOfTheRangeNewestFirst)
{
    const TutorWorkspace workspace = fixtureWorkspace();
    // Only the selection is checked here, so an empty summary is passed.
    const FinanceReportData data = FinanceReportService::buildData(march, {}, workspace);
    // Pending, failed and refunded payments stay out; 23:30 on the last day is in, midnight
    // after it and the last minute before the first day are not.
    EXPECT_EQ(ids(data.payments), (QStringList {u("p-6"), u("p-2"), u("p-1")}));
    ASSERT_EQ(data.expenses.size(), 2);
    // The expense of the 20th comes before the one of the 3rd: newest first, as for payments.
    EXPECT_EQ(data.expenses[0].id, u("e-2"));
    EXPECT_EQ(data.periodText, u("01.03.2026 — 31.03.2026"));
}

TEST_F(FinanceReportTest, ReportReadsAsExpected)
{
    const QString expected = u(goldenFinance);
    EXPECT_EQ(pdfText(build(march, fixtureWorkspace())), expected);
}

TEST_F(FinanceReportTest, EmptyRangeAndNoStudentsShowTheirLines)
{
    // An empty workspace has no payments, expenses or students, so each section should print its
    // empty-state line in place of a table.
    const QStringList empty = squeezedLines(pdfText(build(march, TutorWorkspace())));
    for (const char *line :
         {"Доход 0 ₽", "Ориентировочный налог 0 ₽",
          "За период оплат нет.", "За период расходов нет.", "Ученики не добавлены."})
        EXPECT_TRUE(hasLine(empty, u(line))) << line << "\n" << empty.join(u("\n")).toStdString();
}

TEST_F(FinanceReportTest, NoTaxRegimeShowsNoTaxButTheStoredRates)
{
    // With no tax regime the tax is zero, but the rate rows still print the stored rates and split
    // the income: the default payer is an individual, so 10 000 goes to the 4% row and 0 to the
    // 6.50% row.
    TutorWorkspace::Data data;
    data.taxSettings.regime = TaxRegime::none;
    data.taxSettings.individualRateBasisPoints = 400;
    data.taxSettings.legalEntityRateBasisPoints = 650;
    data.students = {student("st-1", "Смирнова", "Анна", "Английский", 0)};
    data.payments = {payment("p-1", "st-1", 10000, at(3, 5, 10))};
    const QStringList text = squeezedLines(pdfText(build(march, TutorWorkspace(data))));
    for (const char *line :
         {"Доход 10 000 ₽", "Ориентировочный налог 0 ₽",
          "Физлица 4% 10 000 ₽", "Юрлица/ИП 6.50% 0 ₽"})
        EXPECT_TRUE(hasLine(text, u(line))) << line << "\n" << text.join(u("\n")).toStdString();
}

TEST_F(FinanceReportTest, RateIsWholeOrHasTwoDecimals)
{
    const struct
    {
        qint64 basisPoints;
        const char *text;
    } cases[] = {{400, "4%"},  {650, "6.50%"},   {0, "0%"},
                 {1, "0.01%"}, {1225, "12.25%"}, {2000, "20%"}};
    for (const auto &c : cases)
        EXPECT_EQ(FinanceReportService::rateText(c.basisPoints), u(c.text)) << c.basisPoints;
}

TEST_F(FinanceReportTest, MonthlyReportCoversTheWholeMonthInTheDefaultFile)
{
    // With no path given, the report goes under reports/ in the service folder and is named after
    // the first and last day of the month; 2028 is a leap year, so February ends on the 29th.
    const QString path =
        service.buildMonthlyReport(std::nullopt, QDate(2028, 2, 17), fixtureWorkspace());
    EXPECT_EQ(path,
              QDir(folder.path()).filePath(u("reports/kalinor_finance_20280201_20280229.pdf")));
    EXPECT_TRUE(squeezedLines(pdfText(path)).contains(u("01.02.2028 — 29.02.2028")));
}

TEST_F(FinanceReportTest, LongPaymentsTableContinuesOnFollowingPages)
{
    TutorWorkspace::Data data;
    data.students = {student("st-1", "Смирнова", "Анна", "Английский", 0)};
    for (int i = 0; i < 200; ++i) {
        // Days cycle through 1 to 31 and hours through 8 to 19, so every payment stays inside
        // March; amounts run from 10 000 to 10 199.
        data.payments.append(payment("p", "st-1", 10000 + i, at(3, 1 + i % 31, 8 + i % 12)));
        data.payments.last().id = u("p-") + QString::number(i);
    }
    const QString path = build(march, TutorWorkspace(data));
    const QString text = pdfText(path);
    const int pages = pdfPageCount(path);
    EXPECT_GE(pages, 3);
    // pdftotext ends each page with a form feed, so the count of form feeds must equal the page
    // count.
    EXPECT_EQ(text.count(QLatin1Char('\f')), pages);
    // Every row is there once, and the header row is repeated at the top of the next page.
    for (int i = 0; i < 200; ++i) {
        // Builds the amount as printed, with a space between thousands: i = 5 gives " 10 005 ₽".
        // Since i is below 1000, the leading part is always 10.
        const QString amount = u(" ") + QString::number(10 + i / 1000) + u(" ")
            + QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0')) + u(" ₽");
        EXPECT_EQ(text.count(amount), 1) << amount.toStdString();
    }
    // The text between the first and second form feeds is the second page.
    const QString secondPage = text.section(QLatin1Char('\f'), 1, 1);
    EXPECT_TRUE(squeezedLines(secondPage).value(0).startsWith(u("Дата Ученик Назначение")))
        << secondPage.left(200).toStdString();
}

TEST_F(FinanceReportTest, LongExpenseCommentRunsOverPagesWithEveryWordInside)
{
    TutorWorkspace::Data data;
    Expense expense;
    expense.id = u("e-1");
    expense.amount = 700;
    expense.spentAt = at(3, 10, 12);
    expense.category = u("Учебники");
    // A comment of 3000 numbered words is long enough to take more than one page.
    expense.comment = numberedWords(u("расход"), 3000);
    data.expenses = {expense};

    const QString path = build(march, TutorWorkspace(data));

    EXPECT_GE(pdfPageCount(path), 2);
    expectEveryWordInsideMargins(path, u("расход"), 3000, report::pageMargin);
}

TEST_F(FinanceReportTest, NoteIsGreyAndTheRestBlack)
{
    const QString path = build(march, fixtureWorkspace());
    constexpr int dpi = 150;
    // The image is in pixels at 150 dpi, while the word boxes from pdfPages are in PDF points.
    const QImage image = pdfPageImage(path, 1, dpi);
    const QList<PdfPage> pages = pdfPages(path);
    ASSERT_FALSE(image.isNull());
    ASSERT_FALSE(pages.isEmpty());
    // The ink of a word: the darkest grey inside its box, 0 (black) to 255 (white).
    const auto ink = [&](const QString &text) {
        for (const PdfWord &word : pages[0].words) {
            if (word.text != text)
                continue;
            // A point is 1/72 inch, so the box is scaled by 150/72 into pixels, rounded outward to
            // whole pixels and clipped to the image.
            const qreal scale = dpi / 72.0;
            const QRect box = QRectF(word.box.topLeft() * scale, word.box.size() * scale)
                                  .toAlignedRect()
                                  .intersected(image.rect());
            // Starts at white and keeps the lowest grey found, so a single dark pixel of a glyph
            // sets the ink.
            int darkest = 255;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x)
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
            }
            return darkest;
        }
        ADD_FAILURE() << "no word " << text.toStdString();
        return -1;
    };
    const struct
    {
        const char *word;
        int grey; // 0.38 of white for the note
    } cases[] = {{"Финансовый", 0}, {"Доход", 0},   {"Дата", 0},         {"Смирнова", 0},
                 {"Кабинет", 0},    {"Расчёт", 97}, {"справочный.", 97}, {"«Доходы».", 97}};
    // 97 is 0.38 × 255 rounded; the tolerance of 8 allows for anti-aliased glyph edges.
    for (const auto &c : cases)
        EXPECT_NEAR(ink(u(c.word)), c.grey, 8) << c.word;
}

TEST_F(FinanceReportTest, SameLongTextWrapsToEachColumnAndRowsGoOnOverPages)
{
    // One text as the name and as the subject of every student: each cell takes it in lines of
    // its own column's width (the name's column is the wider), and rows taller than what is
    // left of a page go on over the next ones, every line once, in order, inside its column.
    constexpr int rows = 12;
    // Sixty words per cell are enough to wrap over many lines in both columns; twelve such rows
    // need at least three pages.
    constexpr int words = 60;
    TutorWorkspace::Data data;
    for (int row = 0; row < rows; ++row) {
        Student student;
        student.id = u("st-") + QString::number(row);
        student.lastName = numberedWords(u("слово"), words);
        // The same text in both cells makes the two columns' line breaks depend only on their
        // widths.
        student.subject = student.lastName;
        student.balance = 1000 + row;
        data.students.append(student);
    }

    const QString path = build(march, TutorWorkspace(data));

    const QList<PdfPage> pages = pdfPages(path);
    ASSERT_GE(pages.size(), 3);
    const QStringList outside = wordsOutsideMargins(pages, report::pageMargin);
    EXPECT_TRUE(outside.isEmpty()) << outside.value(0).toStdString();
    // A column begins a cell's padding to the left of its title.
    const auto columnStart = [&](const QString &title) {
        for (const PdfWord &word : pages[0].words) {
            if (word.text == title)
                return word.box.left() - 6;
        }
        ADD_FAILURE() << "no column " << title.toStdString();
        return 0.0;
    };
    const qreal subjectColumn = columnStart(u("Предмет"));
    const qreal balanceColumn = columnStart(u("Баланс"));
    // One point of slack lets a word touch a column edge despite rounding in the extracted boxes.
    constexpr qreal slack = 1;
    const QRegularExpression numbered(QStringLiteral("^слово(\\d+)$"));
    QList<int> nameWords;
    QList<int> subjectWords;
    QStringList across;
    for (const PdfPage &page : pages) {
        for (const PdfWord &word : page.words) {
            const QRegularExpressionMatch match = numbered.match(word.text);
            if (!match.hasMatch())
                continue;
            // A word that ends before the subject column belongs to the name; one between the
            // subject and balance columns belongs to the subject; a word crossing an edge goes to
            // across.
            if (word.box.right() <= subjectColumn + slack)
                nameWords.append(match.captured(1).toInt());
            else if (word.box.left() >= subjectColumn - slack
                     && word.box.right() <= balanceColumn + slack)
                subjectWords.append(match.captured(1).toInt());
            else
                across.append(word.text);
        }
    }
    // The expected sequence is 1 to 60 repeated for each of the 12 rows; the words are read page
    // by page, so a cell cut by a page break must go on in order on the next page.
    QList<int> everyRow;
    for (int row = 0; row < rows; ++row) {
        for (int word = 1; word <= words; ++word)
            everyRow.append(word);
    }
    EXPECT_TRUE(across.isEmpty()) << across.join(u" ").toStdString();
    EXPECT_EQ(nameWords, everyRow);
    EXPECT_EQ(subjectWords, everyRow);
    const QString text = pdfText(path);
    for (int row = 0; row < rows; ++row) {
        // Balances 1000 + row print as "1 000" to "1 011"; row 7 gives "1 007", which must appear
        // exactly once.
        const QString amount = u("1 ") + QString::number(row).rightJustified(3, QLatin1Char('0'));
        EXPECT_EQ(text.count(amount), 1) << amount.toStdString();
    }
}

} // namespace

} // namespace kalinor::test
