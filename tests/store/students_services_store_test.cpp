/*
 * Exercises the store's student, teaching-service and student-service operations. After each call
 * it reads the rows back through the raw connection as pipe-joined text. The fixtures build on
 * each other: `StudentsStoreTest` reads student rows, `ServicesStoreTest` adds a helper that
 * creates services, and `StudentServicesTest` prepares two students and three services before each
 * test. Many tests take a `dumpAllTables` snapshot before a failing call and compare it
 * afterwards. This shows that validation runs before any write, and that a multi-step replacement
 * is rolled back as a whole.
 */
#include "support/store_fixture.h"

namespace kalinor::test {
namespace {

class StudentsStoreTest : public StoreTest
{
protected:
    QString row(const QString &id, const char *columns)
    {
        SQLite::Statement query(raw(),
                                std::string("SELECT ") + columns + " FROM students WHERE id = ?;");
        query.bind(1, id.toStdString());
        if (!query.executeStep())
            return QStringLiteral("<none>");
        QStringList values;
        for (int i = 0; i < query.getColumnCount(); ++i)
            values.append(query.getColumn(i).isNull()
                              ? QStringLiteral("NULL")
                              : QString::fromUtf8(query.getColumn(i).getText()));
        return values.join(QLatin1Char('|'));
    }
};

TEST_F(StudentsStoreTest, NamesAreComposedFromTheirParts)
{
    struct Case
    {
        const char *name, *last, *first, *middle, *stored;
    } cases[] = {
        {"Ваня", "Иванов", "Иван", "", "Иванов Иван"},
        {"  Ваня  ", " ", "", "", "Ваня"},
        {"Ваня", " Иванов ", " Иван ", " Сергеевич ", "Иванов Иван Сергеевич"},
        {"", "", "", "", ""},
    };
    // When any trimmed part of the name is filled in, the stored name is the parts joined by
    // single spaces. Otherwise it is the trimmed free-form name, and empty when everything is
    // blank.
    for (const auto &c : cases) {
        StudentDraft draft;
        draft.name = utf8(c.name);
        draft.lastName = utf8(c.last);
        draft.firstName = utf8(c.first);
        draft.middleName = utf8(c.middle);
        const QString id = store().addStudent(draft);
        EXPECT_TRUE(id.startsWith(QStringLiteral("student-")));
        EXPECT_EQ(row(id, "name"), utf8(c.stored)) << c.stored;
    }
}

TEST_F(StudentsStoreTest, NewStudentRowAndContactPerson)
{
    StudentDraft draft;
    draft.name = utf8("Анна");
    draft.contact = utf8("  @anna ");
    draft.subject = utf8(" Математика ");
    draft.defaultPrice = 1500;
    draft.note = utf8(" заметка ");
    // The archived status in the draft is ignored on creation. The row below shows `active` with
    // `is_archived` 0 and a null `archived_at`.
    draft.status = StudentStatus::archived; // a new student is always active
    draft.contactPersonPhone = utf8(" +7 900 ");
    draft.contractParty = ContractParty::contactPerson;
    const QString id = store().addStudent(draft);
    // Text fields are trimmed. `contact_person_name` stays empty because no contact-person name or
    // parts were given.
    EXPECT_EQ(row(id,
                  "name, contact, subject, default_price, status, balance, note, "
                  "contact_person_name, contact_person_phone, contract_party, is_archived, "
                  "archived_at, created_at, updated_at"),
              utf8("Анна|@anna|Математика|1500|active|0|заметка||+7 900|contactPerson|0|NULL|"
                   "2026-12-16T09:30:00.125Z|2026-12-16T09:30:00.125Z"));

    // The composed last and first name wins over the free-form contact-person name given here.
    draft.contactPersonName = utf8(" мама ");
    draft.contactPersonLastName = utf8("Смирнова");
    draft.contactPersonFirstName = utf8("Ольга");
    draft.contactPersonRole = utf8(" мама ");
    draft.status = StudentStatus::paused;
    store().updateStudent(id, draft);
    EXPECT_EQ(row(id, "contact_person_name, contact_person_last_name, contact_person_role, status"),
              utf8("Смирнова Ольга|Смирнова|мама|paused"));
}

TEST_F(StudentsStoreTest, ArchivingKeepsTheFirstMomentOfTheCurrentPeriod)
{
    const QString id = store().addStudent(studentNamed("Анна"));
    // Sets the clock to the given whole hour on the test's day, so each status change gets its own
    // timestamp.
    const auto at = [&](int hour) {
        m_clock->set(QDateTime(QDate(2026, 12, 16), QTime(hour, 0), Qt::UTC));
    };

    at(10);
    store().updateStudentStatus(StudentStatus::archived, id);
    EXPECT_EQ(row(id, "status, is_archived, archived_at, updated_at"),
              QStringLiteral("archived|1|2026-12-16T10:00:00.000Z|2026-12-16T10:00:00.000Z"));
    at(11);
    // Archiving an already archived student keeps the first `archived_at` and only moves
    // `updated_at`.
    store().updateStudentStatus(StudentStatus::archived, id);
    EXPECT_EQ(row(id, "is_archived, archived_at, updated_at"),
              QStringLiteral("1|2026-12-16T10:00:00.000Z|2026-12-16T11:00:00.000Z"));
    at(12);
    // Leaving the archived status clears both the flag and `archived_at`.
    store().updateStudentStatus(StudentStatus::paused, id);
    EXPECT_EQ(row(id, "status, is_archived, archived_at"), QStringLiteral("paused|0|NULL"));
    at(13);
    StudentDraft draft = studentNamed("Анна");
    draft.status = StudentStatus::archived;
    // `updateStudent` follows the same archiving rules as `updateStudentStatus`, starting a new
    // period with the current time.
    store().updateStudent(id, draft);
    EXPECT_EQ(row(id, "status, is_archived, archived_at"),
              QStringLiteral("archived|1|2026-12-16T13:00:00.000Z"));
    at(14);
    draft.status = StudentStatus::active;
    store().updateStudent(id, draft);
    EXPECT_EQ(row(id, "status, is_archived, archived_at"), QStringLiteral("active|0|NULL"));
}

TEST_F(StudentsStoreTest, UnknownStudentChangesNothing)
{
    store();
    const QString before = dumpAllTables();
    // Updates to an unknown id neither throw nor write anything, as the identical dumps show.
    EXPECT_NO_THROW(store().updateStudent(QStringLiteral("student-x"), studentNamed("X")));
    EXPECT_NO_THROW(store().updateStudentStatus(StudentStatus::archived, QStringLiteral("x")));
    EXPECT_EQ(dumpAllTables(), before);
}

class ServicesStoreTest : public StoreTest
{
protected:
    // Creates a 60-minute service with a fixed price of 2000 unless told otherwise, and returns
    // its new id.
    QString service(const char *name, qint64 minutes = 60,
                    LessonPriceRule rule = {LessonPricingMode::fixed, 2000})
    {
        return store().addTeachingService({utf8(name), minutes, rule});
    }

