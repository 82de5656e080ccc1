/*
 * Fills a SQLite database with a small practice whose values are hard to carry through an
 * exchange. Text holds delimiters, quotes, backslashes, line breaks, control characters and emoji,
 * and money columns hold the signed 64-bit limits. Some rows are marked deleted or archived, some
 * share timestamps, and one package has more lessons used than bought. Some settings and dates
 * hold text that is not a number or a date, and some rows point at records that do not exist.
 */
#include "awkward_practice.h"

namespace kalinor::test {

// The caller's database must already hold these tables and columns; a single exec call runs every
// statement of the script.
void fillAwkwardPractice(SQLite::Database &db)
{
    // Dangling references are part of the point; the store's own writes never make them.
    db.exec("PRAGMA foreign_keys = OFF;");
    // SQL string literals have no escapes, so control characters are built with char() and
    // concatenation, and the backslash stays literal. le-b and le-a start at the same moment, as
    // do pa-1 and pa-2, so any ordering by time meets ties. sl-other names the series se-gone,
    // le-gone-service names the service sv-missing, and archived_at 'вчера' and the rate 'много'
    // are not parsable. INSERT OR REPLACE lets these settings overwrite rows that already exist
    // under the same keys.
    db.exec(R"sql(
INSERT INTO students (id, name, last_name, first_name, middle_name, contact, subject,
    default_price, status, note, contact_person_name, contact_person_last_name,
    contact_person_first_name, contact_person_middle_name, contact_person_role,
    contact_person_phone, contract_party, is_archived, archived_at, created_at, updated_at)
VALUES
 ('st-"q";1', 'Имя, с запятой', '', '', '', 'a;b,"c"', 'Физика 🚀', 9223372036854775807,
  'active', 'строка 1' || char(10) || 'строка 2' || char(13) || char(9) || '\ "кавычки" ;'
    || char(1) || char(31) || char(127),
  'Опекун', '', '', '', 'мама', '+7 (900) 000-00-00', 'contactPerson', 1,
  '2026-02-01T10:00:00.000Z', 'c', 'u'),
 ('st-zeta', 'zeta', '  Ёжиков ', 'Ёж', '', '', '', -9223372036854775808, 'archived', '',
  '', 'Ёжикова', 'Мария', 'Ивановна', '', '', 'student', 0, 'вчера', 'c', 'u'),
 ('st-alpha', 'Alpha', '', '', '', '', '', 0, 'paused', '😀👍🏽', '', '', '', '', '', '',
  'student', 0, NULL, 'c', 'u');

INSERT INTO services (id, name, normalized_name, default_duration_minutes, pricing_mode,
    hourly_rate, fixed_price, is_archived, created_at, updated_at)
VALUES
 ('sv-1', 'Русский "язык"', 'русский "язык"', 45, 'fixed', 0, 9007199254740993, 0, 'c', 'u'),
 ('sv-2', 'old; service', 'old; service', 90, 'hourly', 2500, 0, 1, 'c', 'u');

INSERT INTO student_services (id, student_id, service_id, pricing_mode, hourly_rate,
    fixed_price, discount_type, discount_value, created_at, updated_at)
VALUES
 ('ss-1', 'st-"q";1', 'sv-1', NULL, NULL, 700, NULL, 0, 'c', 'u'),
 ('ss-2', 'st-alpha', 'sv-2', 'hourly', NULL, NULL, 'fixed', 150, 'c', 'u');

INSERT INTO lesson_series (id, student_id, service_id, starts_on, ends_on, duration_minutes,
    topic, pricing_mode, hourly_rate, fixed_price, discount_type, discount_value, is_archived,
    created_at, updated_at)
VALUES
 ('se-1', 'st-alpha', 'sv-2', '2026-03-02', '2026-06-29', 90, 'Тема, "серия"', 'hourly', 2500,
  0, 'percent', 10, 1, 'c', 'u');

INSERT INTO lesson_series_slots (id, series_id, weekday, minute_of_day)
VALUES ('sl-1', 'se-1', 1, 600), ('sl-other', 'se-gone', 7, 1439);

INSERT INTO lessons (id, student_id, starts_at, duration_minutes, topic, status, price,
    payment_status, package_id, service_id, series_id, series_slot_id, base_price,
    discount_type, discount_value, is_deleted, deleted_at, created_at, updated_at)
VALUES
 ('le-b', 'st-"q";1', '2026-03-29T23:30:00.000Z', 60, 'Тема; с "кавычками"' || char(10)
    || 'и строкой', 'planned', 9223372036854775807, 'unpaid', NULL, 'sv-1', NULL, NULL,
  -9223372036854775808, NULL, 0, 0, NULL, 'c', 'u'),
 ('le-a', 'st-alpha', '2026-03-29T23:30:00.000Z', 90, '', 'completed', 2250, 'paid', NULL,
  'sv-2', 'se-1', 'sl-1', 2500, 'percent', 10, 0, NULL, 'c', 'u'),
 ('le-gone-service', 'st-alpha', '2026-01-05T06:00:00.000Z', 45, '🧮', 'canceled', 0,
  'inPackage', 'pk-1', 'sv-missing', 'se-1', 'sl-other', 0, 'fixed', 300, 0, NULL, 'c', 'u'),
 ('le-archived', 'st-alpha', '2026-02-01T09:00:00.000Z', 60, 'удалено', 'completed', 1000,
  'paid', NULL, NULL, NULL, NULL, 1000, NULL, 0, 1, '2026-02-02T00:00:00.000Z', 'c', 'u');

INSERT INTO payments (id, student_id, amount, paid_at, purpose, payer_type, status, provider,
    provider_payment_id, lesson_id, package_id, is_deleted, deleted_at, created_at, updated_at)
VALUES
 ('pa-1', 'st-alpha', 2250, '2026-03-30T08:00:00.000Z', 'lesson', 'legalEntity', 'paid',
  'manual', 'ext "1", ок;' || char(10), 'le-a', NULL, 0, NULL, 'c', 'u'),
 ('pa-2', 'st-alpha', 1000, '2026-03-30T08:00:00.000Z', 'lesson', 'individual', 'paid',
  'manual', NULL, 'le-archived', NULL, 0, NULL, 'c', 'u'),
 ('pa-3', 'st-"q";1', 9223372036854775807, '2025-12-31T21:00:00.000Z', 'package', 'individual',
  'pending', 'manual', NULL, NULL, 'pk-1', 0, NULL, 'c', 'u'),
 ('pa-archived', 'st-alpha', 5, '2026-01-01T00:00:00.000Z', 'prepayment', 'individual', 'paid',
  'manual', NULL, NULL, NULL, 1, '2026-01-02T00:00:00.000Z', 'c', 'u');

INSERT INTO homeworks (id, student_id, text, due_date, status, is_deleted, created_at,
    updated_at)
VALUES
 ('hw-1', 'st-"q";1', 'Решить "№ 5", 6;' || char(10) || '✍️', '2026-03-29', 'assigned', 0, 'c',
  'u'),
 ('hw-archived', 'st-alpha', 'x', '2026-03-01', 'done', 1, 'c', 'u');

INSERT INTO lesson_packages (id, student_id, title, total_lessons, used_lessons, price, paid_at,
    valid_until, status, created_at, updated_at)
VALUES
 ('pk-1', 'st-"q";1', 'Абонемент "8", ; 🎟', 4, 5, 9223372036854775807,
  '2025-12-31T21:00:00.000Z', '2026-12-31', 'active', 'c', 'u');

INSERT INTO expenses (id, amount, spent_at, category, comment, is_deleted, created_at,
    updated_at)
VALUES
 ('ex-1', 1, '2026-03-29T23:30:00.000Z', 'Книги; "учебники"', '', 0, 'c', 'u'),
 ('ex-2', 9223372036854775807, '2026-03-29T23:30:00.000Z', 'Связь', 'тариф,' || char(10)
    || 'год', 0, 'c', 'u'),
 ('ex-archived', 7, '2026-03-01T00:00:00.000Z', 'x', '', 1, 'c', 'u');

INSERT INTO reminders (id, title, due_label, is_done, is_deleted, created_at)
VALUES
 ('re-1', 'Позвонить; "маме"', '', 1, 0, '2026-03-01T00:00:00.000Z'),
 ('re-2', 'Купить 📚', 'до пятницы,' || char(10) || 'утром', 0, 0, '2026-03-02T00:00:00.000Z'),
 ('re-archived', 'x', 'y', 0, 1, '2026-03-03T00:00:00.000Z');

INSERT INTO message_templates (id, name, body, type, created_at, updated_at)
VALUES ('mt-odd', 'Шаблон "особый"', 'Здравствуйте, {student_name}!' || char(10)
    || char(9) || 'Оплата: {amount} ₽; "спасибо"', 'custom', 'c', 'u');

INSERT OR REPLACE INTO app_settings (key, value, updated_at)
VALUES ('document_contract_template', 'Договор "№ 1";' || char(10) || '{student_full_name}',
        'u'),
       ('tax_regime', 'usnIncome', 'u'), ('tax_annual_income_limit', ' 60000000000 ', 'u'),
       ('tax_individual_rate_bp', 'много', 'u');
)sql");
    // Turning the check back on does not validate rows already written, so the dangling rows stay
    // for the code that reads them.
    db.exec("PRAGMA foreign_keys = ON;");
}

} // namespace kalinor::test
