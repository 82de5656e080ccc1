/*
 * Writes the workspace as eight semicolon-separated CSV files, one per table, all sharing one
 * timestamp in their names. Each table is described as a list of columns, each pairing a header
 * with a function that writes one cell through CsvRows into an OutputBuffer. writeTable emits the
 * header row, then one row per record that WorkspaceRows hands out. The students file is written
 * first and fills StudentNames, which later files use to put each record's student name beside its
 * id. All files are written to AtomicFileOutput objects, and an error while writing any table
 * happens before any of them is committed.
 */
#include "csv_export.h"

#include "domain/errors.h"
#include "exchange/atomic_file_output.h"
#include "exchange/export_folders.h"
#include "exchange/moment_text.h"

#include <QDir>
#include <QHash>

#include <array>
#include <charconv>
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace kalinor {

namespace {

// A double quote inside a cell is written twice; nothing else is escaped.
struct QuoteDoubled
{
    // Only the double quote needs doubling because every cell is quoted: a semicolon or line feed
    // inside the quotes stays part of the cell.
    static bool needed(char byte) { return byte == '"'; }
    static void put(OutputBuffer &out, char) { out.put(std::string_view("\"\"")); }
};

// The rows of one file: every cell in double quotes, ";" between cells, a line feed after each
// row. Cell texts by value type: a QDateTime field is a local wall-clock time; the one instant
// kept in UTC (an expense's spentAt) has its own column.
class CsvRows
{
public:
    explicit CsvRows(OutputBuffer &out)
        : m_out(out)
    { }

    void cell(const QString &text)
    {
        // open writes the separator and the opening quote; each cell overload writes only its
        // content and the closing quote.
        open();
        m_out.putText<QuoteDoubled>(text);
        m_out.put('"');
    }
    // A text already in the cell's bytes (see cellBytes).
    void escapedCell(std::string_view bytes)
    {
        open();
        // The bytes are written as they are, so they must already have their quotes doubled, as
        // cellBytes makes them; raw text here would end the cell at its first quote.
        m_out.put(bytes);
        m_out.put('"');
    }
    // A text given as UTF-8 bytes: a column name, the stored name of an enumeration value, a
    // moment.
    void cell(std::string_view text)
    {
        open();
        // The bytes are scanned one by one; a UTF-8 multibyte sequence never contains the quote
        // byte, so doubling by byte is enough. Example: the text a"b is written as "a""b".
        for (const char byte : text) {
            if (QuoteDoubled::needed(byte))
                QuoteDoubled::put(m_out, byte);
            else
                m_out.put(byte);
        }
        m_out.put('"');
    }
    void cell(const char *) = delete; // a literal would otherwise turn into a boolean
    template<std::integral Number>
    requires(!std::same_as<Number, bool>) void cell(Number number)
    {
        open();
        // 24 bytes hold any qint64 in decimal, at most 19 digits and a minus sign, so to_chars
        // cannot run out of room here; for example -42 is written as "-42".
        std::array<char, 24> digits;
        const auto end =
            std::to_chars(digits.data(), digits.data() + digits.size(), qint64(number)).ptr;
        m_out.put(std::string_view(digits.data(), std::size_t(end - digits.data())));
        m_out.put('"');
    }
    // Booleans get their own overload so the integer template, which excludes bool, never writes
    // them as 1 or 0.
    void cell(bool flag) { cell(flag ? std::string_view("true") : std::string_view("false")); }
    void cell(const QDateTime &moment) { cell(MomentText::localDateTime(moment).view()); }
    void cell(QDate date) { cell(MomentText::localDate(date).view()); }
    // An absent optional text and an empty one both give the same empty cell "".
    void cell(const std::optional<QString> &text) { cell(text ? *text : QString()); }
    // Any enumeration is written by its stored name from storedNameView, not by its number.
    template<typename E>
    requires std::is_enum_v<E>
    void cell(E value) { cell(storedNameView(value)); }

    void endRow()
    {
        m_out.put('\n');
        // Resetting m_first makes the next row's first cell start without a separator.
        m_first = true;
    }

private:
    void open()
    {
        if (!m_first)
            m_out.put(';');
        m_first = false;
        m_out.put('"');
    }

    OutputBuffer &m_out;
    bool m_first = true;
};

// The bytes a cell of the text holds between its quotes: for a text written in many rows (the
// name of a student or a service), encoded once.
std::string cellBytes(const QString &text)
{
    // Encoded with the same QuoteDoubled rule as cell(QString), so escapedCell of the result
    // writes the same bytes that cell would have written for the text.
    OutputBuffer bytes;
    bytes.putText<QuoteDoubled>(text);
    return bytes.bytes();
}

// A header and the function that writes this column's cell of one record; a file's columns are
// written in vector order, both for the header row and for every record row.
template<typename Record> struct Column
{
    const char *header;
    std::function<void(CsvRows &, const Record &)> write;
};

template<typename Record> using Columns = std::vector<Column<Record>>;

// A column that shows a field (or a derived value) of the record as it stands.
template<typename Record, typename Member>
Column<Record> field(const char *header, Member Record::*member)
{
    // std::invoke lets the same helper take a data member or a const member function without
    // arguments, so a derived value is written like a stored field.
    return {header, [member](CsvRows &rows, const Record &record) {
                rows.cell(std::invoke(member, record));
            }};
}

// What the rows of one file name from another: the students' stored display names, gathered as
// the students file is written (it comes first).
class StudentNames
{
public:
    // The first student of an id is the one the rows name.
    void add(const Student &student)
    {
        // With a repeated id, the later student's name is ignored, so every row naming that id
        // shows the first name seen.
        if (!m_names.contains(student.id))
            m_names.insert(student.id, cellBytes(student.name));
    }

    // The record's student must be in the export; one that is not stops the export before any
    // file is in place, rather than writing a wrong row.
    template<typename Record> Column<Record> column(const char *table) const
    {
        // The column holds this StudentNames by pointer, so the object must outlive the writing of
        // the table; writeCsvExport keeps it for the whole export, and the shown callers pass
        // string literals as table.
        return {"student", [this, table](CsvRows &rows, const Record &record) {
                    const auto it = m_names.constFind(record.studentId);
                    // A miss throws from inside the visitor, which stops writeTable mid-file;
                    // writeCsvExport has not committed any output at that point.
                    if (it == m_names.constEnd())
                        throw StateError(
                            QStringLiteral("В выгрузке %1 есть запись ученика %2, которого нет "
                                           "среди учеников. Файлы CSV не записаны: проверьте "
                                           "базу данных в диагностике.")
                                .arg(QLatin1StringView(table), record.studentId));
                    rows.escapedCell(*it);
                }};
    }

private:
    QHash<QString, std::string> m_names; // the cell of each student's name
};

// The file: a byte-order mark, the row of column names, one row per record as the source hands
// them out.
template<typename Record>
void writeTable(OutputBuffer &out, WorkspaceRows &rows,
                void (WorkspaceRows::*table)(const WorkspaceRows::Visitor<Record> &),
                const Columns<Record> &columns,
                const std::function<void(const Record &)> &seen = {})
{
    out.put(std::string_view("\xEF\xBB\xBF"));
    CsvRows csv(out);
    for (const auto &column : columns)
        csv.cell(std::string_view(column.header));
    csv.endRow();
    (rows.*table)([&](const Record &record) {
        // The callback sees each record before its cells are written; for students this fills
        // StudentNames in the same pass that writes the students file.
        if (seen)
            seen(record);
        for (const auto &column : columns)
            column.write(csv, record);
        csv.endRow();
    });
}

void studentsCsv(WorkspaceRows &rows, StudentNames &names, OutputBuffer &out)
{
    // Must run before every file that uses names.column, since those look up names only this pass
    // adds; csvFiles lists it first.
    writeTable<Student>(out, rows, &WorkspaceRows::students,
                        {
                            field("id", &Student::id),
                            field("name", &Student::fullName),
                            field("last_name", &Student::lastName),
                            field("first_name", &Student::firstName),
                            field("middle_name", &Student::middleName),
                            field("contact", &Student::contact),
                            field("subject", &Student::subject),
                            field("default_price", &Student::defaultPrice),
                            field("status", &Student::status),
                            field("balance", &Student::balance),
                            field("note", &Student::note),
                            field("contact_person_name", &Student::guardianFullName),
                            field("contact_person_last_name", &Student::contactPersonLastName),
                            field("contact_person_first_name", &Student::contactPersonFirstName),
                            field("contact_person_middle_name", &Student::contactPersonMiddleName),
                            field("contact_person_role", &Student::contactPersonRole),
                            field("contact_person_phone", &Student::contactPersonPhone),
                            field("contract_party", &Student::contractParty),
                        },
                        [&names](const Student &student) { names.add(student); });
}

void lessonsCsv(WorkspaceRows &rows, StudentNames &names, OutputBuffer &out)
{
    QHash<QString, std::string> serviceNames; // the cell of each service's name
    // All services are read first, so a lesson can name any service whatever the order in which
    // lessons and services come from the source.
    rows.services([&serviceNames](const TeachingService &service) {
        serviceNames.insert(service.id, cellBytes(service.name));
    });
    const auto serviceName = [&serviceNames](CsvRows &csv, const Lesson &lesson) {
        const auto it =
            lesson.serviceId ? serviceNames.constFind(*lesson.serviceId) : serviceNames.constEnd();
        csv.escapedCell(it == serviceNames.constEnd() ? std::string_view() : *it);
    };
    const auto discountType = [](CsvRows &csv, const Lesson &lesson) {
        // A lesson without a discount gets an empty type and a value of 0, so the two columns stay
        // present in every row.
        if (lesson.discount)
            csv.cell(lesson.discount->type);
        else
            csv.cell(QString());
    };
    const auto discountValue = [](CsvRows &csv, const Lesson &lesson) {
        csv.cell(lesson.discount ? lesson.discount->discountValue : qint64(0));
    };
    writeTable<Lesson>(out, rows, &WorkspaceRows::lessons,
                       {
                           field("id", &Lesson::id),
                           names.column<Lesson>("lessons"),
                           field("student_id", &Lesson::studentId),
                           field("starts_at", &Lesson::startsAt),
                           field("duration_minutes", &Lesson::durationMinutes),
                           field("topic", &Lesson::topic),
                           field("status", &Lesson::status),
                           {"service", serviceName},
                           field("service_id", &Lesson::serviceId),
                           field("series_id", &Lesson::seriesId),
                           field("base_price", &Lesson::basePrice),
                           {"discount_type", discountType},
                           {"discount_value", discountValue},
                           field("price", &Lesson::price),
                           field("payment_status", &Lesson::paymentStatus),
                           field("package_id", &Lesson::packageId),
                       });
}

void paymentsCsv(WorkspaceRows &rows, StudentNames &names, OutputBuffer &out)
{
    writeTable<Payment>(out, rows, &WorkspaceRows::payments,
                        {
                            field("id", &Payment::id),
                            names.column<Payment>("payments"),
                            field("student_id", &Payment::studentId),
                            field("amount", &Payment::amount),
                            field("paid_at", &Payment::paidAt),
                            field("purpose", &Payment::purpose),
                            field("payer_type", &Payment::payerType),
                            field("status", &Payment::status),
                            field("provider", &Payment::provider),
                            field("provider_payment_id", &Payment::providerPaymentId),
                            field("lesson_id", &Payment::lessonId),
                            field("package_id", &Payment::packageId),
                        });
}

void homeworksCsv(WorkspaceRows &rows, StudentNames &names, OutputBuffer &out)
{
    writeTable<Homework>(out, rows, &WorkspaceRows::homeworks,
                         {
                             field("id", &Homework::id),
                             names.column<Homework>("homeworks"),
                             field("student_id", &Homework::studentId),
                             field("text", &Homework::text),
                             field("due_date", &Homework::dueDate),
                             field("status", &Homework::status),
                         });
}

void packagesCsv(WorkspaceRows &rows, StudentNames &names, OutputBuffer &out)
{
    writeTable<LessonPackage>(out, rows, &WorkspaceRows::lessonPackages,
                              {
                                  field("id", &LessonPackage::id),
                                  names.column<LessonPackage>("packages"),
                                  field("student_id", &LessonPackage::studentId),
                                  field("title", &LessonPackage::title),
                                  field("total_lessons", &LessonPackage::totalLessons),
                                  field("used_lessons", &LessonPackage::usedLessons),
                                  field("remaining_lessons", &LessonPackage::remainingLessons),
                                  field("price", &LessonPackage::price),
                                  field("paid_at", &LessonPackage::paidAt),
                                  field("valid_until", &LessonPackage::validUntil),
                                  field("status", &LessonPackage::status),
                              });
}

// The unused StudentNames parameter keeps the signature every CsvFile entry needs.
void remindersCsv(WorkspaceRows &rows, StudentNames &, OutputBuffer &out)
{
    writeTable<Reminder>(out, rows, &WorkspaceRows::reminders,
                         {
                             field("id", &Reminder::id),
                             field("title", &Reminder::title),
                             field("due_label", &Reminder::dueLabel),
                             field("is_done", &Reminder::isDone),
                         });
}

void expensesCsv(WorkspaceRows &rows, StudentNames &, OutputBuffer &out)
{
    const auto spentAt = [](CsvRows &csv, const Expense &expense) {
        csv.cell(MomentText::instant(expense.spentAt).view());
    };
    writeTable<Expense>(out, rows, &WorkspaceRows::expenses,
                        {
                            field("id", &Expense::id),
                            {"spent_at", spentAt},
                            field("category", &Expense::category),
                            field("comment", &Expense::comment),
                            field("amount", &Expense::amount),
                        });
}

void servicesCsv(WorkspaceRows &rows, StudentNames &, OutputBuffer &out)
{
    const auto pricingMode = [](CsvRows &csv, const TeachingService &service) {
        csv.cell(service.priceRule.mode);
    };
    const auto rateOrPrice = [](CsvRows &csv, const TeachingService &service) {
        csv.cell(service.priceRule.amount);
    };
    writeTable<TeachingService>(
        out, rows, &WorkspaceRows::services,
        {
            field("id", &TeachingService::id),
            field("name", &TeachingService::name),
            field("default_duration_minutes", &TeachingService::defaultDurationMinutes),
            {"pricing_mode", pricingMode},
            {"rate_or_price", rateOrPrice},
            field("is_archived", &TeachingService::isArchived),
        });
}

struct CsvFile
{
    const char *table; // the middle part of the file name
    void (*write)(WorkspaceRows &, StudentNames &, OutputBuffer &);
};

// The order here is both the writing and the committing order, and students must stay first, since
// later files name students gathered while it is written.
constexpr CsvFile csvFiles[] = {
    {"students", studentsCsv},   {"lessons", lessonsCsv},   {"payments", paymentsCsv},
    {"homeworks", homeworksCsv}, {"packages", packagesCsv}, {"reminders", remindersCsv},
    {"expenses", expensesCsv},   {"services", servicesCsv},
};

} // namespace

QStringList writeCsvExport(WorkspaceRows &rows, const QString &folder, const QDateTime &moment)
{
    ensureFolder(folder);
    // One timestamp is computed for all eight file names, so the files of one export carry the
    // same one.
    const QString timestamp = fileTimestamp(moment);
    const QDir dir(folder);
    StudentNames names;
    // Every file is written before the first is put in place, so that a record of a missing
    // student leaves no file at all.
    std::vector<std::unique_ptr<AtomicFileOutput>> outputs;
    for (const CsvFile &file : csvFiles) {
        outputs.push_back(std::make_unique<AtomicFileOutput>(dir.absoluteFilePath(
            QStringLiteral("kalinor-%1-%2.csv").arg(QLatin1StringView(file.table), timestamp))));
        // The outputs stay alive in the vector until the commit loop; each is written completely
        // before the next file is opened.
        file.write(rows, names, *outputs.back());
    }
    QStringList paths;
    for (const auto &output : outputs) {
        // Commits follow csvFiles order, and the returned paths follow it too, one path per file.
        output->commit();
        paths.append(output->path());
    }
    return paths;
}

QStringList writeCsvExport(const TutorWorkspace &workspace, const QString &folder,
                           const QDateTime &moment)
{
    // A snapshot is read through SnapshotRows, so the same writing code serves a snapshot and any
    // other WorkspaceRows source.
    SnapshotRows rows(workspace);
    return writeCsvExport(rows, folder, moment);
}

} // namespace kalinor