    QString serviceRow(const QString &id)
    {
        // The step's result is not checked, so this helper is only meant for ids that exist.
        SQLite::Statement query(raw(),
                                "SELECT name, normalized_name, default_duration_minutes, "
                                "pricing_mode, hourly_rate, fixed_price, is_archived "
                                "FROM services WHERE id = ?;");
        query.bind(1, id.toStdString());
        query.executeStep();
        QStringList values;
        for (int i = 0; i < 7; ++i)
            values.append(QString::fromUtf8(query.getColumn(i).getText()));
        return values.join(QLatin1Char('|'));
    }
};

TEST_F(ServicesStoreTest, NamesAreTidiedAndRulesFillTheirColumn)
{
    const QString english = service(" Английский   язык", 45, {LessonPricingMode::hourly, 1800});
    EXPECT_TRUE(english.startsWith(QStringLiteral("service-")));
    // Runs of spaces collapse to one. `normalized_name` is the lower-cased form. The price column
    // not used by the pricing mode is stored as 0.
    EXPECT_EQ(serviceRow(english), utf8("Английский язык|английский язык|45|hourly|1800|0|0"));
    const QString math = service("Математика", 60, {LessonPricingMode::fixed, 2500});
    EXPECT_EQ(serviceRow(math), utf8("Математика|математика|60|fixed|0|2500|0"));
}

TEST_F(ServicesStoreTest, ValidationAndDuplicateNames)
{
    const QString english = service(" Английский   язык");
    const char *incomplete = "Заполните название, длительность и цену услуги";
    const char *duplicate = "Услуга с таким названием уже существует";
    struct Case
    {
        const char *name;
        qint64 minutes;
        qint64 amount;
        const char *message;
    } cases[] = {
        {"  ", 60, 1000, incomplete},
        {"Физика", 0, 1000, incomplete},
        {"Физика", 60, 0, incomplete},
        {"", -5, -5, incomplete},
        {"АНГЛИЙСКИЙ ЯЗЫК", 60, 1000, duplicate},
        {"английский\tязык ", 60, 1000, duplicate},
    };
    // A blank name, a non-positive duration or a non-positive price is refused before the
    // duplicate check. Names clash when they match after lower-casing and collapsing whitespace,
    // tabs included.
    for (const auto &c : cases)
        expectError<InvalidArgument>(
            [&] {
                store().addTeachingService(
                    {utf8(c.name), c.minutes, {LessonPricingMode::fixed, c.amount}});
            },
            c.message);

    // Archived services keep their name taken; "ё" and "е" are different letters.
    store().archiveTeachingService(english);
    // The archived service still blocks its name.
    expectError<InvalidArgument>([&] { service("английский язык"); }, duplicate);
    EXPECT_NO_THROW(service("Счёт"));
    EXPECT_NO_THROW(service("Счет"));
    // One original service plus the two spellings that are treated as different gives 3 rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM services;"), 3);
}

TEST_F(ServicesStoreTest, UpdateAndArchive)
{
    const QString english = service("Английский  язык");
    const QString math = service("Математика");
    const TeachingServiceDraft renamed {
        utf8("английский язык"), 90, {LessonPricingMode::hourly, 2400}};
    m_clock->set(QDateTime(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC));
    // Renaming to its own normalized name is allowed, because a service never clashes with itself.
    store().updateTeachingService(english, renamed); // its own name in other spacing and case
    EXPECT_EQ(serviceRow(english), utf8("английский язык|английский язык|90|hourly|2400|0|0"));

    expectError<InvalidArgument>(
        [&] {
            // The default price rule carries no positive amount, so this fails as incomplete
            // before the name could clash with English.
            store().updateTeachingService(math, {utf8("Английский язык"), 60, {}});
        },
        "Заполните название, длительность и цену услуги"); // validation comes first
    expectError<StateError>(
        [&] { store().updateTeachingService(QStringLiteral("service-x"), renamed); },
        "Услуга не найдена");
    expectError<InvalidArgument>([&] { store().updateTeachingService(math, renamed); },
                                 "Услуга с таким названием уже существует");

    store().archiveTeachingService(math);
    // Archiving twice is not an error. `updated_at` takes the clock's time from the archive calls.
    store().archiveTeachingService(math); // again: still fine
    EXPECT_EQ(scalar("SELECT is_archived || updated_at FROM services WHERE name = 'Математика';"),
              QStringLiteral("12026-12-17T08:00:00.000Z"));
    // Updating an archived service keeps its archived flag, as the final 1 in the row shows.
    store().updateTeachingService(math, {utf8("Алгебра"), 60, {LessonPricingMode::fixed, 1}});
    EXPECT_EQ(serviceRow(math), utf8("Алгебра|алгебра|60|fixed|0|1|1"));
    expectError<StateError>([&] { store().archiveTeachingService(QStringLiteral("nope")); },
                            "Услуга не найдена");
}

class StudentServicesTest : public ServicesStoreTest
{
protected:
    void SetUp() override
    {
        student = store().addStudent(studentNamed("Анна"));
        other = store().addStudent(studentNamed("Борис"));
        english = service("Английский");
        math = service("Математика");
        physics = service("Физика");
    }

