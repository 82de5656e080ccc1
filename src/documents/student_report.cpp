/*
 * Builds a one-month PDF report for one student from the workspace's records. selectRecords keeps
 * the student's lessons, homework and payments that fall in the month, sorted by time.
 * buildMonthlyReportBytes totals them and lays out title, summary, three tables and a note through
 * the shared report helpers. buildMonthlyReport also saves the bytes, to a given path or to a
 * default file in the documents folder's "reports" folder.
 */
#include "student_report.h"

#include "documents/file_names.h"
#include "documents/pdf_document.h"
#include "documents/report_layout.h"
#include "domain/formatters.h"

#include <algorithm>

namespace kalinor {

namespace {

// Whether a local date lies in the year and month of `month`.
bool inMonth(QDate date, QDate month)
{
    // The day of `month` plays no part, so any date in the wanted month can stand for it.
    return date.year() == month.year() && date.month() == month.month();
}

// What the report lists and counts for one student and one month.
struct MonthRecords
{
    QList<Lesson> lessons;
    QList<Homework> homeworks;
    QList<Payment> payments;
};

// Matches by student id. Lesson and payment moments are turned into local time before the month
// test, so a record near midnight counts in the month it shows locally; a homework due date is
// already a date. Each list is sorted ascending by its moment, and stable_sort keeps workspace
// order among equal moments.
MonthRecords selectRecords(QDate month, const Student &student, const TutorWorkspace &workspace)
{
    MonthRecords records;
    for (const Lesson &lesson : workspace.lessons()) {
        if (lesson.studentId == student.id && inMonth(lesson.startsAt.toLocalTime().date(), month))
            records.lessons.append(lesson);
    }
    std::stable_sort(records.lessons.begin(), records.lessons.end(),
                     [](const Lesson &a, const Lesson &b) { return a.startsAt < b.startsAt; });
    for (const Homework &homework : workspace.homeworks()) {
        if (homework.studentId == student.id && inMonth(homework.dueDate, month))
            records.homeworks.append(homework);
    }
    std::stable_sort(records.homeworks.begin(), records.homeworks.end(),
                     [](const Homework &a, const Homework &b) { return a.dueDate < b.dueDate; });
    for (const Payment &payment : workspace.payments()) {
        if (payment.studentId == student.id && inMonth(payment.paidAt.toLocalTime().date(), month))
            records.payments.append(payment);
    }
    std::stable_sort(records.payments.begin(), records.payments.end(),
                     [](const Payment &a, const Payment &b) { return a.paidAt < b.paidAt; });
    return records;
}

QString dayText(const QDateTime &moment)
{
    return dateText(moment.toLocalTime().date());
}

PdfTable lessonsTable(const QList<Lesson> &lessons)
{
    PdfTable table;
    // Topic is the only flexible column, so it takes all width the fixed 72 + 74 + 74 points and
    // the cell padding leave; its weight has nothing to be weighed against.
    table.columns = {{QStringLiteral("Дата"), 72, 0},
                     {QStringLiteral("Тема"), 0, 2},
                     {QStringLiteral("Статус"), 74, 0},
                     {QStringLiteral("Стоимость"), 74, 0}};
    table.rows.reserve(lessons.size());
    for (const Lesson &lesson : lessons) {
        // The trimmed copy only decides whether the topic is blank; a non-blank topic is printed
        // as stored, spaces included.
        const QString topic = lesson.topic.trimmed();
        table.rows.append({dayText(lesson.startsAt),
                           topic.isEmpty() ? QStringLiteral("Без темы") : lesson.topic,
                           label(lesson.status), money(lesson.price)});
    }
    return table;
}

PdfTable homeworkTable(const QList<Homework> &homeworks)
{
    PdfTable table;
    table.columns = {{QStringLiteral("Срок"), 72, 0},
                     {QStringLiteral("Задание"), 0, 2},
                     {QStringLiteral("Статус"), 82, 0}};
    table.rows.reserve(homeworks.size());
    for (const Homework &homework : homeworks)
        table.rows.append({dateText(homework.dueDate), homework.text, label(homework.status)});
    return table;
}

PdfTable paymentsTable(const QList<Payment> &payments)
{
    PdfTable table;
    table.columns = {{QStringLiteral("Дата"), 72, 0},
                     {QStringLiteral("Назначение"), 0, 1},
                     {QStringLiteral("Сумма"), 82, 0}};
    table.rows.reserve(payments.size());
    for (const Payment &payment : payments)
        table.rows.append({dayText(payment.paidAt), label(payment.purpose), money(payment.amount)});
    return table;
}

} // namespace

StudentReportService::StudentReportService(QString documentsFolder)
    : m_documentsFolder(std::move(documentsFolder))
{ }

QString StudentReportService::monthText(QDate month)
{
    // Nominative month names indexed by month() − 1: month 3 gives names[2], "март", followed by a
    // space and the year.
    static const char *const names[] = {"январь",   "февраль", "март",   "апрель",
                                        "май",      "июнь",    "июль",   "август",
                                        "сентябрь", "октябрь", "ноябрь", "декабрь"};
    return QString::fromUtf8(names[month.month() - 1]) + QLatin1Char(' ')
        + QString::number(month.year());
}

QByteArray StudentReportService::buildMonthlyReportBytes(QDate month, const Student &student,
                                                         const TutorWorkspace &workspace)
{
    const MonthRecords records = selectRecords(month, student, workspace);
    // Only completed lessons are counted as held and charged, while the lessons table lists every
    // lesson of the month whatever its status.
    qint64 held = 0;
    qint64 charged = 0;
    for (const Lesson &lesson : records.lessons) {
        if (lesson.status == LessonStatus::completed) {
            ++held;
            charged += lesson.price;
        }
    }
    // Likewise only payments in the paid state add to the total; the payments table lists all of
    // the month's payments.
    qint64 paid = 0;
    for (const Payment &payment : records.payments) {
        if (payment.status == PaymentState::paid)
            paid += payment.amount;
    }

    // Elements go onto the page in the order they are added, so reordering these calls reorders
    // the report.
    PdfDocument pdf(report::pageMargin);
    report::addTitle(pdf, QStringLiteral("Отчет по ученику"));
    pdf.addSpace(6);
    pdf.addParagraph(student.fullName() + QStringLiteral(" · ") + student.subject);
    pdf.addParagraph(monthText(month));
    pdf.addSpace(18);
    report::addSummary(pdf,
                       {{QStringLiteral("Проведено занятий"), QString::number(held)},
                        {QStringLiteral("Начислено"), money(charged)},
                        {QStringLiteral("Оплачено"), money(paid)},
                        {QStringLiteral("Текущий баланс"), money(student.balance)}});
    report::addSection(pdf, QStringLiteral("Занятия"));
    report::addTableOrLine(pdf, lessonsTable(records.lessons),
                           QStringLiteral("За период занятий нет."));
    report::addSection(pdf, QStringLiteral("Домашние задания"));
    report::addTableOrLine(pdf, homeworkTable(records.homeworks),
                           QStringLiteral("За период домашних заданий нет."));
    report::addSection(pdf, QStringLiteral("Оплаты"));
    report::addTableOrLine(pdf, paymentsTable(records.payments),
                           QStringLiteral("За период оплат нет."));
    report::addNote(pdf,
                    QStringLiteral("Отчет является рабочей сводкой преподавателя. Приложение "
                                   "не формирует налоговые чеки, НПД и фискальные "
                                   "документы."));
    // This title goes into the PDF properties, not onto the page.
    return pdf.toPdf(QStringLiteral("Отчет по ученику ") + student.fullName());
}

QString StudentReportService::buildMonthlyReport(const std::optional<QString> &outputPath,
                                                 QDate month, const Student &student,
                                                 const TutorWorkspace &workspace) const
{
    const QByteArray bytes = buildMonthlyReportBytes(month, student, workspace);
    // Without an explicit path the default file is used, which also creates the "reports" folder
    // when it is missing.
    const QString path = outputPath ? *outputPath : defaultFile(month, student);
    // savePdf throws on failure, so a path is returned only once the file is written.
    savePdf(path, bytes);
    return path;
}

QString StudentReportService::defaultFile(QDate month, const Student &student) const
{
    // Name, year and month joined by underscores, the month padded to two digits: month 3 gives
    // "_03" before ".pdf".
    return report::reportFile(m_documentsFolder,
                              QStringLiteral("kalinor_") + fileNamePart(student.fullName())
                                  + QLatin1Char('_') + QString::number(month.year())
                                  + QLatin1Char('_')
                                  + QStringLiteral("%1").arg(month.month(), 2, 10, QLatin1Char('0'))
                                  + QStringLiteral(".pdf"));
}

} // namespace kalinor
