// Reading the whole database into one snapshot, and the tax settings kept as settings rows.

#include "local_tutor_database.h"

#include "sqlite_support.h"
#include "stored_time.h"

#include <QHash>

namespace kalinor {

namespace {

// Reads the columns of the current row left to right, converting each to its field type.
class RowCursor
{
public:
    RowCursor(const SQLite::Statement &statement, const char *table)
        : m_statement(statement)
        , m_table(table)
    {
    }

    QString text() { return sql::text(next()); }
    std::optional<QString> optionalText() { return sql::optionalText(next()); }
    qint64 integer() { return next().getInt64(); }
    std::optional<qint64> optionalInteger()
    {
        const SQLite::Column column = next();
        return column.isNull() ? std::nullopt : std::optional<qint64>(column.getInt64());
    }
    bool flag() { return integer() == 1; }

    QDateTime moment()
    {
        const SQLite::Column column = next();
        if (const auto parsed = parseStoredDateTime(sql::textView(column)))
            return *parsed;
        throw malformedDate(column);
    }

    QDate date()
    {
        const SQLite::Column column = next();
        if (const auto parsed = parseStoredDate(sql::textView(column)))
            return *parsed;
        throw malformedDate(column);
    }

    // A moment kept as written (UTC); NULL or unreadable text gives none.
    std::optional<QDateTime> lenientUtcMoment()
    {
        const SQLite::Column column = next();
        if (column.isNull())
            return std::nullopt;
        const auto parsed = parseStoredDateTime(sql::textView(column));
        return parsed ? std::optional(parsed->toUTC()) : std::nullopt;
    }

    template<typename E>
    E enumeration()
    {
        const SQLite::Column column = next();
        if (const auto value = enumFromColumn<E>(column))
            return *value;
        throw unknownName(column);
    }

    template<typename E>
    std::optional<E> optionalEnumeration()
    {
        const SQLite::Column column = next();
        if (column.isNull())
            return std::nullopt;
        if (const auto value = enumFromColumn<E>(column))
            return value;
        throw unknownName(column);
    }

    // A price rule stored as pricing_mode, hourly_rate, fixed_price; NULL rates read as 0.
    std::optional<LessonPriceRule> optionalPriceRule()
    {
        const auto mode = optionalEnumeration<LessonPricingMode>();
        const qint64 hourly = optionalInteger().value_or(0);
        const qint64 fixed = optionalInteger().value_or(0);
        if (!mode)
            return std::nullopt;
        return LessonPriceRule{*mode, *mode == LessonPricingMode::hourly ? hourly : fixed};
    }

    LessonPriceRule priceRule()
    {
        const int modeColumn = m_index;
        if (auto rule = optionalPriceRule())
            return *rule;
        throw FormatError(QStringLiteral("Пустое значение в столбце %1.%2")
                              .arg(QLatin1StringView(m_table),
                                   QString::fromUtf8(m_statement.getColumnName(modeColumn))));
    }

    // A discount stored as discount_type, discount_value; a NULL type is no discount.
    std::optional<LessonDiscount> discount()
    {
        const auto type = optionalEnumeration<LessonDiscountType>();
        const qint64 value = integer();
        if (!type)
            return std::nullopt;
        return LessonDiscount{*type, value};
    }

private:
    SQLite::Column next() { return m_statement.getColumn(m_index++); }

    template<typename E>
    static std::optional<E> enumFromColumn(const SQLite::Column &column)
    {
        const auto name = sql::textView(column);
        return fromStoredName<E>(QUtf8StringView(name.data(), qsizetype(name.size())));
    }

    QString columnName(const SQLite::Column &column) const
    {
        return QLatin1StringView(m_table) + QLatin1Char('.') + QString::fromUtf8(column.getName());
    }

    FormatError malformedDate(const SQLite::Column &column) const
    {
        return FormatError(QStringLiteral("Неверная дата «%1» в столбце %2")
                               .arg(sql::text(column), columnName(column)));
    }

    FormatError unknownName(const SQLite::Column &column) const
    {
        return FormatError(QStringLiteral("Неизвестное значение «%1» в столбце %2")
                               .arg(sql::text(column), columnName(column)));
    }

