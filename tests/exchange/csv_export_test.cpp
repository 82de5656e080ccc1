/*
 * Checks that writeCsvExport turns a tutor workspace into eight semicolon-separated files, one per
 * table. Each file starts with the UTF-8 byte order mark and a header row, and every field is in
 * double quotes. csvTables holds the expected header and rows for each table, in the order the
 * export returns its paths. sampleData builds the workspace those rows come from, so the two must
 * be changed together. The tests compare whole file bytes, check the names built from table and
 * export moment, and check that an orphaned record fails before any file is written while a write
 * failure keeps the files already finished.
 */
#include "exchange/csv_export.h"

#include "domain/errors.h"

#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kalinor {
namespace {

// Turns this file's UTF-8 literals, Cyrillic text included, into QStrings without mangling them.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The moment passed to every export; its digits become the timestamp below, which ends each
// expected file name.
const QDateTime exportMoment(QDate(2026, 3, 5), QTime(14, 30, 0));
// The export moment as year, month, day, hour, minute and second digits with no separators, as
// each file name carries it.
constexpr const char *timestamp = "20260305143000";
// The UTF-8 byte order mark that every expected file starts with.
constexpr const char *bom = "\xEF\xBB\xBF";

// Each file of an export: the table part of its name, its header row and the rows that the
// sample workspace below gives (each ending with a line feed).
struct CsvTable
{
    const char *table;
    std::string header;
    std::string sampleRows;
};

// The UTC text of 10:00 local time on 5 March 2026, the moment of the sample expense.
std::string expenseSpentAtUtc()
{
    // The expected text depends on the process time zone, read from TZ, because the sample expense
    // is stored in local time but exported in UTC.
    const QByteArray zone = qgetenv("TZ");
    // Moscow is UTC+3, so 10:00 local is 07:00 UTC.
    if (zone == "Europe/Moscow")
        return "2026-03-05T07:00:00.000Z";
    if (zone == "America/New_York")
        return "2026-03-05T15:00:00.000Z"; // still standard time (UTC-5) on that day
    // Any other zone: shift by the zone's offset on that day.
    const QDateTime local(QDate(2026, 3, 5), QTime(10, 0));
    // Takes 10:00 as a UTC wall time and subtracts the local offset: an offset of +10800 seconds
    // turns 10:00 into 07:00.
    const QDateTime utc =
        QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC).addSecs(-local.offsetFromUtc());
    // The format string has no zone marker, so the trailing Z is appended by hand to match the
    // export's UTC spelling with milliseconds.
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString() + "Z";
}

