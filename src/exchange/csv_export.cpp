#include "csv_export.h"

#include "exchange/export_folders.h"
#include "store/stored_time.h"

#include <QDir>
#include <QHash>

#include <functional>
#include <type_traits>
#include <vector>

namespace kalinor {

namespace {

// Cell texts by value type. A QDateTime field is a local wall-clock time; the one instant kept
// in UTC (an expense's spentAt) has its own getter.
QString cellText(const QString &text)
{
    return text;
}

QString cellText(qint64 number)
{
    return QString::number(number);
}

QString cellText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

QString cellText(const QDateTime &moment)
{
    return localDateTimeText(moment);
}

QString cellText(QDate date)
{
    return localDateText(date);
}

QString cellText(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

template<typename E>
requires std::is_enum_v<E> QString cellText(E value)
{
    return toStoredName(value);
}

template<typename Record> struct Column
{
    const char *header;
    std::function<QString(const Record &)> value;
};

template<typename Record> using Columns = std::vector<Column<Record>>;

// A column that shows a field (or a derived value) of the record as it stands.
template<typename Record, typename Member>
Column<Record> field(const char *header, Member Record::*member)
{
    return {header, [member](const Record &record) {
                return cellText(std::invoke(member, record));
            }};
}

// The stored display name of the record's student; a student missing from the snapshot throws.
template<typename Record> Column<Record> studentName(const TutorWorkspace &workspace)
{
    return {"student", [&workspace](const Record &record) {
                return workspace.studentById(record.studentId).name;
            }};
}

QString quoted(QString cell)
{
    return QLatin1Char('"') + cell.replace(QLatin1Char('"'), QLatin1StringView("\"\""))
        + QLatin1Char('"');
}

QString csvRow(const QStringList &cells)
{
    QStringList quotedCells;
    quotedCells.reserve(cells.size());
    for (const QString &cell : cells)
        quotedCells.append(quoted(cell));
    return quotedCells.join(QLatin1Char(';'));
}

template<typename Record>
QString csvText(const QList<Record> &records, const Columns<Record> &columns)
{
    QStringList rows;
    rows.reserve(records.size() + 1);
    QStringList cells;
    for (const auto &column : columns)
        cells.append(QLatin1StringView(column.header));
    rows.append(csvRow(cells));
    for (const Record &record : records) {
        cells.clear();
        for (const auto &column : columns)
            cells.append(column.value(record));
        rows.append(csvRow(cells));
    }
    return QChar(0xFEFF) + rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString studentsCsv(const TutorWorkspace &workspace)
{
    return csvText<Student>(
        workspace.students(),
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
        });
}

QString lessonsCsv(const TutorWorkspace &workspace)
{
    QHash<QString, QString> serviceNames;
    for (const TeachingService &service : workspace.services())
        serviceNames.insert(service.id, service.name);
    const auto serviceName = [&serviceNames](const Lesson &lesson) {
        return lesson.serviceId ? serviceNames.value(*lesson.serviceId) : QString();
    };
    const auto discountType = [](const Lesson &lesson) {
        return lesson.discount ? cellText(lesson.discount->type) : QString();
    };
    const auto discountValue = [](const Lesson &lesson) {
        return cellText(lesson.discount ? lesson.discount->discountValue : qint64(0));
    };
    return csvText<Lesson>(workspace.lessons(),
                           {
                               field("id", &Lesson::id),
                               studentName<Lesson>(workspace),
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

QString paymentsCsv(const TutorWorkspace &workspace)
{
    return csvText<Payment>(workspace.payments(),
                            {
                                field("id", &Payment::id),
                                studentName<Payment>(workspace),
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

QString homeworksCsv(const TutorWorkspace &workspace)
{
    return csvText<Homework>(workspace.homeworks(),
                             {
                                 field("id", &Homework::id),
                                 studentName<Homework>(workspace),
                                 field("student_id", &Homework::studentId),
                                 field("text", &Homework::text),
                                 field("due_date", &Homework::dueDate),
                                 field("status", &Homework::status),
                             });
}

QString packagesCsv(const TutorWorkspace &workspace)
{
    return csvText<LessonPackage>(workspace.lessonPackages(),
                                  {
                                      field("id", &LessonPackage::id),
                                      studentName<LessonPackage>(workspace),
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

QString remindersCsv(const TutorWorkspace &workspace)
{
    return csvText<Reminder>(workspace.reminders(),
                             {
                                 field("id", &Reminder::id),
                                 field("title", &Reminder::title),
                                 field("due_label", &Reminder::dueLabel),
                                 field("is_done", &Reminder::isDone),
                             });
}

QString expensesCsv(const TutorWorkspace &workspace)
{
    const auto spentAt = [](const Expense &expense) {
        return instantText(expense.spentAt);
    };
    return csvText<Expense>(workspace.expenses(),
                            {
                                field("id", &Expense::id),
                                {"spent_at", spentAt},
                                field("category", &Expense::category),
                                field("comment", &Expense::comment),
                                field("amount", &Expense::amount),
                            });
}

QString servicesCsv(const TutorWorkspace &workspace)
{
    const auto pricingMode = [](const TeachingService &service) {
        return cellText(service.priceRule.mode);
    };
    const auto rateOrPrice = [](const TeachingService &service) {
        return cellText(service.priceRule.amount);
    };
    return csvText<TeachingService>(
        workspace.services(),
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
    QString (*build)(const TutorWorkspace &);
};

constexpr CsvFile csvFiles[] = {
    {"students", studentsCsv},   {"lessons", lessonsCsv},   {"payments", paymentsCsv},
    {"homeworks", homeworksCsv}, {"packages", packagesCsv}, {"reminders", remindersCsv},
    {"expenses", expensesCsv},   {"services", servicesCsv},
};

} // namespace

QStringList writeCsvExport(const TutorWorkspace &workspace, const QString &folder,
                           const QDateTime &moment)
{
    const QString timestamp = fileTimestamp(moment);
    QList<std::pair<QString, QByteArray>> files;
    for (const CsvFile &file : csvFiles) {
        const QString name =
            QStringLiteral("kalinor-%1-%2.csv").arg(QLatin1StringView(file.table), timestamp);
        files.append({name, file.build(workspace).toUtf8()});
    }

    ensureFolder(folder);
    const QDir dir(folder);
    QStringList paths;
    for (const auto &[name, bytes] : files) {
        const QString path = dir.absoluteFilePath(name);
        writeFileAtomically(path, bytes);
        paths.append(path);
    }
    return paths;
}

} // namespace kalinor
