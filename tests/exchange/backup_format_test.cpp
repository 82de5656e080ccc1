/*
 * Tests the JSON backup format from end to end. workspaceToJson writes a workspace with a fixed
 * key order, previewJson and workspaceFromJson read it back, and validateBackup checks versions,
 * list shapes, ids and links. The helpers build documents by hand. minimal gives the smallest
 * document that passes for each schema version, and linked gives a version-3 document whose links
 * all hold, so each validation case edits a fresh copy and expects one exact message. Other tests
 * start from the store's small practice, written and parsed again as a file reader would get it,
 * and replace single values through JSON pointers to see what the reader refuses and what it
 * tolerates.
 */
#include "exchange/backup_format.h"
#include "support/store_fixture.h"

#include <functional>
#include <limits>

namespace kalinor::test {
namespace {

using nlohmann::json;

// Empty fixture: the store, the practice filler and the SQL helpers all come from StoreTest.
class BackupFormatTest : public StoreTest
{
};

// Turns UTF-8 literals into a QStringList, so an expected key list can be compared with keysOf in
// one EXPECT_EQ.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

// Returns the keys in insertion order, which is the order they are written to the file, so a
// comparison checks both the names and their order.
QStringList keysOf(const nlohmann::ordered_json &object)
{
    QStringList keys;
    for (const auto &[key, value] : object.items())
        keys.append(QString::fromStdString(key));
    return keys;
}

TEST_F(BackupFormatTest, WrittenBackupReadsBackAsTheSameWorkspace)
{
    fillSmallPractice(store());
    const TutorWorkspace original = store().loadWorkspace();
    // A fixed moment, so exportedAt can be compared exactly after the round trip.
    const QDateTime time(QDate(2026, 3, 5), QTime(14, 30));
    // Cyrillic values and a placeholder in braces show that the document settings pass through
    // writing and reading unchanged.
    const DocumentSettings settings {
        {QStringLiteral("document_default_template_path"), QStringLiteral("/шаблоны/договор.docx")},
        {QStringLiteral("document_contract_template"), utf8("Договор с {student_full_name}")}};

    const nlohmann::ordered_json written = workspaceToJson(original, time, settings);
    // The top-level order is part of the format: metadata first, then tax settings, then every
    // list, and the document settings last.
    EXPECT_EQ(keysOf(written),
              texts({"schemaVersion", "app", "exportedAt", "taxSettings", "students", "services",
                     "studentServices", "lessonSeries", "lessonSeriesSlots", "lessons", "homeworks",
                     "payments", "expenses", "lessonPackages", "reminders", "messageTemplates",
                     "documentTemplateSettings"}));
    EXPECT_EQ(keysOf(written["students"][0]),
              texts({"id",
                     "name",
                     "lastName",
                     "firstName",
                     "middleName",
                     "contact",
                     "subject",
                     "defaultPrice",
                     "status",
                     "balance",
                     "note",
                     "isArchived",
                     "archivedAt",
                     "contactPersonName",
                     "contactPersonLastName",
                     "contactPersonFirstName",
                     "contactPersonMiddleName",
                     "contactPersonRole",
                     "contactPersonPhone",
                     "contractParty"}));
    // rfind with position 0 only matches at the very start, so this returns 0 only when the text
    // opens with schemaVersion 3 and then the app marker.
    const std::string text = written.dump(2);
    EXPECT_EQ(
        text.rfind("{\n  \"schemaVersion\": 3,\n  \"app\": \"Kalinor\",\n  \"exportedAt\"", 0),
        0u); // two spaces of indentation

    // Reads back from the dumped text rather than the in-memory object, so anything lost in
    // dumping shows up as a difference.
    const BackupPreview preview = previewJson(json::parse(text));
    const TutorWorkspace &read = preview.workspace;
    // Compared list by list, so a failure names the list that did not survive.
    EXPECT_EQ(read.taxSettings(), original.taxSettings());
    EXPECT_EQ(read.students(), original.students());
    EXPECT_EQ(read.services(), original.services());
    EXPECT_EQ(read.studentServices(), original.studentServices());
    EXPECT_EQ(read.lessonSeries(), original.lessonSeries());
    EXPECT_EQ(read.lessonSeriesSlots(), original.lessonSeriesSlots());
    EXPECT_EQ(read.lessons(), original.lessons());
    EXPECT_EQ(read.homeworks(), original.homeworks());
    EXPECT_EQ(read.payments(), original.payments());
    EXPECT_EQ(read.expenses(), original.expenses());
    EXPECT_EQ(read.lessonPackages(), original.lessonPackages());
    EXPECT_EQ(read.reminders(), original.reminders());
    EXPECT_EQ(read.messageTemplates(), original.messageTemplates());
    EXPECT_EQ(preview.exportedAt, time);
    EXPECT_EQ(preview.documentTemplateSettings, settings);
}

TEST_F(BackupFormatTest, ReferencesThatLeftTheSnapshotAreWrittenAsNull)
{
    // The payment is tied to this lesson. The second lesson is later given a service id that
    // matches no row.
    const QString student = store().addStudent(studentNamed("Анна"));
    const QString lesson =
        store().addLesson(student, QDateTime(QDate(2026, 3, 2), QTime(10, 0)), 60, {}, 1500);
    store().addPayment(student, 1500, QDateTime(QDate(2026, 3, 2), QTime(11, 0)),
                       PaymentPurpose::lesson, PaymentPayerType::individual, lesson);
    const QString dangling =
        store().addLesson(student, QDateTime(QDate(2026, 3, 3), QTime(10, 0)), 60, {}, 1500);
    // With foreign keys off, the update below can point service_id at a service that does not
    // exist.
    exec("PRAGMA foreign_keys = OFF;");
    exec(("UPDATE lessons SET service_id = 'service-gone' WHERE id = '" + dangling.toStdString()
          + "';")
             .c_str());
    store().archiveLesson(lesson); // its payment stays, linked to a lesson no longer loaded

    const auto document =
        workspaceToJson(store().loadWorkspace(), QDateTime::currentDateTime(), {});
    // A link to a record the loaded workspace lacks is written as null, not as the stale id. That
    // is why the document still passes validateBackup, which rejects ids that name no record.
    EXPECT_TRUE(document["lessons"][0]["serviceId"].is_null());
    EXPECT_TRUE(document["payments"][0]["lessonId"].is_null());
    EXPECT_EQ(document["payments"][0]["amount"], 1500);
    EXPECT_NO_THROW(validateBackup(json::parse(document.dump())));
}

// The smallest document of each version that passes the check.
json minimal(int version = 3)
{
    // Version 1 files carry no schemaVersion key. Expenses arrive with version 2, and the service
    // and series lists with version 3.
    json document = {{"app", "Kalinor"},
                     {"taxSettings", json::object()},
                     {"students", json::array()},
                     {"lessons", json::array()},
                     {"payments", json::array()},
                     {"homeworks", json::array()},
                     {"lessonPackages", json::array()},
                     {"reminders", json::array()},
                     {"messageTemplates", json::array()}};
    if (version > 1)
        document["schemaVersion"] = version;
    if (version >= 2)
        document["expenses"] = json::array();
    if (version >= 3) {
        for (const char *key : {"services", "studentServices", "lessonSeries", "lessonSeriesSlots"})
            document[key] = json::array();
    }
    return document;
}

// A version-3 document with one record in every list, all linked correctly.
json linked()
{
    // Two students and two packages, so a case can point a lesson at the other student's package
    // (k2) or repeat an id (k1).
    json d = minimal();
    d["students"] = {{{"id", "s1"}, {"name", "Анна"}, {"status", "active"}},
                     {{"id", "s2"}, {"name", "Борис"}, {"status", "active"}}};
    d["services"] = {{{"id", "sv"}, {"name", "Алгебра"}, {"pricingMode", "fixed"}}};
    d["studentServices"] = {{{"id", "ss"}, {"studentId", "s1"}, {"serviceId", "sv"}}};
    d["lessonSeries"] = {{{"id", "ser"}, {"studentId", "s1"}, {"serviceId", "sv"}}};
    d["lessonSeriesSlots"] = {{{"id", "slot"}, {"seriesId", "ser"}}};
    d["lessonPackages"] = {{{"id", "k1"}, {"studentId", "s1"}},
                           {{"id", "k2"}, {"studentId", "s2"}}};
    // The lesson fills every kind of reference, so each link rule has exactly one field to break.
    d["lessons"] = {{{"id", "l1"},
                     {"studentId", "s1"},
                     {"serviceId", "sv"},
                     {"seriesId", "ser"},
                     {"seriesSlotId", "slot"},
                     {"packageId", "k1"}}};
    // The payment links only to lesson l1, with purpose lesson. The cases below break this by
    // adding a package or changing the purpose.
    d["payments"] = {
        {{"id", "p1"}, {"studentId", "s1"}, {"lessonId", "l1"}, {"purpose", "lesson"}}};
    d["homeworks"] = {{{"id", "h1"}, {"studentId", "s1"}}};
    // A positive whole amount, a UTC timestamp, a non-blank category and an empty comment: the
    // comment key must be present even when the text is empty.
    d["expenses"] = {{{"id", "e1"},
                      {"amount", 10},
                      {"spentAt", "2026-03-05T07:00:00.000Z"},
                      {"category", "Книги"},
                      {"comment", ""}}};
    return d;
}

// Each case applies its change to its own copy of linked() and expects FormatError with exactly
// that message. If no error is thrown, a failure names the message that was expected.
TEST(ValidateBackup, EachRuleWithItsMessage)
{
    using Change = std::function<void(json &)>;
    // base defaults to a new linked() for every entry, so no change leaks from one case into
    // another.
    struct Case
    {
        const char *message;
        Change change;
        json base = linked();
    } cases[] = {
        {"Это не резервная копия Kalinor",
         [](json &d) {
             // The app marker must be present and must match exactly. A lower-case spelling is
             // refused in the next case.
             d.erase("app");
         }},
        {"Это не резервная копия Kalinor",
         [](json &d) {
             d["app"] = "kalinor";
         }},
        {"Неподдерживаемая версия бэкапа",
         [](json &d) {
             // schemaVersion must be a JSON integer within the supported versions. 4 and 0 fall
             // outside them, and a string, a fraction and null are refused. 3.0 is refused as
             // well, because it is stored as a floating number.
             d["schemaVersion"] = 4;
         }},
        {"Неподдерживаемая версия бэкапа",
         [](json &d) {
             d["schemaVersion"] = "3";
         }},
        {"Неподдерживаемая версия бэкапа",
         [](json &d) {
             d["schemaVersion"] = 2.5;
         }},
        {"Неподдерживаемая версия бэкапа",
         [](json &d) {
             d["schemaVersion"] = 3.0;
         }},
        {"Неподдерживаемая версия бэкапа",
         [](json &d) {
             d["schemaVersion"] = nullptr;
         }},
        {"Неподдерживаемая версия бэкапа",
         [](json &d) {
             d["schemaVersion"] = 0;
         }},
        {"В бэкапе отсутствуют настройки",
         [](json &d) {
             // taxSettings must be an object; an array does not count.
             d["taxSettings"] = json::array();
         }},
        {"Некорректная дата бэкапа",
         [](json &d) {
             // exportedAt may be missing. When present it must be a date string, so both free text
             // and a bare number are refused.
             d["exportedAt"] = "вчера";
         }},
        {"Некорректная дата бэкапа",
         [](json &d) {
             d["exportedAt"] = 20260305;
         }},
        {"Отсутствует список students",
         [](json &d) {
             // Each list the version requires must be a JSON array. A string that merely looks
             // like one is refused under the same message as a missing list.
             d.erase("students");
         }},
        {"Отсутствует список messageTemplates",
         [](json &d) {
             d["messageTemplates"] = "[]";
         }},
        {"Отсутствует список lessonSeriesSlots",
         [](json &d) {
             d.erase("lessonSeriesSlots");
         }},
        {"Некорректная запись lessons",
         [](json &d) {
             // A record is refused when its id is blank after trimming or is not a string, and
             // when a list entry is not an object at all.
             d["lessons"][0]["id"] = "   ";
         }},
        {"Некорректная запись reminders",
         [](json &d) {
             d["reminders"] = {5};
         }},
        {"Некорректная запись payments",
         [](json &d) {
             d["payments"][0]["id"] = 7;
         }},
        {"Повтор ID в lessonPackages",
         [](json &d) {
             // Ids must be unique within one list.
             d["lessonPackages"][1]["id"] = "k1";
         }},
        {"Некорректная сумма расхода",
         [](json &d) {
             // An expense amount must be a positive JSON integer: zero, a fraction and a numeric
             // string are all refused.
             d["expenses"][0]["amount"] = 0;
         }},
        {"Некорректная сумма расхода",
         [](json &d) {
             d["expenses"][0]["amount"] = 150.5;
         }},
        {"Некорректная сумма расхода",
         [](json &d) {
             d["expenses"][0]["amount"] = "10";
         }},
        {"Некорректная дата расхода",
         [](json &d) {
             d["expenses"][0]["spentAt"] = "5 марта";
         }},
        {"Некорректная категория расхода",
         [](json &d) {
             d["expenses"][0]["category"] = " ";
         }},
        {"Некорректный комментарий расхода",
         [](json &d) {
             d["expenses"][0].erase("comment");
         }},
        {"Неверная связь предмета ученика",
         [](json &d) {
             // Links between services, series and slots are checked by id. Each case changes one
             // reference so that it names nothing.
             d["studentServices"][0]["serviceId"] = "nope";
         }},
        {"Неверная связь серии занятий",
         [](json &d) {
             d["lessonSeries"][0]["studentId"] = "x";
         }},
        {"Неверная связь дня серии",
         [](json &d) {
             d["lessonSeriesSlots"][0]["seriesId"] = "x";
         }},
        {"Не найдена услуга занятия",
         [](json &d) {
             d["lessons"][0]["serviceId"] = "x";
         }},
        {"Не найдена серия занятия",
         [](json &d) {
             d["lessons"][0]["seriesId"] = "x";
         }},
        {"Неверный день серии занятия",
         [](json &d) {
             d["lessons"][0]["seriesSlotId"] = "x";
         }},
        {"Неверный день серии занятия",
         [](json &d) {
             // A slot id without a series id is refused under the slot message: a slot is checked
             // against the lesson's own series.
             d["lessons"][0]["seriesId"] = nullptr;
         }},
        {"Не найден ученик в homeworks",
         [](json &d) {
             d["homeworks"][0]["studentId"] = "x";
         }},
        {"Не найден ученик в lessons",
         [](json &d) {
             // A missing studentId is reported just like one that names no student.
             d["lessons"][0].erase("studentId");
         }},
        {"Неверная связь packageId в lessons",
         [](json &d) {
             // k2 exists but belongs to s2 while the lesson belongs to s1, so a lesson's package
             // must belong to the same student.
             d["lessons"][0]["packageId"] = "k2";
         }},
        {"Неверная связь lessonId в payments",
         [](json &d) {
             d["payments"][0]["lessonId"] = "x";
         }},
        {"Несовместимые связи оплаты",
         [](json &d) {
             // A lesson payment may not also name a package, nor carry the purpose prepayment
             // while linked to a lesson.
             d["payments"][0]["packageId"] = "k1";
         }},
        {"Несовместимые связи оплаты",
         [](json &d) {
             d["payments"][0]["purpose"] = "prepayment";
         }},
        {"Несовместимое назначение оплаты абонемента",
         [](json &d) {
             // A package payment has its own rule for purpose: prepayment is refused there under a
             // separate message.
             d["payments"][0]["lessonId"] = nullptr;
             d["payments"][0]["packageId"] = "k1";
             d["payments"][0]["purpose"] = "prepayment";
         }},
    };
    // The untouched document passes, so each failure below comes from its own change.
    EXPECT_NO_THROW(validateBackup(linked()));
    for (auto &c : cases) {
        json document = c.base;
        c.change(document);
        try {
            validateBackup(document);
            ADD_FAILURE() << "no error, expected " << c.message;
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
    // Lists that the file's version does not have are not required.
    for (int version : {1, 2, 3})
        EXPECT_NO_THROW(validateBackup(minimal(version))) << version;
    // Version 2 has no services, so a lesson's serviceId is not checked, and a student without a
    // status still passes.
    json two = minimal(2);
    two["lessons"] = {{{"id", "l1"}, {"studentId", "s1"}, {"serviceId", "x"}}};
    two["students"] = {{{"id", "s1"}}};
    EXPECT_NO_THROW(validateBackup(two)); // services are unknown to version 2
    // Ids are compared as written: a trailing space makes another id.
    json spaced = linked();
    // Duplicates are found on the raw id, while the blank check trims: "k1 " is a second, distinct
    // id.
    spaced["lessonPackages"][1]["id"] = "k1 ";
    EXPECT_NO_THROW(validateBackup(spaced));
}

// Files before version 3 have no services, so the reader builds them from the students' subjects.
TEST(ReadBackup, OlderVersionsBuildServicesFromSubjects)
{
    json document = minimal(2);
    document["students"] = {
        {{"id", "s1"},
         {"name", "Анна"},
         {"status", "active"},
         {"subject", "Математика"},
         {"defaultPrice", 1500}},
        {{"id", "s2"},
         {"name", "Борис"},
         {"status", "active"},
         {"subject", "  математика "},
         {"defaultPrice", 1700}},
        {{"id", "s3"}, {"name", "Вера"}, {"status", "active"}, {"subject", ""}}};
    document["lessons"] = {{{"id", "l1"},
                            {"studentId", "s1"},
                            {"startsAt", "2025-03-03T10:00:00.000"},
                            {"durationMinutes", 60},
                            {"status", "planned"},
                            {"price", 1500},
                            {"paymentStatus", "unpaid"},
                            {"serviceId", "ignored"},
                            {"basePrice", 9}}};
    // "Математика" and "  математика " merge into one service named after the first spelling. Its
    // other text field holds the trimmed lower-case form, and its price is the first student's
    // default. Each student gets a link with their own default price. An empty subject yields
    // neither a service nor a link.
    const TutorWorkspace workspace = workspaceFromJson(document);
    ASSERT_EQ(workspace.services().size(), 1);
    EXPECT_EQ(workspace.services()[0],
              (TeachingService {QStringLiteral("legacy-service-1"),
                                utf8("Математика"),
                                utf8("математика"),
                                60,
                                {LessonPricingMode::fixed, 1500},
                                false}));
    EXPECT_EQ(
        workspace.studentServices(),
        (QList<StudentService> {{QStringLiteral("legacy-link-s1-legacy-service-1"),
                                 QStringLiteral("s1"), QStringLiteral("legacy-service-1"),
                                 LessonPriceRule {LessonPricingMode::fixed, 1500}, std::nullopt},
                                {QStringLiteral("legacy-link-s2-legacy-service-1"),
                                 QStringLiteral("s2"), QStringLiteral("legacy-service-1"),
                                 LessonPriceRule {LessonPricingMode::fixed, 1700}, std::nullopt}}));
    ASSERT_EQ(workspace.lessons().size(), 1);
    // In an old file the lesson's serviceId is ignored, and basePrice is taken from price (1500),
    // not from the 9 written in the file.
    EXPECT_EQ(workspace.lessons()[0].serviceId, std::nullopt);
    EXPECT_EQ(workspace.lessons()[0].basePrice, 1500);
    EXPECT_TRUE(workspace.lessonSeries().isEmpty());

    // Version 1: expenses and services in the file are not read at all.
    json one = minimal(1);
    // An amount of 0 would fail the expense rule, yet the file reads without error: in version 1
    // the list is not read at all.
    one["expenses"] = {{{"id", "e1"}, {"amount", 0}}};
    one["services"] = {{{"id", "sv"}}};
    const TutorWorkspace old = workspaceFromJson(one);
    EXPECT_TRUE(old.expenses().isEmpty());
    EXPECT_TRUE(old.services().isEmpty());
}

TEST(ReadBackup, TolerantValues)
{
    json document = linked();
    // The regime "flat" reads as npd, a numeric string is accepted as the limit, and the two
    // fields the file omits come back as 400 and 600.
    document["taxSettings"] = {{"regime", "flat"}, {"annualIncomeLimit", "3000000"}};
    // Student fields fall back instead of failing: the string "true" does not archive, an
    // unreadable archivedAt becomes none, and an empty contractParty becomes student. A numeric
    // string is still accepted as the balance.
    document["students"][0].update({{"defaultPrice", 1500.0},
                                    {"isArchived", "true"},
                                    {"balance", "-300"},
                                    {"archivedAt", "давно"},
                                    {"contractParty", ""}});
    document["students"][1].update({{"isArchived", true},
                                    {"archivedAt", "2026-01-02T03:04:05.000Z"},
                                    {"contractParty", "contactPerson"}});
    // Unlike the student flag, a reminder's isDone accepts the string "true", while the number 1
    // reads as false. A null title reads as an empty string.
    document["reminders"] = {{{"id", "r1"}, {"title", "t"}, {"isDone", "true"}},
                             {{"id", "r2"}, {"title", nullptr}, {"isDone", 1}}};
    // A service accepts a numeric string as its amount and the string "true" as archived, again
    // unlike the student flag.
    document["services"][0].update({{"pricingAmount", "2000"}, {"isArchived", "true"}});
    // startsOn accepts a full timestamp, while endsOn is a plain date.
    document["lessonSeries"][0].update({{"startsOn", "2025-03-03T00:00:00.000"},
                                        {"endsOn", "2025-05-31"},
                                        {"pricingMode", "hourly"}});
    // Lessons, payments, homeworks and packages need known status values and readable dates to be
    // read at all. These updates supply them, so only the tolerant fields are under test.
    for (json &lesson : document["lessons"])
        lesson.update({{"startsAt", "2025-03-03T10:00:00.000"},
                       {"status", "planned"},
                       {"paymentStatus", "unpaid"},
                       {"discountType", "percent"},
                       {"discountValue", 10}});
    for (json &payment : document["payments"])
        payment.update(
            {{"paidAt", "2025-03-03T11:00:00.000"}, {"status", "paid"}, {"provider", "manual"}});
    document["homeworks"][0].update({{"dueDate", "2025-03-10T00:00:00.000"}, {"status", "done"}});
    for (json &package : document["lessonPackages"])
        package.update({{"paidAt", "2025-03-01T09:00:00.000"},
                        {"validUntil", "2025-04-01T00:00:00.000"},
                        {"status", "active"}});

    const TutorWorkspace w = workspaceFromJson(document);
    EXPECT_EQ(w.taxSettings(), (TaxSettings {TaxRegime::npd, 3000000, 400, 600}));
    const Student &anna = w.studentById(QStringLiteral("s1"));
    EXPECT_EQ(anna.defaultPrice, 0); // 1500.0 is not an integer
    EXPECT_FALSE(anna.archivedFlag); // only JSON true archives
    EXPECT_EQ(anna.balance, -300);
    EXPECT_EQ(anna.archivedAt, std::nullopt);
    EXPECT_EQ(anna.contractParty, ContractParty::student);
    const Student &boris = w.studentById(QStringLiteral("s2"));
    EXPECT_TRUE(boris.archivedFlag);
    EXPECT_EQ(boris.archivedAt, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(boris.contractParty, ContractParty::contactPerson);
    EXPECT_TRUE(w.reminders()[0].isDone);
    EXPECT_FALSE(w.reminders()[1].isDone);
    EXPECT_EQ(w.reminders()[1].title, QString());
    EXPECT_EQ(w.services()[0].priceRule, (LessonPriceRule {LessonPricingMode::fixed, 2000}));
    EXPECT_TRUE(w.services()[0].isArchived);
    EXPECT_EQ(w.lessonSeries()[0].endsOn, QDate(2025, 5, 31));
    EXPECT_EQ(w.payments()[0].payerType, PaymentPayerType::individual); // missing key
    EXPECT_EQ(w.lessons()[0].discount, (LessonDiscount {LessonDiscountType::percent, 10}));

    // Unknown enum values and unreadable dates in records are not tolerated: each makes the whole
    // read fail.
    json unknown = document;
    unknown["lessons"][0]["status"] = "done";
    EXPECT_THROW(workspaceFromJson(unknown), FormatError);
    json badDate = document;
    badDate["payments"][0]["paidAt"] = "03.03.2025";
    EXPECT_THROW(workspaceFromJson(badDate), FormatError);
}

// The backup of the small practice, as a reader gets it from a file.
json smallPracticeDocument(LocalTutorDatabase &db)
{
    // Parsed again from the dumped text, so every number has the JSON type a file reader would
    // produce.
    fillSmallPractice(db);
    return json::parse(
        workspaceToJson(db.loadWorkspace(), QDateTime::currentDateTime(), {}).dump());
}

// An array inside an array ... `depth` levels deep, built without recursion (and never copied:
// a copy recurses as deep as the value nests).
json nestedArrays(int depth)
{
    // Each pass moves the previous value into a new outer array. Depth 1 gives [] and depth 3
    // gives [[[]]]. Moving, not copying, keeps the build from recursing.
    json value = json::array();
    for (int level = 1; level < depth; ++level) {
        json outer = json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

// Wherever a text, number or flag belongs, an array or object is refused with the general format
// message, however deep it nests.
TEST_F(BackupFormatTest, ArraysAndObjectsWhereATextOrNumberBelongsAreRefused)
{
    const json document = smallPracticeDocument(store());
    struct
    {
        const char *pointer;
        json value;
    } cases[] = {
        {"/exportedAt", nestedArrays(200000)},
        {"/exportedAt", json::object()},
        {"/students/0/name", nestedArrays(200000)},
        {"/students/0/archivedAt", json::array()},
        {"/students/0/defaultPrice", nestedArrays(200000)},
        {"/lessons/0/studentId", nestedArrays(200000)},
        {"/lessons/0/status", json::object({{"name", "planned"}})},
        {"/reminders/0/isDone", nestedArrays(3)},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.pointer);
        json changed = document;
        // The value is moved in, so the 200000-level arrays are never copied.
        changed[json::json_pointer(c.pointer)] = std::move(c.value);
        expectError<FormatError>([&] { previewJson(changed); }, "Некорректный формат бэкапа");
    }
}

TEST_F(BackupFormatTest, WholeNumbersBeyondTheirRangeAndFractionsAreRefused)
{
    const json document = smallPracticeDocument(store());
    // Each lambda picks out the one field its case changed, so one loop can cover fields of
    // different types.
    const auto price = [](const TutorWorkspace &w) {
        return w.lessons()[0].price;
    };
    const auto limit = [](const TutorWorkspace &w) {
        return w.taxSettings().annualIncomeLimit;
    };
    const auto weekday = [](const TutorWorkspace &w) {
        return qint64(w.lessonSeriesSlots()[0].weekday);
    };
    const qint64 lowest = std::numeric_limits<qint64>::min();
    const struct
    {
        const char *pointer;
        const char *number; // as written in the file
        std::function<qint64(const TutorWorkspace &)> read;
        std::optional<qint64> expected; // none: refused
        const char *message = nullptr;
    } cases[] = {
        {"/lessons/0/price", "9223372036854775808", price, std::nullopt,
         "Некорректное число «9223372036854775808» поля price в бэкапе: ожидается целое число. "
         "Выберите другую резервную копию."},
        {"/lessons/0/price", "18446744073709551615", price, std::nullopt,
         "Некорректное число «18446744073709551615» поля price в бэкапе: ожидается целое число. "
         "Выберите другую резервную копию."},
        {"/lessons/0/price", "1e30", price, std::nullopt,
         "Некорректное число «1e+30» поля price в бэкапе: ожидается целое число. Выберите другую "
         "резервную копию."},
        {"/lessons/0/price", "1.5", price, std::nullopt,
         "Некорректное число «1.5» поля price в бэкапе: ожидается целое число. Выберите другую "
         "резервную копию."},
        // The reader puts no sign rule on a price or a limit: the lowest 64-bit number stays.
        {"/lessons/0/price", "-9223372036854775808", price, lowest},
        {"/lessons/0/price", "9223372036854775807", price, std::numeric_limits<qint64>::max()},
        {"/taxSettings/annualIncomeLimit", "9223372036854775808", limit, std::nullopt,
         "Некорректное число «9223372036854775808» поля annualIncomeLimit в бэкапе: ожидается "
         "целое число. Выберите другую резервную копию."},
        {"/taxSettings/annualIncomeLimit", "18446744073709551615", limit, std::nullopt},
        {"/taxSettings/annualIncomeLimit", "1e30", limit, std::nullopt},
        {"/taxSettings/annualIncomeLimit", "1.5", limit, std::nullopt},
        {"/taxSettings/annualIncomeLimit", "-9223372036854775808", limit, lowest},
        // A day of the week is a small number: 2^32 + 1 would otherwise wrap to Monday.
        {"/lessonSeriesSlots/0/weekday", "4294967297", weekday, std::nullopt,
         "Некорректное число «4294967297» поля weekday в бэкапе: ожидается целое число. Выберите "
         "другую резервную копию."},
        {"/lessonSeriesSlots/0/weekday", "\"4294967297\"", weekday, std::nullopt},
        {"/lessonSeriesSlots/0/weekday", "7", weekday, 7},
    };
    // A case either reads a value, which must equal expected, or throws FormatError, which is only
    // allowed when expected is none. When a message is given, it must match exactly.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pointer) + " = " + c.number);
        json changed = document;
        // json::parse gives each text its own JSON kind: 9223372036854775808 and
        // 18446744073709551615 become unsigned, 1e30 and 1.5 become floating, and the lowest value
        // becomes signed. The error quotes the number as it is dumped, so 1e30 appears as 1e+30.
        changed[json::json_pointer(c.pointer)] = json::parse(c.number);
        try {
            const qint64 read = c.read(workspaceFromJson(changed));
            EXPECT_EQ(std::optional(read), c.expected);
        } catch (const FormatError &error) {
            EXPECT_EQ(c.expected, std::nullopt) << error.what();
            if (c.message) {
                EXPECT_EQ(error.message(), utf8(c.message));
            }
        }
    }
}

TEST(BackupPreview, Description)
{
    json document = minimal();
    // A time without a zone is shown as written, milliseconds included.
    document["exportedAt"] = "2026-03-05T14:30:00.000";
    document["students"] = {{{"id", "s1"}, {"status", "active"}}};
    // A setting whose value is not a string is dropped from the preview rather than failing it.
    document["documentTemplateSettings"] = {{"document_contract_template", "текст"},
                                            {"document_default_template_path", 5}};
    const BackupPreview preview = previewJson(document);
    EXPECT_EQ(preview.description(),
              utf8("Дата копии: 2026-03-05 14:30:00.000\nУченики: 1\nЗанятия: 0\nОплаты: 0\n"
                   "Задания: 0\nРасходы: 0\nАбонементы: 0\nТекущие данные будут заменены. Перед "
                   "заменой будет сохранена страховочная JSON-копия."));
    EXPECT_EQ(preview.documentTemplateSettings,
              (DocumentSettings {{QStringLiteral("document_contract_template"), utf8("текст")}}));

    // Without exportedAt, the description says the file is in the old format and has no date.
    document.erase("exportedAt");
    EXPECT_TRUE(previewJson(document).description().startsWith(
        utf8("Дата копии: старый формат, дата не указана\nУченики: 1\n")));
}

} // namespace
} // namespace kalinor::test
