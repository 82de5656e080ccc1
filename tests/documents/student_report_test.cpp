// The monthly report of one student, read back with poppler.

#include "document_fixtures.h"
#include "docx_test_support.h"
#include "pdf_test_support.h"
#include "support/printers.h"

#include "documents/report_layout.h"
#include "documents/student_report.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kalinor::test {

namespace {

// pdftotext -layout of the fixture's PDF; the page ends with a form feed.
const char *const goldenStudentReport = R"(Отчет по ученику
Смирнова Анна Игоревна · Английский
март 2026


 Проведено занятий                                       1

 Начислено                                               2 000 ₽

 Оплачено                                                4 000 ₽

 Текущий баланс                                          -500 ₽



Занятия
 Дата              Тема                                                      Статус            Стоимость

 03.03.2026        Артикли                                                   проведено         2 000 ₽

 10.03.2026        Без темы                                                  отменено          1 800 ₽

 31.03.2026        Времена                                                   запланировано     2 000 ₽



Домашние задания
 Срок              Задание                                                                   Статус

 17.03.2026        Упражнения 4–6                                                            выполнено



Оплаты
 Дата              Назначение                                                                Сумма

 02.03.2026        предоплата                                                                4 000 ₽

 20.03.2026        занятие                                                                   1 000 ₽



Отчет является рабочей сводкой преподавателя. Приложение не формирует налоговые чеки, НПД и фискальные
документы.
)"
                                        "\f";

// A 60-minute lesson whose price and base price are the same, with the given status and topic.
Lesson lesson(const char *id, const char *studentId, const QDateTime &startsAt, LessonStatus status,
              qint64 price, const char *topic)
{
    Lesson l;
    l.id = u(id);
    l.studentId = u(studentId);
    l.startsAt = startsAt;
    l.durationMinutes = 60;
    l.status = status;
    l.price = price;
    l.basePrice = price;
    l.topic = u(topic);
    return l;
}

// A payment of the given amount, state and purpose, made at a set time.
Payment payment(const char *id, const char *studentId, qint64 amount, const QDateTime &paidAt,
                PaymentState state, PaymentPurpose purpose)
{
    Payment p;
    p.id = u(id);
    p.studentId = u(studentId);
    p.amount = amount;
    p.paidAt = paidAt;
    p.status = state;
    p.purpose = purpose;
    return p;
}

// A moment in 2026 on the whole hour, used to place lessons on either side of the month's borders.
QDateTime at(int month, int day, int hour)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0));
}

// March 2026 of the fixture student: a held lesson, a cancelled one without a topic, one late on
// the last evening, one at midnight of April 1; homework; a paid and a refunded payment; and a
// lesson of another student.
TutorWorkspace fixtureWorkspace()
{
    TutorWorkspace::Data data;
    Student other;
    other.id = u("st-2");
    other.name = u("Волков Пётр");
    data.students = {fixtureStudent(), other};
    // The lessons are listed out of date order, and l-3 (23:00, 31 March) stands beside l-4
    // (00:00, 1 April). Only l-1 is completed, so the golden text counts 1 lesson and charges 2
    // 000 ₽. The planned l-3 is listed with its price but adds nothing to the charge, and the
    // other student's l-5 is left out.
    data.lessons = {
        lesson("l-4", "st-1", at(4, 1, 0), LessonStatus::completed, 2000, "Апрель"),
        lesson("l-3", "st-1", at(3, 31, 23), LessonStatus::planned, 2000, "Времена"),
        lesson("l-1", "st-1", at(3, 3, 16), LessonStatus::completed, 2000, "Артикли"),
        lesson("l-2", "st-1", at(3, 10, 16), LessonStatus::canceled, 1800, ""),
        lesson("l-5", "st-2", at(3, 12, 16), LessonStatus::completed, 2500, "Чужое"),
    };
    Homework homework;
    homework.id = u("h-1");
    homework.studentId = u("st-1");
    homework.text = u("Упражнения 4–6");
    homework.dueDate = QDate(2026, 3, 17);
    homework.status = HomeworkStatus::done;
    data.homeworks = {homework};
    // p-2 comes first here yet prints second, after the 2 March prepayment, because the table is
    // ordered by date.
    data.payments = {
        payment("p-2", "st-1", 1000, at(3, 20, 12), PaymentState::refunded, PaymentPurpose::lesson),
        payment("p-1", "st-1", 4000, at(3, 2, 12), PaymentState::paid, PaymentPurpose::prepayment),
    };
    return TutorWorkspace(data);
}

