// The backup document: writing a snapshot, checking a document and reading it back, older
// versions included.

#include "backup_format.h"

#include "domain/errors.h"
#include "exchange/json_reading.h"
#include "exchange/moment_text.h"
#include "store/stored_time.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

namespace kalinor {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The highest schemaVersion written and accepted; validateBackup refuses anything above it.
// Version 2 adds the expenses list, and version 3 adds services, studentServices, lessonSeries and
// lessonSeriesSlots.
constexpr int currentVersion = 3;

// Keys and ids go to the writer and to the std::string indexes as UTF-8 bytes.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// ---- writing ----

template<typename E> void nameMember(JsonWriter &json, std::string_view key, E value)
{
    // Enums are written as their stored name, the same text that fromStoredName turns back into a
    // value in enumeration().
    json.key(key);
    json.value(storedNameView(value));
}

void discountMembers(JsonWriter &json, const std::optional<LessonDiscount> &discount)
{
    // Both members are always written. A record without a discount gets discountType null and
    // discountValue 0, and discount() reads a null type as no discount without looking at the
    // value.
    json.key("discountType");
    if (discount)
        json.value(storedNameView(discount->type));
    else
        json.value(nullptr);
    json.member("discountValue", discount ? discount->discountValue : qint64(0));
}

// References of lessons and payments are written only when they point to a record written before
// them, so a backup always passes its own check. The services, series and slots come before the
// lessons, the lessons before the payments.
struct WrittenIds
{
    QSet<QString> services;
    QSet<QString> series;
    // This is a map rather than a set because a lesson keeps its slot link only when the slot was
    // written under that lesson's own series.
    QHash<QString, QString> slotSeries; // slot id -> its series
    // Filled by writeLesson and read by writePayment, which runs later.
    QSet<QString> lessons;
};

void writeStudent(JsonWriter &json, const Student &s)
{
    json.beginObject();
    json.member("id", s.id);
    // name holds the full name computed from the parts, next to the parts themselves. On reading,
    // name is loaded into Student::name just as written.
    json.member("name", s.fullName());
    json.member("lastName", s.lastName);
    json.member("firstName", s.firstName);
    json.member("middleName", s.middleName);
    json.member("contact", s.contact);
    json.member("subject", s.subject);
    json.member("defaultPrice", s.defaultPrice);
    nameMember(json, "status", s.status);
    json.member("balance", s.balance);
    json.member("note", s.note);
    json.member("isArchived", s.isArchived());
    json.key("archivedAt");
    if (s.archivedAt)
        json.value(MomentText::instant(*s.archivedAt).view());
    else
        json.value(nullptr);
    json.member("contactPersonName", s.guardianFullName());
    json.member("contactPersonLastName", s.contactPersonLastName);
    json.member("contactPersonFirstName", s.contactPersonFirstName);
    json.member("contactPersonMiddleName", s.contactPersonMiddleName);
    json.member("contactPersonRole", s.contactPersonRole);
    json.member("contactPersonPhone", s.contactPersonPhone);
    nameMember(json, "contractParty", s.contractParty);
    json.endObject();
}

void writeService(JsonWriter &json, const TeachingService &s, WrittenIds &ids)
{
    // The id is recorded before the record is written, so lessons written later can keep a
    // serviceId that points to it.
    ids.services.insert(s.id);
    json.beginObject();
    json.member("id", s.id);
    json.member("name", s.name);
    json.member("normalizedName", s.normalizedName);
    json.member("defaultDurationMinutes", s.defaultDurationMinutes);
    nameMember(json, "pricingMode", s.priceRule.mode);
    json.member("pricingAmount", s.priceRule.amount);
    json.member("isArchived", s.isArchived);
    json.endObject();
}

void writeStudentService(JsonWriter &json, const StudentService &s)
{
    json.beginObject();
    json.member("id", s.id);
    json.member("studentId", s.studentId);
    json.member("serviceId", s.serviceId);
    json.key("pricingMode");
    // pricingMode and pricingAmount are null together when the link has no price rule of its own.
    // The reader looks only at pricingMode to decide this.
    if (s.priceRule)
        json.value(storedNameView(s.priceRule->mode));
    else
        json.value(nullptr);
    json.key("pricingAmount");
    if (s.priceRule)
        json.value(s.priceRule->amount);
    else
        json.value(nullptr);
    discountMembers(json, s.discount);
    json.endObject();
}

void writeSeries(JsonWriter &json, const LessonSeries &s, WrittenIds &ids)
{
    ids.series.insert(s.id);
    json.beginObject();
    json.member("id", s.id);
    json.member("studentId", s.studentId);
    json.member("serviceId", s.serviceId);
    json.member("startsOn", MomentText::localDate(s.startsOn).view());
    json.member("endsOn", MomentText::localDate(s.endsOn).view());
    json.member("durationMinutes", s.durationMinutes);
    json.member("topic", s.topic);
    nameMember(json, "pricingMode", s.priceRule.mode);
    json.member("pricingAmount", s.priceRule.amount);
    discountMembers(json, s.discount);
    json.member("isArchived", s.isArchived);
    json.endObject();
}

void writeSlot(JsonWriter &json, const LessonSeriesSlot &s, WrittenIds &ids)
{
    // Keeps slot id → series id so that writeLesson can check that a lesson's slot belongs to the
    // lesson's series.
    ids.slotSeries.insert(s.id, s.seriesId);
    json.beginObject();
    json.member("id", s.id);
    json.member("seriesId", s.seriesId);
    json.member("weekday", s.weekday);
    json.member("minuteOfDay", s.minuteOfDay);
    json.endObject();
}

void writeLesson(JsonWriter &json, const Lesson &l, WrittenIds &ids)
{
    // The lesson is recorded before its payments are written, which the list order ensures.
    ids.lessons.insert(l.id);
    // Gives back the id only when it is set and the record it names was already written; otherwise
    // the member is written as null.
    const auto known = [](const std::optional<QString> &id, bool exists) {
        return id && exists ? id : std::nullopt;
    };
    json.beginObject();
    json.member("id", l.id);
    json.member("studentId", l.studentId);
    json.member("startsAt", MomentText::localDateTime(l.startsAt).view());
    json.member("durationMinutes", l.durationMinutes);
    json.member("topic", l.topic);
    nameMember(json, "status", l.status);
    json.member("price", l.price);
    nameMember(json, "paymentStatus", l.paymentStatus);
    json.member("packageId", l.packageId);
    json.member("serviceId",
                known(l.serviceId, l.serviceId && ids.services.contains(*l.serviceId)));
    json.member("seriesId", known(l.seriesId, l.seriesId && ids.series.contains(*l.seriesId)));
    // Example: a lesson with seriesId S1 and seriesSlotId T1 keeps T1 only if T1 was written with
    // seriesId S1. If T1 was written under S2, or never written, or the lesson has no seriesId,
    // seriesSlotId is written as null. This matches the slot check in validateBackup.
    const auto slot =
        l.seriesSlotId ? ids.slotSeries.constFind(*l.seriesSlotId) : ids.slotSeries.constEnd();
    json.member("seriesSlotId",
                known(l.seriesSlotId,
                      l.seriesId && slot != ids.slotSeries.constEnd() && *slot == *l.seriesId));
    json.member("basePrice", l.basePrice);
    discountMembers(json, l.discount);
    json.endObject();
}

void writeHomework(JsonWriter &json, const Homework &h)
{
    json.beginObject();
    json.member("id", h.id);
    json.member("studentId", h.studentId);
    json.member("text", h.text);
    json.member("dueDate", MomentText::localDate(h.dueDate).view());
    nameMember(json, "status", h.status);
    json.endObject();
}

void writePayment(JsonWriter &json, const Payment &p, const WrittenIds &ids)
{
    // ids is read-only here. All lessons are written before any payment, so ids.lessons is
    // complete.
    json.beginObject();
    json.member("id", p.id);
    json.member("studentId", p.studentId);
    json.member("amount", p.amount);
    json.member("paidAt", MomentText::localDateTime(p.paidAt).view());
    nameMember(json, "purpose", p.purpose);
    nameMember(json, "payerType", p.payerType);
    nameMember(json, "status", p.status);
    nameMember(json, "provider", p.provider);
    json.member("providerPaymentId", p.providerPaymentId);
    // A payment of a lesson that was archived keeps its money but loses the link: the lesson
    // is not in the backup.
    json.member("lessonId",
                p.lessonId && ids.lessons.contains(*p.lessonId) ? p.lessonId : std::nullopt);
    json.member("packageId", p.packageId);
    json.endObject();
}

void writeExpense(JsonWriter &json, const Expense &e)
{
    json.beginObject();
    json.member("id", e.id);
    json.member("amount", e.amount);
    json.member("spentAt", MomentText::instant(e.spentAt).view());
    json.member("category", e.category);
    json.member("comment", e.comment);
    json.endObject();
}

void writePackage(JsonWriter &json, const LessonPackage &p)
{
    json.beginObject();
    json.member("id", p.id);
    json.member("studentId", p.studentId);
    json.member("title", p.title);
    json.member("totalLessons", p.totalLessons);
    json.member("usedLessons", p.usedLessons);
    json.member("price", p.price);
    json.member("paidAt", MomentText::localDateTime(p.paidAt).view());
    json.member("validUntil", MomentText::localDate(p.validUntil).view());
    nameMember(json, "status", p.status);
    json.endObject();
}

void writeReminder(JsonWriter &json, const Reminder &r)
{
    json.beginObject();
    json.member("id", r.id);
    json.member("title", r.title);
    json.member("dueLabel", r.dueLabel);
    json.member("isDone", r.isDone);
    json.endObject();
}

void writeTemplate(JsonWriter &json, const MessageTemplate &t)
{
    json.beginObject();
    json.member("id", t.id);
    json.member("name", t.name);
    json.member("body", t.body);
    json.member("type", t.type);
    json.endObject();
}

// The member `key` holding the records of one table, each written by `write`.
template<typename Record, typename Write>
void writeList(JsonWriter &json, std::string_view key, WorkspaceRows &rows,
               void (WorkspaceRows::*table)(const WorkspaceRows::Visitor<Record> &), Write write)
{
    // table is a member of WorkspaceRows that calls the visitor for each record. The array is
    // opened before that call and closed after it, so an empty table is written as [].
    json.key(key);
    json.beginArray();
    (rows.*table)([&](const Record &record) { write(json, record); });
    json.endArray();
}

// ---- reading values ----

[[noreturn]] void refuse(const QString &message)
{
    // Every check in this file fails with FormatError. [[noreturn]] tells the compiler that code
    // after a refusal, as in text(), does not run.
    throw FormatError(message);
}

// A missing key gives a reference to one shared null value that is built once and never destroyed.
// A non-object gives it too, because find on a non-object returns end(). Callers then read the
// field as empty text or 0 rather than failing.
const json &field(const json &object, const char *key)
{
    static const json missing;
    const auto it = object.find(key);
    return it == object.end() ? missing : *it;
}

// null is empty; a text is itself; a number or a boolean is its JSON text form. No value of a
// backup is an array or an object where a text belongs: such a document is refused (its text
// form would also take as much recursion as it nests deep).
QString text(const json &value)
{
    // Examples: null gives empty text, "Иван" gives Иван, 42 gives "42", false gives "false", and
    // 1500.0 gives "1500.0".
    if (value.is_null())
        return {};
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    if (value.is_structured())
        refuse(QStringLiteral("Некорректный формат бэкапа"));
    return QString::fromStdString(value.dump());
}

std::optional<QString> nullableText(const json &value)
{
    if (value.is_null())
        return std::nullopt;
    return text(value);
}

// A JSON integer that fits T, or none. The parser keeps integers beyond the signed 64-bit range
// as unsigned or floating-point numbers; taken as qint64 they would wrap round.
template<typename T> std::optional<T> exactInteger(const json &value)
{
    // Example for qint64: 2^63 arrives as unsigned and is out of range, so the result is none; -5
    // arrives as signed and is returned as -5. A floating-point value takes neither branch and
    // also gives none.
    if (value.is_number_unsigned()) {
        const auto number = value.get<json::number_unsigned_t>();
        if (std::in_range<T>(number))
            return T(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<json::number_integer_t>();
        if (std::in_range<T>(number))
            return T(number);
    }
    return std::nullopt;
}

// A floating-point number without a fraction part, within the range of T.
template<typename T> bool isWholeWithin(double number)
{
    // For qint64, lowest is -2^63. The bounds accept -2^63 but exclude 2^63, which has no qint64
    // value; both bounds are exact doubles.
    constexpr double lowest = double(std::numeric_limits<T>::min()); // -2^(bits - 1), exact
    return std::trunc(number) == number && number >= lowest && number < -lowest;
}

// The integer field `key` of an object: a JSON integer as it is, a text read as a decimal
// integer; null, any other text and a whole number written with a fraction part (1500.0) read
// as 0, as they always have. A number with a fraction, or one that does not fit the field,
// cannot come from a backup and is refused.
template<typename T = qint64> T integer(const json &object, const char *key)
{
    const json &value = field(object, key);
    // The error is built only when it is thrown, so text(value) runs only for a value that does
    // not fit.
    const auto misfit = [&] {
        return FormatError(QStringLiteral("Некорректное число «%1» поля %2 в бэкапе: ожидается "
                                          "целое число. Выберите другую резервную копию.")
                               .arg(text(value), QLatin1StringView(key)));
    };
    // Numbers: 1500 gives 1500; 1500.0 gives 0; 1.5, or a whole float beyond the range of T, is
    // refused; 40000000000 for an int field is refused.
    if (value.is_number()) {
        if (const auto exact = exactInteger<T>(value))
            return *exact;
        if (value.is_number_float() && isWholeWithin<T>(value.get<double>()))
            return 0;
        throw misfit();
    }
    bool ok = false;
    // Text is trimmed and read in base 10: " 42 " gives 42, "abc" gives 0, and null or a missing
    // field gives 0. A JSON true becomes the text "true", fails to parse and gives 0. An array or
    // object is refused inside text().
    const qint64 parsed = text(value).trimmed().toLongLong(&ok, 10);
    if (!ok)
        return 0;
    // Parsed text that is a valid integer but outside the range of T is refused rather than cut
    // down. For example, "3000000000" is refused for an int field.
    if (!std::in_range<T>(parsed))
        throw misfit();
    return T(parsed);
}

bool flag(const json &value)
{
    // Only a JSON true or the exact text "true" counts. 1, "True" and a missing field all read as
    // false.
    return value.is_boolean() ? value.get<bool>() : text(value) == QLatin1StringView("true");
}

template<typename E> E enumeration(const json &value, const char *key)
{
    // A name that fromStoredName does not know refuses the whole document; no field falls back to
    // a default here.
    const QString stored = text(value);
    if (const auto parsed = fromStoredName<E>(stored))
        return *parsed;
    throw FormatError(QStringLiteral("Неизвестное значение «%1» поля %2 в бэкапе")
                          .arg(stored, QLatin1StringView(key)));
}

QDateTime moment(const json &value, const char *key)
{
    const QString stored = text(value);
    if (const auto parsed = parseStoredDateTime(stored))
        return *parsed;
    throw FormatError(QStringLiteral("Некорректная дата «%1» поля %2 в бэкапе")
                          .arg(stored, QLatin1StringView(key)));
}

QDate date(const json &value, const char *key)
{
    // The stored value goes through the same date-time parser, and only its date part is kept.
    return moment(value, key).date();
}

std::optional<QDateTime> lenientMoment(const json &value)
{
    // Unlike moment(), text that does not parse gives none instead of refusing. It is used for
    // archivedAt and exportedAt.
    return value.is_null() ? std::nullopt : parseStoredDateTime(text(value));
}

LessonPriceRule priceRule(const json &object)
{
    return {enumeration<LessonPricingMode>(field(object, "pricingMode"), "pricingMode"),
            integer(object, "pricingAmount")};
}

std::optional<LessonDiscount> discount(const json &object)
{
    // discountValue is read only when a type is present, so a null discountType gives no discount
    // whatever value the document holds.
    const json &type = field(object, "discountType");
    if (type.is_null())
        return std::nullopt;
    return LessonDiscount {enumeration<LessonDiscountType>(type, "discountType"),
                           integer(object, "discountValue")};
}

// The elements of a list; a missing list reads as empty, an element that is not an object fails.
template<typename Record, typename FromJson>
QList<Record> readList(const json &document, const char *key, FromJson fromJson)
{
    // An exception thrown by fromJson stops the read, and no partial list is returned.
    QList<Record> records;
    const json &list = field(document, key);
    if (!list.is_array())
        return records;
    for (const json &element : list) {
        if (!element.is_object())
            throw FormatError(QStringLiteral("Некорректный объект в бэкапе"));
        records.append(fromJson(element));
    }
    return records;
}

// The version of a document, or none when it is not an integer.
std::optional<int> versionOf(const json &document)
{
    // A document without schemaVersion counts as version 1. The text "3" or the float 3.0 gives
    // none, which validateBackup refuses.
    if (!document.contains("schemaVersion"))
        return 1;
    return exactInteger<int>(field(document, "schemaVersion"));
}

// ---- checking ----

using Index = std::unordered_map<std::string, const json *>;

// The id of a reference field, or none when it is null or missing.
std::optional<std::string> reference(const json &object, const char *key)
{
    // Example: a numeric id 7 becomes the text "7" and can then match a record whose string id is
    // "7".
    const json &value = field(object, key);
    if (value.is_null())
        return std::nullopt;
    return value.is_string() ? value.get<std::string>() : utf8(text(value));
}

bool names(const Index &index, const json &object, const char *key)
{
    // False for a null or missing reference, so callers use it only for links that must be
    // present.
    const auto id = reference(object, key);
    return id && index.count(*id) > 0;
}

Index checkList(const json &document, const char *key)
{
    // Builds id → element. The pointers point into document, so the index is valid only while
    // document lives. It refuses a missing or non-array list, an element that is not an object, an
    // id that is not a non-blank string, and a repeated id.
    const json &list = field(document, key);
    const QString listName = QLatin1StringView(key);
    if (!list.is_array())
        refuse(QStringLiteral("Отсутствует список ") + listName);
    Index index;
    for (const json &element : list) {
        const json &id = element.is_object() ? field(element, "id") : json();
        if (!id.is_string() || QString::fromStdString(id.get<std::string>()).trimmed().isEmpty())
            refuse(QStringLiteral("Некорректная запись ") + listName);
        if (!index.emplace(id.get<std::string>(), &element).second)
            refuse(QStringLiteral("Повтор ID в ") + listName);
    }
    return index;
}

void checkExpenses(const json &document)
{
    // This runs after checkList, so expenses is an array of objects. The amount must be an exact
    // JSON integer of at least 1, so the text "1500" and the float 1500.0 are refused here even
    // though integer() would read them as 1500 and 0.
    for (const json &expense : field(document, "expenses")) {
        const auto amount = exactInteger<qint64>(field(expense, "amount"));
        if (!amount || *amount < 1)
            refuse(QStringLiteral("Некорректная сумма расхода"));
        const json &spentAt = field(expense, "spentAt");
        if (!spentAt.is_string() || !parseStoredDateTime(text(spentAt)))
            refuse(QStringLiteral("Некорректная дата расхода"));
        const json &category = field(expense, "category");
        if (!category.is_string() || text(category).trimmed().isEmpty())
            refuse(QStringLiteral("Некорректная категория расхода"));
        if (!field(expense, "comment").is_string())
            refuse(QStringLiteral("Некорректный комментарий расхода"));
    }
}

} // namespace

void writeBackupDocument(WorkspaceRows &rows, const QDateTime &time,
                         const DocumentSettings &documentSettings, JsonWriter &json)
{
    WrittenIds ids;
    // Turns a three-argument writer into the two-argument form that writeList calls. Every wrapper
    // shares the same ids.
    const auto tracked = [&ids](auto write) {
        return [&ids, write](JsonWriter &to, const auto &record) {
            write(to, record, ids);
        };
    };
    // The tax settings are written first, then the lists in the order that WrittenIds relies on.
    // For example, writing lessons before services would write every lesson's serviceId as null.
    const TaxSettings tax = rows.taxSettings();
    json.beginObject();
    json.member("schemaVersion", currentVersion);
    json.key("app");
    json.value(std::string_view("Kalinor"));
    json.member("exportedAt", MomentText::localDateTime(time).view());
    json.key("taxSettings");
    json.beginObject();
    nameMember(json, "regime", tax.regime);
    json.member("annualIncomeLimit", tax.annualIncomeLimit);
    json.member("individualRateBasisPoints", tax.individualRateBasisPoints);
    json.member("legalEntityRateBasisPoints", tax.legalEntityRateBasisPoints);
    json.endObject();
    writeList(json, "students", rows, &WorkspaceRows::students, writeStudent);
    writeList(json, "services", rows, &WorkspaceRows::services, tracked(writeService));
    writeList(json, "studentServices", rows, &WorkspaceRows::studentServices, writeStudentService);
    writeList(json, "lessonSeries", rows, &WorkspaceRows::lessonSeries, tracked(writeSeries));
    writeList(json, "lessonSeriesSlots", rows, &WorkspaceRows::lessonSeriesSlots,
              tracked(writeSlot));
    writeList(json, "lessons", rows, &WorkspaceRows::lessons, tracked(writeLesson));
    writeList(json, "homeworks", rows, &WorkspaceRows::homeworks, writeHomework);
    writeList(json, "payments", rows, &WorkspaceRows::payments, tracked(writePayment));
    writeList(json, "expenses", rows, &WorkspaceRows::expenses, writeExpense);
    writeList(json, "lessonPackages", rows, &WorkspaceRows::lessonPackages, writePackage);
    writeList(json, "reminders", rows, &WorkspaceRows::reminders, writeReminder);
    writeList(json, "messageTemplates", rows, &WorkspaceRows::messageTemplates, writeTemplate);
    // The member is left out when there are no settings; previewJson reads a missing member as no
    // settings.
    if (!documentSettings.isEmpty()) {
        json.key("documentTemplateSettings");
        json.beginObject();
        for (const auto &[key, value] : documentSettings)
            json.member(utf8(key), value);
        json.endObject();
    }
    json.endObject();
}

nlohmann::ordered_json workspaceToJson(const TutorWorkspace &workspace, const QDateTime &time,
                                       const DocumentSettings &documentSettings)
{
    // Writes compact text and parses it back. Because ordered_json keeps members in insertion
    // order, the result has the writer's member order.
    return ordered_json::parse(compactBackup(workspace, time, documentSettings));
}

std::string compactBackup(const TutorWorkspace &workspace, const QDateTime &time,
                          const DocumentSettings &documentSettings)
{
    OutputBuffer text;
    JsonWriter json(text, JsonLayout::compact);
    SnapshotRows rows(workspace);
    // SnapshotRows gives the writer the workspace's records table by table.
    writeBackupDocument(rows, time, documentSettings, json);
    return text.bytes();
}

nlohmann::json parseBackupText(std::string_view text, const QString &notJsonMessage)
{
    bool tooDeep = false;
    std::optional<json> document = parseBoundedJson(text, &tooDeep);
    // tooDeep is checked before the empty result, so a deeply nested document gets its own message
    // and not notJsonMessage.
    if (tooDeep)
        refuse(QStringLiteral("Некорректный формат бэкапа: вложенность данных глубже %1 уровней. "
                              "Выберите другой файл резервной копии.")
                   .arg(maxJsonDepth));
    if (!document)
        refuse(notJsonMessage);
    return std::move(*document);
}

void validateBackup(const nlohmann::json &document)
{
    // The app member must be exactly the JSON string Kalinor. A missing app reads as null and
    // fails.
    if (!document.is_object() || field(document, "app") != "Kalinor")
        refuse(QStringLiteral("Это не резервная копия Kalinor"));
    const auto version = versionOf(document);
    // Only versions 1 to currentVersion are accepted, and later checks rely on version being
    // present.
    if (!version || *version < 1 || *version > currentVersion)
        refuse(QStringLiteral("Неподдерживаемая версия бэкапа"));
    if (!field(document, "taxSettings").is_object())
        refuse(QStringLiteral("В бэкапе отсутствуют настройки"));
    const json &exportedAt = field(document, "exportedAt");
    // exportedAt may be null or missing, but a value that is present and does not parse is
    // refused.
    if (!exportedAt.is_null() && !parseStoredDateTime(text(exportedAt)))
        refuse(QStringLiteral("Некорректная дата бэкапа"));

    std::unordered_map<std::string, Index> lists;
    // Version 1 needs seven lists, version 2 adds expenses, and version 3 adds four more. Lists
    // that the version does not need are neither checked nor read.
    std::vector<const char *> required = {"students",        "lessons",        "payments",
                                          "homeworks",       "lessonPackages", "reminders",
                                          "messageTemplates"};
    if (*version >= 2)
        required.push_back("expenses");
    if (*version >= 3)
        required.insert(required.end(),
                        {"services", "studentServices", "lessonSeries", "lessonSeriesSlots"});
    for (const char *key : required)
        lists[key] = checkList(document, key);

    // Version 1 expenses are never read, so they are not checked.
    if (*version >= 2)
        checkExpenses(document);

    // students is required at every version, so operator[] finds an existing entry here.
    const Index &students = lists["students"];
    if (*version >= 3) {
        const Index &services = lists["services"];
        const Index &series = lists["lessonSeries"];
        const Index &slots = lists["lessonSeriesSlots"];
        // Each student–service link must name a loaded student and a loaded service. Iterating the
        // index visits each link once.
        for (const auto &[id, link] : lists["studentServices"]) {
            if (!names(students, *link, "studentId") || !names(services, *link, "serviceId"))
                refuse(QStringLiteral("Неверная связь предмета ученика"));
        }
        for (const json &one : field(document, "lessonSeries")) {
            if (!names(students, one, "studentId") || !names(services, one, "serviceId"))
                refuse(QStringLiteral("Неверная связь серии занятий"));
        }
        for (const json &slot : field(document, "lessonSeriesSlots")) {
            if (!names(series, slot, "seriesId"))
                refuse(QStringLiteral("Неверная связь дня серии"));
        }
        // A lesson's serviceId and seriesId may be absent, but when present they must name a
        // loaded record.
        for (const json &lesson : field(document, "lessons")) {
            if (reference(lesson, "serviceId") && !names(services, lesson, "serviceId"))
                refuse(QStringLiteral("Не найдена услуга занятия"));
            if (reference(lesson, "seriesId") && !names(series, lesson, "seriesId"))
                refuse(QStringLiteral("Не найдена серия занятия"));
            // The slot must belong to the lesson's own series. Example: slot T1 of series S1 is
            // refused on a lesson with seriesId S2, and also on a lesson without seriesId, because
            // the S1 reference does not equal the missing one.
            if (const auto slotId = reference(lesson, "seriesSlotId")) {
                const auto slot = slots.find(*slotId);
                if (slot == slots.end()
                    || reference(*slot->second, "seriesId") != reference(lesson, "seriesId"))
                    refuse(QStringLiteral("Неверный день серии занятия"));
            }
        }
    }

    struct Link
    {
        const char *key;
        const char *list;
    };
    // These links are checked on every record of the four lists that holds them.
    const Link links[] = {{"lessonId", "lessons"}, {"packageId", "lessonPackages"}};
    for (const char *key : {"lessons", "payments", "homeworks", "lessonPackages"}) {
        const QString listName = QLatin1StringView(key);
        for (const json &record : field(document, key)) {
            // A required student link. For example, a homework whose studentId is null or unknown
            // refuses the document.
            if (!names(students, record, "studentId"))
                refuse(QStringLiteral("Не найден ученик в ") + listName);
            for (const Link &link : links) {
                const auto id = reference(record, link.key);
                if (!id)
                    continue;
                const Index &targets = lists[link.list];
                const auto target = targets.find(*id);
                // The linked record must belong to the same student. For example, a payment of
                // student A with the lessonId of a lesson of student B is refused.
                if (target == targets.end()
                    || reference(*target->second, "studentId") != reference(record, "studentId"))
                    refuse(QStringLiteral("Неверная связь %1 в %2")
                               .arg(QLatin1StringView(link.key), listName));
            }
            if (listName != QLatin1StringView("payments"))
                continue;
            // A payment with neither link may have any purpose. A lessonId requires purpose lesson
            // and no packageId, and a packageId requires purpose package.
            const QString purpose = text(field(record, "purpose"));
            if (reference(record, "lessonId")
                && (reference(record, "packageId") || purpose != QLatin1StringView("lesson")))
                refuse(QStringLiteral("Несовместимые связи оплаты"));
            if (reference(record, "packageId") && purpose != QLatin1StringView("package"))
                refuse(QStringLiteral("Несовместимое назначение оплаты абонемента"));
        }
    }
}

namespace {

// Before the services catalogue, a student's subject stood for the service.
void convertLegacySubjects(TutorWorkspace::Data &data, const json &document)
{
    // Makes one service for each distinct normalized subject, in first-seen order, with ids
    // legacy-service-1, legacy-service-2 and so on. Example: A studies Physics at 1500 and B
    // studies Physics at 2000. This gives one service, legacy-service-1, priced 1500, plus the
    // links legacy-link-A-legacy-service-1 at 1500 and legacy-link-B-legacy-service-1 at 2000.
    QHash<QString, qsizetype> serviceByKey;
    for (const json &student : field(document, "students")) {
        // The first pass refuses a student that is not an object; the second pass relies on that.
        if (!student.is_object())
            throw FormatError(QStringLiteral("Некорректный объект в бэкапе"));
        const QString subject = text(field(student, "subject")).simplified();
        if (subject.isEmpty())
            continue;
        const QString key = normalizeServiceName(subject);
        if (!serviceByKey.contains(key)) {
            TeachingService service;
            service.id = QStringLiteral("legacy-service-%1").arg(data.services.size() + 1);
            service.name = subject;
            service.normalizedName = key;
            service.defaultDurationMinutes = 60;
            service.priceRule = {LessonPricingMode::fixed, integer(student, "defaultPrice")};
            serviceByKey.insert(key, data.services.size());
            data.services.append(service);
        }
    }
    for (const json &student : field(document, "students")) {
        // A subject that normalizes to empty text gets no link.
        const QString key = normalizeServiceName(text(field(student, "subject")));
        const auto it = serviceByKey.constFind(key);
        if (key.isEmpty() || it == serviceByKey.constEnd())
            continue;
        const QString studentId = text(field(student, "id"));
        const QString serviceId = data.services[*it].id;
        data.studentServices.append(
            {QStringLiteral("legacy-link-") + studentId + QLatin1Char('-') + serviceId, studentId,
             serviceId,
             LessonPriceRule {LessonPricingMode::fixed, integer(student, "defaultPrice")},
             std::nullopt});
    }
}

} // namespace

TutorWorkspace workspaceFromJson(const nlohmann::json &document)
{
    // After validation, version is always present, so value_or never takes its fallback. The
    // readers below can rely on arrays of objects with unique string ids and checked links.
    validateBackup(document);
    const int version = versionOf(document).value_or(1);
    TutorWorkspace::Data data;

    const json &tax = field(document, "taxSettings");
    const TaxSettings defaults;
    // A missing or unknown regime takes the default instead of refusing.
    data.taxSettings.regime =
        fromStoredName<TaxRegime>(text(field(tax, "regime"))).value_or(defaults.regime);
    // A missing member keeps its default. A member that is present goes through integer(), so null
    // or unparseable text becomes 0, not the default.
    const auto taxNumber = [&](const char *key, qint64 fallback) {
        return tax.contains(key) ? integer(tax, key) : fallback;
    };
    data.taxSettings.annualIncomeLimit = taxNumber("annualIncomeLimit", defaults.annualIncomeLimit);
    data.taxSettings.individualRateBasisPoints =
        taxNumber("individualRateBasisPoints", defaults.individualRateBasisPoints);
    data.taxSettings.legalEntityRateBasisPoints =
        taxNumber("legalEntityRateBasisPoints", defaults.legalEntityRateBasisPoints);

    data.students = readList<Student>(document, "students", [](const json &o) {
        Student s;
        s.id = text(field(o, "id"));
        s.name = text(field(o, "name"));
        s.lastName = text(field(o, "lastName"));
        s.firstName = text(field(o, "firstName"));
        s.middleName = text(field(o, "middleName"));
        s.contact = text(field(o, "contact"));
        s.subject = text(field(o, "subject"));
        s.defaultPrice = integer(o, "defaultPrice");
        s.status = enumeration<StudentStatus>(field(o, "status"), "status");
        s.balance = integer(o, "balance");
        s.note = text(field(o, "note"));
        s.contactPersonName = text(field(o, "contactPersonName"));
        s.contactPersonLastName = text(field(o, "contactPersonLastName"));
        s.contactPersonFirstName = text(field(o, "contactPersonFirstName"));
        s.contactPersonMiddleName = text(field(o, "contactPersonMiddleName"));
        s.contactPersonRole = text(field(o, "contactPersonRole"));
        s.contactPersonPhone = text(field(o, "contactPersonPhone"));
        // Only a JSON true archives the student, whereas flag() would also accept the text "true".
        s.archivedFlag = field(o, "isArchived") == true;
        // An archivedAt that does not parse is dropped; a parsed one is stored in UTC.
        if (const auto archivedAt = lenientMoment(field(o, "archivedAt")))
            s.archivedAt = archivedAt->toUTC();
        const json &party = field(o, "contractParty");
        // An empty or missing contractParty means the student; any other value must be a known
        // name.
        s.contractParty = text(party).isEmpty()
            ? ContractParty::student
            : enumeration<ContractParty>(party, "contractParty");
        return s;
    });

    if (version >= 3) {
        data.services = readList<TeachingService>(document, "services", [](const json &o) {
            return TeachingService {text(field(o, "id")),
                                    text(field(o, "name")),
                                    text(field(o, "normalizedName")),
                                    integer(o, "defaultDurationMinutes"),
                                    priceRule(o),
                                    flag(field(o, "isArchived"))};
        });
        data.studentServices =
            readList<StudentService>(document, "studentServices", [](const json &o) {
                return StudentService {
                    text(field(o, "id")), text(field(o, "studentId")), text(field(o, "serviceId")),
                    field(o, "pricingMode").is_null() ? std::nullopt : std::optional(priceRule(o)),
                    discount(o)};
            });
        data.lessonSeries = readList<LessonSeries>(document, "lessonSeries", [](const json &o) {
            return LessonSeries {text(field(o, "id")),
                                 text(field(o, "studentId")),
                                 text(field(o, "serviceId")),
                                 date(field(o, "startsOn"), "startsOn"),
                                 date(field(o, "endsOn"), "endsOn"),
                                 integer(o, "durationMinutes"),
                                 text(field(o, "topic")),
                                 priceRule(o),
                                 discount(o),
                                 flag(field(o, "isArchived"))};
        });
        data.lessonSeriesSlots =
            readList<LessonSeriesSlot>(document, "lessonSeriesSlots", [](const json &o) {
                return LessonSeriesSlot {text(field(o, "id")), text(field(o, "seriesId")),
                                         integer<int>(o, "weekday"),
                                         integer<int>(o, "minuteOfDay")};
            });
    } else {
        // Documents before version 3 have no services, so they are built from the students'
        // subjects.
        convertLegacySubjects(data, document);
    }

    // version is captured so that each lesson is read by the rules of its document's version.
    data.lessons = readList<Lesson>(document, "lessons", [version](const json &o) {
        Lesson l;
        l.id = text(field(o, "id"));
        l.studentId = text(field(o, "studentId"));
        l.startsAt = moment(field(o, "startsAt"), "startsAt");
        l.durationMinutes = integer(o, "durationMinutes");
        l.topic = text(field(o, "topic"));
        l.status = enumeration<LessonStatus>(field(o, "status"), "status");
        l.price = integer(o, "price");
        l.paymentStatus = enumeration<PaymentStatus>(field(o, "paymentStatus"), "paymentStatus");
        l.packageId = nullableText(field(o, "packageId"));
        if (version >= 3) {
            l.serviceId = nullableText(field(o, "serviceId"));
            l.seriesId = nullableText(field(o, "seriesId"));
            l.seriesSlotId = nullableText(field(o, "seriesSlotId"));
            l.basePrice = integer(o, "basePrice");
            l.discount = discount(o);
        } else {
            // Before version 3, basePrice equals price and the lesson has no discount, service,
            // series or slot.
            l.basePrice = l.price;
        }
        return l;
    });
    data.homeworks = readList<Homework>(document, "homeworks", [](const json &o) {
        return Homework {text(field(o, "id")), text(field(o, "studentId")), text(field(o, "text")),
                         date(field(o, "dueDate"), "dueDate"),
                         enumeration<HomeworkStatus>(field(o, "status"), "status")};
    });
    data.payments = readList<Payment>(document, "payments", [](const json &o) {
        Payment p;
        p.id = text(field(o, "id"));
        p.studentId = text(field(o, "studentId"));
        p.amount = integer(o, "amount");
        p.paidAt = moment(field(o, "paidAt"), "paidAt");
        p.purpose = enumeration<PaymentPurpose>(field(o, "purpose"), "purpose");
        const json &payer = field(o, "payerType");
        // A missing or empty payerType means an individual; any other value must be a known name.
        p.payerType = text(payer).isEmpty() ? PaymentPayerType::individual
                                            : enumeration<PaymentPayerType>(payer, "payerType");
        p.status = enumeration<PaymentState>(field(o, "status"), "status");
        p.provider = enumeration<PaymentProvider>(field(o, "provider"), "provider");
        p.providerPaymentId = nullableText(field(o, "providerPaymentId"));
        p.lessonId = nullableText(field(o, "lessonId"));
        p.packageId = nullableText(field(o, "packageId"));
        return p;
    });
    // A version 1 document's expenses list, if it has one, is ignored and the workspace gets none.
    if (version >= 2) {
        data.expenses = readList<Expense>(document, "expenses", [](const json &o) {
            // The category is trimmed on reading; checkExpenses has already refused a blank one.
            return Expense {text(field(o, "id")), integer(o, "amount"),
                            moment(field(o, "spentAt"), "spentAt"),
                            text(field(o, "category")).trimmed(), text(field(o, "comment"))};
        });
    }
    data.lessonPackages = readList<LessonPackage>(document, "lessonPackages", [](const json &o) {
        return LessonPackage {text(field(o, "id")),
                              text(field(o, "studentId")),
                              text(field(o, "title")),
                              integer(o, "totalLessons"),
                              integer(o, "usedLessons"),
                              integer(o, "price"),
                              moment(field(o, "paidAt"), "paidAt"),
                              date(field(o, "validUntil"), "validUntil"),
                              enumeration<LessonPackageStatus>(field(o, "status"), "status")};
    });
    data.reminders = readList<Reminder>(document, "reminders", [](const json &o) {
        return Reminder {text(field(o, "id")), text(field(o, "title")), text(field(o, "dueLabel")),
                         flag(field(o, "isDone"))};
    });
    data.messageTemplates =
        readList<MessageTemplate>(document, "messageTemplates", [](const json &o) {
            return MessageTemplate {text(field(o, "id")), text(field(o, "name")),
                                    text(field(o, "body")), text(field(o, "type"))};
        });
    // Builds the snapshot and its lookup indexes from the lists just read.
    return TutorWorkspace(std::move(data));
}

BackupPreview previewJson(const nlohmann::json &document)
{
    BackupPreview preview;
    // workspaceFromJson validates first, so settings are taken only from a document that passed
    // the checks.
    preview.workspace = workspaceFromJson(document);
    preview.exportedAt = lenientMoment(field(document, "exportedAt"));
    const json &settings = field(document, "documentTemplateSettings");
    if (settings.is_object()) {
        // Only the known keys are looked up, in the order of documentTemplateSettingKeys. Other
        // keys and non-string values are ignored.
        for (const QLatin1StringView key : documentTemplateSettingKeys) {
            const json &value = field(settings, key.data()); // a literal: ends with NUL
            if (value.is_string())
                preview.documentTemplateSettings.append(
                    {QString(key), QString::fromStdString(value.get<std::string>())});
        }
    }
    return preview;
}

QString BackupPreview::description() const
{
    // exportedAt is shown in local time with milliseconds. A missing or unparseable date shows the
    // older-format text instead.
    const QString date = exportedAt
        ? exportedAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        : QStringLiteral("старый формат, дата не указана");
    return QStringLiteral("Дата копии: ") + date + QStringLiteral("\nУченики: ")
        + QString::number(workspace.students().size()) + QStringLiteral("\nЗанятия: ")
        + QString::number(workspace.lessons().size()) + QStringLiteral("\nОплаты: ")
        + QString::number(workspace.payments().size()) + QStringLiteral("\nЗадания: ")
        + QString::number(workspace.homeworks().size()) + QStringLiteral("\nРасходы: ")
        + QString::number(workspace.expenses().size()) + QStringLiteral("\nАбонементы: ")
        + QString::number(workspace.lessonPackages().size())
        + QStringLiteral("\nТекущие данные будут заменены. Перед заменой будет сохранена "
                         "страховочная JSON-копия.");
}

} // namespace kalinor