    const SQLite::Statement &m_statement;
    const char *m_table;
    int m_index = 0;
};

// Runs `query` and maps every row with `fromRow`.
template<typename T, typename FromRow>
QList<T> readAll(SQLite::Database &db, const char *table, const char *query, FromRow fromRow)
{
    SQLite::Statement statement(db, query);
    QList<T> rows;
    while (statement.executeStep()) {
        RowCursor row(statement, table);
        rows.append(fromRow(row));
    }
    return rows;
}

Student studentFromRow(RowCursor &row, const QHash<QString, qint64> &balances)
{
    Student s;
    s.id = row.text();
    s.name = row.text();
    s.contact = row.text();
    s.subject = row.text();
    s.defaultPrice = row.integer();
    s.status = row.enumeration<StudentStatus>();
    s.balance = balances.value(s.id, 0);
    s.note = row.text();
    s.lastName = row.text();
    s.firstName = row.text();
    s.middleName = row.text();
    s.contactPersonName = row.text();
    s.contactPersonLastName = row.text();
    s.contactPersonFirstName = row.text();
    s.contactPersonMiddleName = row.text();
    s.contactPersonRole = row.text();
    s.contactPersonPhone = row.text();
    s.contractParty = row.enumeration<ContractParty>();
    s.archivedFlag = row.flag();
    s.archivedAt = row.lenientUtcMoment();
    return s;
}

Lesson lessonFromRow(RowCursor &row)
{
    Lesson l;
    l.id = row.text();
    l.studentId = row.text();
    l.startsAt = row.moment();
    l.durationMinutes = row.integer();
    l.topic = row.text();
    l.status = row.enumeration<LessonStatus>();
    l.price = row.integer();
    l.paymentStatus = row.enumeration<PaymentStatus>();
    l.packageId = row.optionalText();
    l.serviceId = row.optionalText();
    l.seriesId = row.optionalText();
    l.seriesSlotId = row.optionalText();
    l.basePrice = row.integer();
    l.discount = row.discount();
    return l;
}

Homework homeworkFromRow(RowCursor &row)
{
    Homework h;
    h.id = row.text();
    h.studentId = row.text();
    h.text = row.text();
    h.dueDate = row.date();
    h.status = row.enumeration<HomeworkStatus>();
    return h;
}

Payment paymentFromRow(RowCursor &row)
{
    Payment p;
    p.id = row.text();
    p.studentId = row.text();
    p.amount = row.integer();
    p.paidAt = row.moment();
    p.purpose = row.enumeration<PaymentPurpose>();
    p.payerType = row.enumeration<PaymentPayerType>();
    p.status = row.enumeration<PaymentState>();
    p.provider = row.enumeration<PaymentProvider>();
    p.providerPaymentId = row.optionalText();
    p.lessonId = row.optionalText();
    p.packageId = row.optionalText();
    return p;
}

Expense expenseFromRow(RowCursor &row)
{
    Expense e;
    e.id = row.text();
    e.amount = row.integer();
    e.spentAt = row.moment();
    e.category = row.text();
    e.comment = row.text();
    return e;
}

LessonPackage lessonPackageFromRow(RowCursor &row)
{
    LessonPackage p;
    p.id = row.text();
    p.studentId = row.text();
    p.title = row.text();
    p.totalLessons = row.integer();
    p.usedLessons = row.integer();
    p.price = row.integer();
    p.paidAt = row.moment();
    p.validUntil = row.date();
    p.status = row.enumeration<LessonPackageStatus>();
    return p;
}

Reminder reminderFromRow(RowCursor &row)
{
    Reminder r;
    r.id = row.text();
    r.title = row.text();
    r.dueLabel = row.text();
    r.isDone = row.flag();
    return r;
}

MessageTemplate messageTemplateFromRow(RowCursor &row)
{
    MessageTemplate t;
    t.id = row.text();
    t.name = row.text();
    t.body = row.text();
    t.type = row.text();
    return t;
}

TeachingService teachingServiceFromRow(RowCursor &row)
{
    TeachingService s;
    s.id = row.text();
    s.name = row.text();
    s.normalizedName = row.text();
    s.defaultDurationMinutes = row.integer();
    s.priceRule = row.priceRule();
    s.isArchived = row.flag();
    return s;
}

StudentService studentServiceFromRow(RowCursor &row)
{
    StudentService s;
    s.id = row.text();
    s.studentId = row.text();
    s.serviceId = row.text();
    s.priceRule = row.optionalPriceRule();
    s.discount = row.discount();
    return s;
}

LessonSeries lessonSeriesFromRow(RowCursor &row)
{
    LessonSeries s;
    s.id = row.text();
    s.studentId = row.text();
    s.serviceId = row.text();
    s.startsOn = row.date();
    s.endsOn = row.date();
    s.durationMinutes = row.integer();
    s.topic = row.text();
    s.priceRule = row.priceRule();
    s.discount = row.discount();
    s.isArchived = row.flag();
    return s;
}

LessonSeriesSlot lessonSeriesSlotFromRow(RowCursor &row)
{
    LessonSeriesSlot s;
    s.id = row.text();
    s.seriesId = row.text();
    s.weekday = int(row.integer());
    s.minuteOfDay = int(row.integer());
    return s;
}

QHash<QString, qint64> loadStudentBalances(SQLite::Database &db)
{
    QHash<QString, qint64> balances;
    SQLite::Statement charged(db,
                              "SELECT student_id, COALESCE(SUM(price), 0) FROM lessons "
                              "WHERE status = 'completed' AND is_deleted = 0 GROUP BY student_id;");
    while (charged.executeStep())
        balances.insert(sql::text(charged.getColumn(0)), -charged.getColumn(1).getInt64());
    SQLite::Statement paid(db,
                           "SELECT student_id, COALESCE(SUM(amount), 0) FROM payments "
                           "WHERE status = 'paid' AND is_deleted = 0 GROUP BY student_id;");
    while (paid.executeStep())
        balances[sql::text(paid.getColumn(0))] += paid.getColumn(1).getInt64();
    return balances;
}

std::optional<qint64> decimalInteger(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

TaxSettings loadTaxSettings(SQLite::Database &db)
{
    QHash<QString, QString> settings;
    SQLite::Statement query(db, "SELECT key, value FROM app_settings;");
    while (query.executeStep())
        settings.insert(sql::text(query.getColumn(0)), sql::text(query.getColumn(1)));
    const auto setting = [&](const char *key) -> std::optional<QString> {
        const auto it = settings.constFind(QLatin1StringView(key));
        return it == settings.constEnd() ? std::nullopt : std::optional(*it);
    };

    const TaxSettings defaults;
    TaxSettings tax;
    const auto regimeName = setting("tax_regime");
    tax.regime = (regimeName ? fromStoredName<TaxRegime>(*regimeName) : std::nullopt)
                     .value_or(defaults.regime);
    tax.annualIncomeLimit = decimalInteger(setting("tax_annual_income_limit"))
                                .value_or(defaults.annualIncomeLimit);
    tax.individualRateBasisPoints = decimalInteger(setting("tax_individual_rate_bp"))
                                        .value_or(defaults.individualRateBasisPoints);
    tax.legalEntityRateBasisPoints = decimalInteger(setting("tax_legal_entity_rate_bp"))
                                         .value_or(defaults.legalEntityRateBasisPoints);
    return tax;
}

} // namespace

TutorWorkspace LocalTutorDatabase::loadWorkspace()
{
    return sql::guarded([&] {
        SQLite::Database &connection = db();
        TutorWorkspace::Data data;
        const QHash<QString, qint64> balances = loadStudentBalances(connection);
        data.taxSettings = loadTaxSettings(connection);
        data.students = readAll<Student>(
            connection, "students",
            "SELECT id, name, contact, subject, default_price, status, note, last_name, "
            "first_name, middle_name, contact_person_name, contact_person_last_name, "
            "contact_person_first_name, contact_person_middle_name, contact_person_role, "
            "contact_person_phone, contract_party, is_archived, archived_at "
            "FROM students ORDER BY name COLLATE NOCASE;",
            [&](RowCursor &row) { return studentFromRow(row, balances); });
        data.lessons = readAll<Lesson>(
            connection, "lessons",
            "SELECT id, student_id, starts_at, duration_minutes, topic, status, price, "
            "payment_status, package_id, service_id, series_id, series_slot_id, base_price, "
            "discount_type, discount_value FROM lessons WHERE is_deleted = 0 "
            "ORDER BY starts_at ASC;",
            lessonFromRow);
        data.homeworks = readAll<Homework>(
            connection, "homeworks",
            "SELECT id, student_id, text, due_date, status FROM homeworks "
            "WHERE is_deleted = 0 ORDER BY due_date ASC;",
            homeworkFromRow);
        data.payments = readAll<Payment>(
            connection, "payments",
            "SELECT id, student_id, amount, paid_at, purpose, payer_type, status, provider, "
            "provider_payment_id, lesson_id, package_id FROM payments WHERE is_deleted = 0 "
            "ORDER BY paid_at DESC;",
            paymentFromRow);
        data.expenses = readAll<Expense>(
            connection, "expenses",
            "SELECT id, amount, spent_at, category, comment FROM expenses WHERE is_deleted = 0 "
            "ORDER BY spent_at DESC;",
            expenseFromRow);
        data.lessonPackages = readAll<LessonPackage>(
            connection, "lesson_packages",
            "SELECT id, student_id, title, total_lessons, used_lessons, price, paid_at, "
            "valid_until, status FROM lesson_packages ORDER BY paid_at DESC;",
            lessonPackageFromRow);
        data.reminders = readAll<Reminder>(
            connection, "reminders",
            "SELECT id, title, due_label, is_done FROM reminders WHERE is_deleted = 0 "
            "ORDER BY is_done ASC, created_at DESC;",
            reminderFromRow);
        data.messageTemplates = readAll<MessageTemplate>(
            connection, "message_templates",
            "SELECT id, name, body, type FROM message_templates ORDER BY name;",
            messageTemplateFromRow);
        data.services = readAll<TeachingService>(
            connection, "services",
            "SELECT id, name, normalized_name, default_duration_minutes, pricing_mode, "
            "hourly_rate, fixed_price, is_archived FROM services ORDER BY name COLLATE NOCASE;",
            teachingServiceFromRow);
        data.studentServices = readAll<StudentService>(
            connection, "student_services",
            "SELECT id, student_id, service_id, pricing_mode, hourly_rate, fixed_price, "
            "discount_type, discount_value FROM student_services "
            "ORDER BY student_id, service_id;",
            studentServiceFromRow);
        data.lessonSeries = readAll<LessonSeries>(
            connection, "lesson_series",
            "SELECT id, student_id, service_id, starts_on, ends_on, duration_minutes, topic, "
            "pricing_mode, hourly_rate, fixed_price, discount_type, discount_value, is_archived "
            "FROM lesson_series ORDER BY starts_on, id;",
            lessonSeriesFromRow);
        data.lessonSeriesSlots = readAll<LessonSeriesSlot>(
            connection, "lesson_series_slots",
            "SELECT id, series_id, weekday, minute_of_day FROM lesson_series_slots "
            "ORDER BY series_id, weekday, minute_of_day;",
            lessonSeriesSlotFromRow);
        return TutorWorkspace(std::move(data));
    });
}

void LocalTutorDatabase::updateTaxSettings(const TaxSettings &settings)
{
    sql::guarded([&] {
        const QString now = localDateTimeText(m_clock->now());
        SQLite::Statement upsert(db(),
                                 "INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value, "
                                 "updated_at = excluded.updated_at;");
        const std::pair<const char *, QString> rows[] = {
            {"tax_regime", toStoredName(settings.regime)},
            {"tax_annual_income_limit", QString::number(settings.annualIncomeLimit)},
            {"tax_individual_rate_bp", QString::number(settings.individualRateBasisPoints)},
            {"tax_legal_entity_rate_bp", QString::number(settings.legalEntityRateBasisPoints)},
        };
        for (const auto &[key, value] : rows) {
            sql::bindAll(upsert, key, value, now);
            upsert.exec();
            upsert.reset();
        }
    });
}

} // namespace kalinor