// Every value is quoted and fields are joined by semicolons. In the students rows, Anna's note
// keeps its semicolon and line feed inside the quotes and doubles its quotes. Ivan's name is
// composed from last, first and middle name, while the other tables show his stored shorter name.
// Anna's contact person name is also composed from three parts. Unset fields show their defaults:
// status active, contact "" and contract_party student.
std::vector<CsvTable> csvTables()
{
    // In the lessons rows, l-1 takes 10 percent off 2000 to give 1800 and l-3 takes a fixed 250
    // off 2250 to give 2000. l-2 has no discount, so it shows an empty type with value 0, along
    // with planned and unpaid. l-3's unknown service keeps its id but has an empty name. starts_at
    // is local time without a zone marker, whereas spent_at is UTC with Z. Package
    // remaining_lessons is 0 although 5 of 4 lessons are used.
    return {
        {"students",
         R"("id";"name";"last_name";"first_name";"middle_name";"contact";"subject";)"
         R"("default_price";"status";"balance";"note";"contact_person_name";)"
         R"("contact_person_last_name";"contact_person_first_name";"contact_person_middle_name";)"
         R"("contact_person_role";"contact_person_phone";"contract_party")",
         R"("st-1";"Смирнова Анна";"Смирнова";"Анна";"";"@anna";"Английский";"2000";"active";)"
         R"("-1500";"Готовится к ""ОГЭ"", пробник; потом
устная часть";"Смирнова Ольга Петровна";"Смирнова";"Ольга";"Петровна";"мама";)"
         R"("+7 900 000-00-00";"contactPerson")"
         "\n"
         R"("st-2";"Петров Иван Сергеевич";"Петров";"Иван";"Сергеевич";"";"Математика";"1500";)"
         R"("archived";"0";"";"";"";"";"";"";"";"student")"
         "\n"},
        {"lessons",
         R"("id";"student";"student_id";"starts_at";"duration_minutes";"topic";"status";)"
         R"("service";"service_id";"series_id";"base_price";"discount_type";"discount_value";)"
         R"("price";"payment_status";"package_id")",
         R"("l-1";"Смирнова Анна";"st-1";"2026-03-02T16:00:00.000";"60";"Времена";"completed";)"
         R"("Английский язык";"svc-1";"ser-1";"2000";"percent";"10";"1800";"inPackage";"pkg-1")"
         "\n"
         R"("l-2";"Петров Иван";"st-2";"2026-03-03T09:30:00.000";"45";"";"planned";"";"";"";)"
         R"("1500";"";"0";"1500";"unpaid";"")"
         "\n"
         R"("l-3";"Петров Иван";"st-2";"2026-03-04T18:15:00.000";"90";"Дроби";"canceled";"";)"
         R"("svc-gone";"";"2250";"fixed";"250";"2000";"paid";"")"
         "\n"},
        {"payments",
         R"("id";"student";"student_id";"amount";"paid_at";"purpose";"payer_type";"status";)"
         R"("provider";"provider_payment_id";"lesson_id";"package_id")",
         R"("p-1";"Смирнова Анна";"st-1";"7200";"2026-03-01T12:00:00.000";"package";)"
         R"("legalEntity";"paid";"robokassa";"rk-42";"";"pkg-1")"
         "\n"
         R"("p-2";"Петров Иван";"st-2";"2000";"2026-03-04T20:05:07.250";"lesson";"individual";)"
         R"("refunded";"manual";"";"l-3";"")"
         "\n"},
        {"homeworks", R"("id";"student";"student_id";"text";"due_date";"status")",
         R"("hw-1";"Петров Иван";"st-2";"Задачи 1–5; §3";"2026-03-10T00:00:00.000";"done")"
         "\n"},
        {"packages",
         R"("id";"student";"student_id";"title";"total_lessons";"used_lessons";)"
         R"("remaining_lessons";"price";"paid_at";"valid_until";"status")",
         R"("pkg-1";"Смирнова Анна";"st-1";"Абонемент 4 занятия";"4";"5";"0";"7200";)"
         R"("2026-03-01T12:00:00.000";"2026-03-31T00:00:00.000";"finished")"
         "\n"},
        {"reminders", R"("id";"title";"due_label";"is_done")",
         R"("r-1";"Купить учебник";"завтра";"false")"
         "\n"
         R"("r-2";"Позвонить маме Анны";"";"true")"
         "\n"},
        {"expenses", R"("id";"spent_at";"category";"comment";"amount")",
         R"("e-1";")" + expenseSpentAtUtc() + R"(";"Книги";"Сборник ""ЕГЭ-2026""";"850")" + "\n"},
        {"services",
         R"("id";"name";"default_duration_minutes";"pricing_mode";"rate_or_price";"is_archived")",
         R"("svc-1";"Английский язык";"60";"hourly";"2000";"false")"
         "\n"
         R"("svc-2";"Подготовка к ОГЭ";"90";"fixed";"2500";"true")"
         "\n"},
    };
}

// Fields left unset take their defaults, which the expected rows spell out: active, planned,
// unpaid, and for payments paid, manual, individual and lesson.
TutorWorkspace::Data sampleData()
{
    TutorWorkspace::Data data;

    Student anna;
    anna.id = s("st-1");
    anna.name = s("Смирнова Анна");
    anna.lastName = s("Смирнова");
    anna.firstName = s("Анна");
    anna.contact = s("@anna");
    anna.subject = s("Английский");
    anna.defaultPrice = 2000;
    // A negative balance is written as is, giving -1500.
    anna.balance = -1500;
    // Holds a double quote, a semicolon and a line feed, so the expected row checks quoting: the
    // quote is doubled and the rest stays inside the field.
    anna.note = s("Готовится к \"ОГЭ\", пробник; потом\nустная часть");
    // The stored name lacks the middle name, yet the students file writes all three parts.
    anna.contactPersonName = s("Смирнова Ольга");
    anna.contactPersonLastName = s("Смирнова");
    anna.contactPersonFirstName = s("Ольга");
    anna.contactPersonMiddleName = s("Петровна");
    anna.contactPersonRole = s("мама");
    anna.contactPersonPhone = s("+7 900 000-00-00");
    // Written as contactPerson; Ivan, left unset, gets student.
    anna.contractParty = ContractParty::contactPerson;

    // The stored display name lags behind the name parts: the students file shows the composed
    // name, the other files the stored one.
    Student ivan;
    ivan.id = s("st-2");
    ivan.name = s("Петров Иван");
    ivan.lastName = s("Петров");
    ivan.firstName = s("Иван");
    ivan.middleName = s("Сергеевич");
    ivan.subject = s("Математика");
    ivan.defaultPrice = 1500;
    ivan.status = StudentStatus::archived;
    // Neither the flag nor the archive time has a column; only the status column shows archived.
    ivan.archivedFlag = true;
    ivan.archivedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC);
    data.students = {anna, ivan};

    Lesson inPackage;
    inPackage.id = s("l-1");
    inPackage.studentId = s("st-1");
    inPackage.startsAt = QDateTime(QDate(2026, 3, 2), QTime(16, 0));
    inPackage.durationMinutes = 60;
    inPackage.topic = s("Времена");
    inPackage.status = LessonStatus::completed;
    inPackage.basePrice = 2000;
    // The discount and the final price are stored separately; here they agree, since 2000 less 10
    // percent is 1800.
    inPackage.discount = LessonDiscount {LessonDiscountType::percent, 10};
    inPackage.price = 1800;
    inPackage.paymentStatus = PaymentStatus::inPackage;
    inPackage.packageId = s("pkg-1");
    inPackage.serviceId = s("svc-1");
    inPackage.seriesId = s("ser-1");
    // The series slot id has no column in the lessons file.
    inPackage.seriesSlotId = s("slot-1");

    // A lesson left at its defaults: empty topic, service and series, with status planned and
    // payment unpaid.
    Lesson plain;
    plain.id = s("l-2");
    plain.studentId = s("st-2");
    plain.startsAt = QDateTime(QDate(2026, 3, 3), QTime(9, 30));
    plain.durationMinutes = 45;
    plain.basePrice = 1500;
    plain.price = 1500;

    Lesson unknownService;
    unknownService.id = s("l-3");
    unknownService.studentId = s("st-2");
    unknownService.startsAt = QDateTime(QDate(2026, 3, 4), QTime(18, 15));
    unknownService.durationMinutes = 90;
    unknownService.topic = s("Дроби");
    unknownService.status = LessonStatus::canceled;
    // No service has this id, so the service column is empty while service_id keeps the id.
    unknownService.serviceId = s("svc-gone");
    unknownService.basePrice = 2250;
    // 2250 less a fixed 250 gives the price of 2000.
    unknownService.discount = LessonDiscount {LessonDiscountType::fixed, 250};
    unknownService.price = 2000;
    unknownService.paymentStatus = PaymentStatus::paid;
    data.lessons = {inPackage, plain, unknownService};

    Homework homework;
    homework.id = s("hw-1");
    homework.studentId = s("st-2");
    homework.text = s("Задачи 1–5; §3");
    // A date-only due date is exported as midnight with milliseconds.
    homework.dueDate = QDate(2026, 3, 10);
    homework.status = HomeworkStatus::done;
    data.homeworks = {homework};

    Payment forPackage;
    forPackage.id = s("p-1");
    forPackage.studentId = s("st-1");
    forPackage.amount = 7200;
    // Local time, exported like the lesson start times, without a zone marker.
    forPackage.paidAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
    forPackage.purpose = PaymentPurpose::package;
    forPackage.payerType = PaymentPayerType::legalEntity;
    forPackage.provider = PaymentProvider::robokassa;
    forPackage.providerPaymentId = s("rk-42");
    forPackage.packageId = s("pkg-1");

    Payment refunded;
    refunded.id = s("p-2");
    refunded.studentId = s("st-2");
    refunded.amount = 2000;
    // The 250 milliseconds show up as .250 in paid_at.
    refunded.paidAt = QDateTime(QDate(2026, 3, 4), QTime(20, 5, 7, 250));
    refunded.status = PaymentState::refunded;
    refunded.lessonId = s("l-3");
    data.payments = {forPackage, refunded};

    Expense expense;
    expense.id = s("e-1");
    expense.amount = 850;
    // Stored in local time but exported in UTC; see expenseSpentAtUtc.
    expense.spentAt = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
    expense.category = s("Книги");
    expense.comment = s("Сборник \"ЕГЭ-2026\"");
    data.expenses = {expense};

    // usedLessons (5) exceeds totalLessons (4), yet remaining_lessons is written as 0.
    LessonPackage package;
    package.id = s("pkg-1");
    package.studentId = s("st-1");
    package.title = s("Абонемент 4 занятия");
    package.totalLessons = 4;
    package.usedLessons = 5;
    package.price = 7200;
    package.paidAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
    package.validUntil = QDate(2026, 3, 31);
    package.status = LessonPackageStatus::finished;
    data.lessonPackages = {package};

    // Each reminder is given as id, title, due label and done flag; the empty label becomes "" and
    // the flags become false and true.
    data.reminders = {{s("r-1"), s("Купить учебник"), s("завтра"), false},
                      {s("r-2"), s("Позвонить маме Анны"), QString(), true}};

    TeachingService english;
    english.id = s("svc-1");
    english.name = s("Английский язык");
    // The normalized name has no column in the services file.
    english.normalizedName = normalizeServiceName(english.name);
    english.defaultDurationMinutes = 60;
    // Written as pricing_mode hourly with rate_or_price 2000.
    english.priceRule = {LessonPricingMode::hourly, 2000};
    TeachingService exam;
    exam.id = s("svc-2");
    exam.name = s("Подготовка к ОГЭ");
    exam.normalizedName = normalizeServiceName(exam.name);
    exam.defaultDurationMinutes = 90;
    exam.priceRule = {LessonPricingMode::fixed, 2500};
    exam.isArchived = true;
    data.services = {english, exam};
    return data;
}

// Reads the raw bytes so the BOM and line feeds are compared exactly. If the file cannot be
// opened, the returned marker text makes the comparison fail and shows the path.
std::string fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open " + path.toStdString() + ">";
    return file.readAll().toStdString();
}

// Builds names of the form kalinor-<table>-<timestamp>.csv.
QString fileName(const char *table)
{
    return QStringLiteral("kalinor-%1-%2.csv")
        .arg(QLatin1StringView(table), QLatin1StringView(timestamp));
}

// AllEntries lists folders too, so a folder standing where a file should go is counted. The list
// is sorted by name, which the last test relies on.
QStringList csvFilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(CsvExport, WritesEveryTableQuotedWithByteOrderMark)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList paths =
        writeCsvExport(TutorWorkspace(sampleData()), dir.path(), exportMoment);

    const auto tables = csvTables();
    // One path per table, eight in all, in csvTables order.
    ASSERT_EQ(paths.size(), qsizetype(tables.size()));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].table);
        EXPECT_EQ(fileBytes(paths[qsizetype(i)]),
                  bom + tables[i].header + "\n" + tables[i].sampleRows);
    }
}

TEST(CsvExport, EmptyWorkspaceGivesHeaderOnlyFiles)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A default-constructed workspace has no records, yet each file still gets the BOM, the header
    // and a line feed.
    const QStringList paths = writeCsvExport(TutorWorkspace(), dir.path(), exportMoment);

    const auto tables = csvTables();
    ASSERT_EQ(paths.size(), qsizetype(tables.size()));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].table);
        EXPECT_EQ(fileBytes(paths[qsizetype(i)]), bom + tables[i].header + "\n");
    }
}

TEST(CsvExport, NamesFilesByTableAndTimestampAndCreatesTheFolder)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This folder does not exist yet and has a non-ASCII part; the export creates both levels.
    const QString folder = dir.filePath(QStringLiteral("Мои документы/exports"));

    QStringList expected;
    for (const auto &table : csvTables())
        expected.append(QDir(folder).filePath(fileName(table.table)));
    // The returned paths are exactly the expected ones, in table order.
    EXPECT_EQ(writeCsvExport(TutorWorkspace(sampleData()), folder, exportMoment), expected);

    // A second export in the same second replaces the files of the first.
    EXPECT_EQ(writeCsvExport(TutorWorkspace(), folder, exportMoment), expected);
    // Counting the entries shows that the second export added no files next to the first.
    EXPECT_EQ(csvFilesIn(folder).size(), expected.size());
    // The students file now comes from the empty workspace and holds only the header, which shows
    // it was replaced.
    EXPECT_EQ(fileBytes(expected.front()), bom + csvTables().front().header + "\n");
}

TEST(CsvExport, RecordOfMissingStudentFailsWithoutWritingAnything)
{
    struct Case
    {
        const char *record;
        std::function<void(TutorWorkspace::Data &)> orphan;
    } cases[] = {
        {"lesson",
         [](auto &data) {
             data.lessons[1].studentId = s("st-gone");
         }},
        {"payment",
         [](auto &data) {
             data.payments[0].studentId = s("st-gone");
         }},
        {"homework",
         [](auto &data) {
             data.homeworks[0].studentId = s("st-gone");
         }},
        {"package",
         [](auto &data) {
             data.lessonPackages[0].studentId = s("st-gone");
         }},
    };
    // Each case gets a fresh folder, so an empty listing shows that nothing from that case was
    // written.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        const QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto data = sampleData();
        c.orphan(data);
        // The orphan is caught before any file is opened, so even the students file, which comes
        // first, is missing.
        EXPECT_THROW(writeCsvExport(TutorWorkspace(std::move(data)), dir.path(), exportMoment),
                     StateError);
        EXPECT_EQ(csvFilesIn(dir.path()), QStringList());
    }
}

TEST(CsvExport, FileThatCannotBeWrittenStopsTheExportAndKeepsEarlierFiles)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder where the payments file should go.
    const QString blocked = fileName("payments");
    ASSERT_TRUE(QDir(dir.path()).mkdir(blocked));

    try {
        writeCsvExport(TutorWorkspace(sampleData()), dir.path(), exportMoment);
        ADD_FAILURE() << "the export did not fail";
    } catch (const Error &error) {
        // The message is a fixed prefix followed by the path, so it names the file that could not
        // be written.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Не удалось записать файл ")))
            << error.what();
        EXPECT_TRUE(error.message().contains(blocked)) << error.what();
    }

    // Students and lessons are complete; nothing else was left behind, not even a partial file.
    EXPECT_EQ(csvFilesIn(dir.path()),
              QStringList({fileName("lessons"), blocked, fileName("students")}));
    // Sorted by name, the listing holds lessons, the blocking folder and students. Homeworks and
    // the later tables were never reached, and no temporary file is left.
    const auto tables = csvTables();
    EXPECT_EQ(fileBytes(dir.filePath(fileName("students"))),
              bom + tables[0].header + "\n" + tables[0].sampleRows);
    EXPECT_EQ(fileBytes(dir.filePath(fileName("lessons"))),
              bom + tables[1].header + "\n" + tables[1].sampleRows);
}

} // namespace
} // namespace kalinor