class StudentReportTest : public testing::Test
{
protected:
    // Writes the report to a fixed file in the temporary folder and returns the path the service
    // gives back, which the tests then read with poppler.
    QString build(QDate month, const TutorWorkspace &workspace)
    {
        return service.buildMonthlyReport(folder.filePath(u("report.pdf")), month, fixtureStudent(),
                                          workspace);
    }

    // Declared before service, so the temporary folder exists when the service is built from its
    // path: members are initialised in declaration order.
    QTemporaryDir folder;
    StudentReportService service {folder.path()};
};

TEST_F(StudentReportTest, ReportReadsAsExpected)
{
    // The cancelled lesson is listed but neither counted nor charged; the refunded payment is
    // listed but not paid; the lesson at midnight of April 1 belongs to April.
    const QString expected = u(goldenStudentReport);
    // Any date in March selects the whole month. The comparison is exact, so changing a column
    // width, a label or the footer wording means updating goldenStudentReport.
    EXPECT_EQ(pdfText(build(QDate(2026, 3, 15), fixtureWorkspace())), expected);
}

TEST_F(StudentReportTest, MonthWithoutRecordsShowsEmptySectionsAndTheBalance)
{
    // May holds no records, so every section prints its empty-period line, while the expected
    // balance is the same -500 ₽ as in March. Lines are squeezed before comparing, so column
    // spacing does not matter.
    const QStringList text = squeezedLines(pdfText(build(QDate(2026, 5, 1), fixtureWorkspace())));
    for (const char *line :
         {"май 2026", "Проведено занятий 0", "Начислено 0 ₽", "Оплачено 0 ₽",
          "Текущий баланс -500 ₽", "За период занятий нет.",
          "За период домашних заданий нет.", "За период оплат нет."})
        EXPECT_TRUE(hasLine(text, u(line))) << line << "\n" << text.join(u("\n")).toStdString();
}

TEST_F(StudentReportTest, LongHomeworkRunsOverPagesWithEveryWordInside)
{
    TutorWorkspace::Data data;
    data.students = {fixtureStudent()};
    Homework homework;
    homework.id = u("h-1");
    homework.studentId = u("st-1");
    // 5000 numbered words in one homework row force the row across several pages, and the
    // assertion below requires at least three.
    homework.text = numberedWords(u("задание"), 5000);
    homework.dueDate = QDate(2026, 3, 17);
    data.homeworks = {homework};

    const QString path = build(QDate(2026, 3, 1), TutorWorkspace(data));

    expectEveryWordInsideMargins(path, u("задание"), 5000, report::pageMargin);
    // The row goes on over the following pages, each headed by the table's header row: the
    // topmost line of every page after the first is the header.
    const QList<PdfPage> pages = pdfPages(path);
    ASSERT_GE(pages.size(), 3);
    // Starts at index 1, the second page. The top line is every word whose top lies within 1 point
    // of the highest word's top, so the words of one line still count together when their boxes
    // differ slightly.
    for (qsizetype page = 1; page < pages.size(); ++page) {
        qreal top = pages[page].size.height();
        for (const PdfWord &word : pages[page].words)
            top = std::min(top, word.box.top());
        QStringList topLine;
        for (const PdfWord &word : pages[page].words) {
            if (word.box.top() < top + 1)
                topLine.append(word.text);
        }
        EXPECT_EQ(topLine, QStringList({u("Срок"), u("Задание"), u("Статус")}))
            << "page " << page + 1;
    }
}

TEST_F(StudentReportTest, MonthIsNamedInLowerCase)
{
    const char *const names[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                 "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
    for (int month = 1; month <= 12; ++month) {
        // Day 28 exists in every month, February included, so each of the twelve dates is valid.
        EXPECT_EQ(StudentReportService::monthText(QDate(2027, month, 28)),
                  u(names[month - 1]) + u(" 2027"));
    }
}

TEST_F(StudentReportTest, WritesTheDefaultFileInTheReportsFolder)
{
    // With no path the service picks its own. The file goes in reports/ in its folder, and its
    // name is built from the student's full name with underscores for spaces plus the year and
    // two-digit month of the date, 2026_03 for 31 March.
    const QString path = service.buildMonthlyReport(std::nullopt, QDate(2026, 3, 31),
                                                    fixtureStudent(), fixtureWorkspace());
    EXPECT_EQ(
        path,
        QDir(folder.path()).filePath(u("reports/kalinor_Смирнова_Анна_Игоревна_2026_03.pdf")));
    // The fixture month fits on one page.
    EXPECT_EQ(pdfPageCount(path), 1);
}

} // namespace

} // namespace kalinor::test
