/*
 * Implements the StoreTest fixture and the shared data helpers. The store and a raw SQLite
 * connection are both opened lazily on the same file in the fixture's temporary folder, and the
 * store shares the pinned clock. The raw connection serves arranging and inspecting: scalar and
 * count read single values, and dumpAllTables renders everything as text for before-and-after
 * comparison. failWrites plants a trigger that the store's connection hits too, since triggers
 * live in the file itself.
 */
#include "store_fixture.h"

#include "domain/lesson_series_service.h"

namespace kalinor::test {

// A fixed instant with a nonzero millisecond part.
StoreTest::StoreTest()
    : m_clock(
        std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(9, 30, 0, 125), Qt::UTC)))
{ }

QString StoreTest::path() const
{
    return m_dir.filePath(QStringLiteral("kalinor.sqlite"));
}

LocalTutorDatabase &StoreTest::store()
{
    // Opened on first use, so a test that only needs the raw connection never runs the store's
    // start sequence.
    if (!m_store)
        m_store = LocalTutorDatabase::openAtPath(path(), m_clock);
    return *m_store;
}

LocalTutorDatabase &StoreTest::reopen()
{
    // The old store is destroyed before the new one opens, so two store connections never hold the
    // file at once.
    m_store.reset();
    return store();
}

SQLite::Database &StoreTest::raw()
{
    if (!m_raw) {
        m_raw = std::make_unique<SQLite::Database>(path().toStdString(),
                                                   SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Foreign keys are a per-connection setting in SQLite, so rows arranged here are checked
        // like the store's.
        m_raw->exec("PRAGMA foreign_keys = ON;");
    }
    return *m_raw;
}

void StoreTest::exec(const char *sql)
{
    raw().exec(sql);
}

QString StoreTest::scalar(const char *sql)
{
    SQLite::Statement query(raw(), sql);
    // No row yields an empty string.
    if (!query.executeStep())
        return {};
    return QString::fromUtf8(query.getColumn(0).getText());
}

qint64 StoreTest::count(const char *sql)
{
    SQLite::Statement query(raw(), sql);
    // COUNT(*) always returns one row, so the step result is not checked.
    query.executeStep();
    return query.getColumn(0).getInt64();
}

QString StoreTest::dumpAllTables()
{
    QString dump;
    SQLite::Statement tables(raw(),
                             "SELECT name FROM sqlite_master WHERE type = 'table' "
                             "ORDER BY name;");
    // Tables by name and rows by rowid, so two dumps of the same content come out identical.
    while (tables.executeStep()) {
        const std::string table = tables.getColumn(0).getText();
        dump += QString::fromStdString("== " + table + "\n");
        SQLite::Statement rows(raw(), "SELECT * FROM " + table + " ORDER BY rowid;");
        while (rows.executeStep()) {
            for (int i = 0; i < rows.getColumnCount(); ++i) {
                const SQLite::Column column = rows.getColumn(i);
                // NULL is written as a word, apart from empty text, and a bar follows every value
                // so neighbouring values stay separated.
                dump +=
                    column.isNull() ? QStringLiteral("NULL") : QString::fromUtf8(column.getText());
                dump += QLatin1Char('|');
            }
            dump += QLatin1Char('\n');
        }
    }
    return dump;
}

void StoreTest::failWrites(const char *event)
{
    // The trigger is always named fail_next, so only one can exist at a time and a test drops it
    // by that name; RAISE(ABORT) fails the statement that fired it.
    exec((std::string("CREATE TRIGGER fail_next BEFORE ") + event
          + " BEGIN SELECT RAISE(ABORT, 'запись отклонена'); END;")
             .c_str());
}

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace kalinor::test

namespace kalinor::test {

void fillSmallPractice(LocalTutorDatabase &db)
{
    StudentDraft anna = studentNamed("Анна");
    anna.lastName = utf8("Смирнова");
    anna.firstName = utf8("Анна");
    anna.contactPersonFirstName = utf8("Ольга");
    anna.contactPersonPhone = utf8("+7 900");
    anna.contractParty = ContractParty::contactPerson;
    // The returned id ties the later rows to Anna.
    const QString student = db.addStudent(anna);
    const QString gone = db.addStudent(studentNamed("Борис"));
    // Boris is archived through the store's own status change.
    db.updateStudentStatus(StudentStatus::archived, gone);
    const QString service =
        db.addTeachingService({utf8("Алгебра"), 60, {LessonPricingMode::hourly, 1800}});
    // Anna's individual terms for the service: a 5 percent discount.
    db.replaceStudentServices(
        {{student, service, std::nullopt, LessonDiscount {LessonDiscountType::percent, 5}}},
        student);

    LessonSeriesDraft series;
    series.studentId = student;
    series.serviceId = service;
    series.startsOn = QDate(2025, 3, 3);
    series.endsOn = QDate(2025, 3, 17);
    series.durationMinutes = 60;
    series.priceRule = {LessonPricingMode::hourly, 1800};
    series.slots = {{1, 600}};
    // The occurrences are generated from the same draft and handed over with it.
    db.createLessonSeries(series, generateLessonOccurrences(series));

    db.addLessonPackage(student, utf8("Абонемент 4"), 4, 6000,
                        QDateTime(QDate(2025, 3, 1), QTime(9, 0)), QDate(2025, 4, 30));
    const QString lesson =
        db.addLesson(student, QDateTime(QDate(2025, 3, 20), QTime(15, 0)), 60, utf8("Тема"), 2000);
    // Completing this lesson is what charges the package.
    db.updateLessonStatus(lesson, LessonStatus::completed);
    const QString paid =
        db.addLesson(student, QDateTime(QDate(2025, 3, 21), QTime(15, 0)), 60, {}, 1500);
    // Linked to the paid lesson by its id; the next payment is a prepayment with no lesson.
    db.addPayment(student, 1500, QDateTime(QDate(2025, 3, 21), QTime(17, 0)),
                  PaymentPurpose::lesson, PaymentPayerType::legalEntity, paid);
    db.addPayment(student, 3000, QDateTime(QDate(2025, 3, 1), QTime(9, 0)),
                  PaymentPurpose::prepayment, PaymentPayerType::individual);
    db.addExpense(350, utf8("Книги"), utf8("учебник"), QDateTime(QDate(2025, 3, 2), QTime(12, 0)));
    db.addHomework(student, utf8("Упр. 5"), QDate(2025, 3, 24));
    db.addReminder(utf8("Позвонить"), utf8("завтра"));
    db.updateTaxSettings({TaxRegime::usnIncome, 490500000, 600, 600});
}

StudentDraft studentNamed(const char *name)
{
    StudentDraft draft;
    // Only the display name is set; every other field keeps its default.
    draft.name = QString::fromUtf8(name);
    return draft;
}

} // namespace kalinor::test