    QString terms()
    {
        // Lists each link in `rowid` order as `name:mode:rate:fixed:discount type:discount value`,
        // writing `NULL` for unset overrides. `discount_value` is concatenated without `IFNULL`,
        // so it is expected never to be null.
        return scalar(
            "SELECT group_concat(s.name || ':' || IFNULL(ss.pricing_mode, 'NULL') || ':' || "
            "IFNULL(ss.hourly_rate, 'NULL') || ':' || IFNULL(ss.fixed_price, 'NULL') || ':' || "
            "IFNULL(ss.discount_type, 'NULL') || ':' || ss.discount_value, ' ') FROM "
            "(SELECT * FROM student_services ORDER BY rowid) ss JOIN services s "
            "ON s.id = ss.service_id;");
    }

    QString student, other, english, math, physics;
};

TEST_F(StudentServicesTest, ReplaceMakesTheSetEqualToTheDrafts)
{
    // One link has no overrides and the other has an hourly rate with a percent discount.
    // `terms()` shows the unused fixed price and the missing discount type as `NULL`.
    store().replaceStudentServices(
        {{student, english, std::nullopt, std::nullopt},
         {student, math, LessonPriceRule {LessonPricingMode::hourly, 1800},
          LessonDiscount {LessonDiscountType::percent, 10}}},
        student);
    EXPECT_EQ(terms(),
              utf8("Английский:NULL:NULL:NULL:NULL:0 Математика:hourly:1800:NULL:percent:10"));
    const QString mathId = scalar("SELECT id FROM student_services WHERE fixed_price IS NULL "
                                  "AND hourly_rate = 1800;");
    EXPECT_TRUE(mathId.startsWith(QStringLiteral("student-service-")));

    m_clock->set(QDateTime(QDate(2026, 12, 18), QTime(8, 0), Qt::UTC));
    // English is dropped, Mathematics is rewritten in place and Physics is added. A zero price and
    // a zero discount are accepted, and a percent discount of 150 is stored as given.
    store().replaceStudentServices(
        {{student, math, LessonPriceRule {LessonPricingMode::fixed, 0},
          LessonDiscount {LessonDiscountType::fixed, 0}},
         {student, physics, std::nullopt, LessonDiscount {LessonDiscountType::percent, 150}}},
        student);
    EXPECT_EQ(terms(), utf8("Математика:fixed:NULL:0:fixed:0 Физика:NULL:NULL:NULL:percent:150"));
    // The pair keeps its row id and created_at; only updated_at moves.
    EXPECT_EQ(scalar("SELECT id || '|' || created_at || '|' || updated_at FROM student_services "
                     "WHERE fixed_price = 0;"),
              mathId + QStringLiteral("|2026-12-16T09:30:00.125Z|2026-12-18T08:00:00.000Z"));

    // An empty list removes every link of the student.
    store().replaceStudentServices({}, student);
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_services;"), 0);
}

TEST_F(StudentServicesTest, InvalidListsAreRefusedBeforeAnythingIsWritten)
{
    store().replaceStudentServices({{student, english, std::nullopt, std::nullopt}}, student);
    const QString before = dumpAllTables();
    const char *invalidList = "Некорректный список услуг ученика";
    expectError<InvalidArgument>(
        [&] {
            // Every draft must belong to the student being replaced. A draft for another student
            // is refused.
            store().replaceStudentServices({{other, math, std::nullopt, std::nullopt}}, student);
        },
        invalidList);
    expectError<InvalidArgument>(
        [&] {
            // The same service twice in one list is refused as well.
            store().replaceStudentServices({{student, math, std::nullopt, std::nullopt},
                                            {student, math, std::nullopt, std::nullopt}},
                                           student);
        },
        invalidList);

    struct Case
    {
        StudentServiceDraft draft;
        const char *message;
    } cases[] = {
        {{student, math, LessonPriceRule {LessonPricingMode::fixed, -1}, std::nullopt},
         "Цена не может быть отрицательной"},
        {{student, math, std::nullopt, LessonDiscount {LessonDiscountType::fixed, -1}},
         "Скидка не может быть отрицательной"},
        {{student, QStringLiteral("service-x"), std::nullopt, std::nullopt},
         "Ученик или услуга не найдены"},
        {{QStringLiteral("student-x"), math, std::nullopt, std::nullopt},
         "Ученик или услуга не найдены"},
    };
    for (const auto &c : cases) {
        // `upsertStudentService` applies the same checks to a single draft: negative amounts are
        // refused, as are drafts naming an unknown student or service.
        expectError<InvalidArgument>([&] { store().upsertStudentService(c.draft); }, c.message);
        // Inside a replacement the same failure rolls back the removal of English too.
        expectError<InvalidArgument>(
            [&] { store().replaceStudentServices({c.draft}, c.draft.studentId); }, c.message);
    }
    EXPECT_EQ(dumpAllTables(), before);
}

TEST_F(StudentServicesTest, ServicesWithHistoryCannotBeRemoved)
{
    store().replaceStudentServices({{student, english, std::nullopt, std::nullopt},
                                    {student, math, std::nullopt, std::nullopt}},
                                   student);
    // Adding the lesson and pointing every lesson at English gives English a history with this
    // student.
    const QString lesson = store().addLesson(student, QDateTime::currentDateTime(), 60, {}, 1000);
    exec(("UPDATE lessons SET service_id = '" + english.toStdString() + "';").c_str());

    const QString before = dumpAllTables();
    // Dropping English fails even though the new price of Mathematics came first.
    expectError<StateError>(
        [&] {
            // The change to Mathematics comes before the removal of English in this call, yet the
            // dump afterwards shows it was undone too.
            store().replaceStudentServices(
                {{student, math, LessonPriceRule {LessonPricingMode::fixed, 999}, std::nullopt}},
                student);
        },
        "Нельзя убрать услугу с историей занятий");
    EXPECT_EQ(dumpAllTables(), before);

    // Lessons that are archived are no history; a series of the service is.
    store().archiveLesson(lesson);
    exec(("INSERT INTO lesson_series (id, student_id, service_id, starts_on, ends_on, "
          "duration_minutes, topic, pricing_mode, created_at, updated_at) VALUES ('ser', '"
          + student.toStdString() + "', '" + math.toStdString()
          + "', '2026-01-01T00:00:00.000', '2026-02-01T00:00:00.000', 60, '', 'fixed', 'c', 'u');")
             .c_str());
    expectError<StateError>([&] { store().replaceStudentServices({}, student); },
                            "Нельзя убрать услугу с историей занятий");
    // Keeping Mathematics and dropping English now works. With no overrides in the draft, the kept
    // row's terms are reset to `NULL`.
    store().replaceStudentServices({{student, math, std::nullopt, std::nullopt}}, student);
    EXPECT_EQ(terms(), utf8("Математика:NULL:NULL:NULL:NULL:0"));
}

TEST_F(StudentServicesTest, DatabaseFailureRollsTheReplacementBack)
{
    store().replaceStudentServices({{student, english, std::nullopt, std::nullopt}}, student);
    const QString before = dumpAllTables();
    // Every insert into `student_services` now aborts. Swapping English for Mathematics needs an
    // insert, so the call fails with `StorageError`, after English has been removed within the
    // same call.
    failWrites("INSERT ON student_services");
    EXPECT_THROW(
        store().replaceStudentServices({{student, math, std::nullopt, std::nullopt}}, student),
        StorageError);
    // The identical dump shows that the removal of English was rolled back together with the
    // failed insert.
    EXPECT_EQ(dumpAllTables(), before);
}

} // namespace
} // namespace kalinor::test
