/*
 * Keeps the six Word templates the program ships as one list, built on the first call and then
 * shared. Each entry is assembled by make from a file name, a title and a list of body lines, and
 * the lines become paragraphs separated by newlines. The placeholders in braces, such as
 * {tutor_full_name}, are kept here as literal text. Entries stay in the order they are listed,
 * which is the order callers receive them.
 */
#include "built_in_document_templates.h"

namespace kalinor {

namespace {

// The file name goes through fromLatin1, so it has to stay in plain ASCII, as the transliterated
// names do; the title and the lines are decoded as UTF-8 because they hold Cyrillic text.
BuiltInDocumentTemplate make(const char *fileName, const char *title,
                             std::initializer_list<const char *> lines)
{
    // Each line becomes one paragraph, and an empty string gives an empty paragraph: {"A", "",
    // "B"} joins to "A\n\nB". The join puts a newline only between lines, so the body never ends
    // with one.
    QStringList body;
    for (const char *line : lines)
        body.append(QString::fromUtf8(line));
    return {QString::fromLatin1(fileName), QString::fromUtf8(title), body.join(QLatin1Char('\n'))};
}

} // namespace

// Returns a reference to a function-local static, built once on the first call and kept until the
// program exits, so callers may hold on to the reference. C++ makes that first initialization safe
// even when several threads call at once.
const QList<BuiltInDocumentTemplate> &builtInDocumentTemplates()
{
    // Adjacent string literals inside one element are joined by the compiler into a single line,
    // so a sentence wrapped across source lines stays one paragraph of the template.
    static const QList<BuiltInDocumentTemplate> templates {
        make("dogovor_s_uchenikom.docx", "Договор с учеником",
             {
                 "ДОГОВОР ОБ ОКАЗАНИИ ОБРАЗОВАТЕЛЬНЫХ УСЛУГ",
                 "",
                 "Дата: {today}",
                 "",
                 "Исполнитель: {tutor_full_name}, статус: {tutor_status}, ИНН: {tutor_inn}.",
                 "Заказчик: {contract_party_full_name}.",
                 "Ученик: {student_full_name}.",
                 "",
                 "Исполнитель оказывает индивидуальные занятия по предмету \"{student_subject}\". "
                 "Стоимость одного занятия: {lesson_price}.",
                 "",
                 "Контакты исполнителя: {tutor_phone}, {tutor_email}.",
                 "Реквизиты оплаты: {tutor_payment_details}.",
                 "",
                 "Исполнитель: __________________ / {tutor_full_name} /",
                 "Заказчик: __________________ / {contract_party_full_name} /",
             }),
        make("dogovor_s_predstavitelem.docx", "Договор с представителем",
             {
                 "ДОГОВОР С КОНТАКТНЫМ ЛИЦОМ",
                 "",
                 "Дата: {today}",
                 "",
                 "Исполнитель: {tutor_full_name}, ИНН: {tutor_inn}.",
                 "Представитель ученика: {guardian_full_name}, {guardian_role}, контакт: "
                 "{guardian_contact}.",
                 "Ученик: {student_full_name}, предмет: {student_subject}.",
                 "",
                 "Стоимость одного занятия: {lesson_price}. Оплата проводится по договоренности "
                 "сторон.",
                 "",
                 "Исполнитель: __________________ / {tutor_full_name} /",
                 "Представитель: __________________ / {guardian_full_name} /",
             }),
        make("akt_okazannyh_uslug.docx", "Акт оказанных услуг",
             {
                 "АКТ ОКАЗАННЫХ УСЛУГ",
                 "",
                 "Дата: {today}",
                 "",
                 "Исполнитель {tutor_full_name} оказал образовательные услуги по предмету "
                 "\"{student_subject}\" для ученика {student_full_name}.",
                 "",
                 "Стоимость занятия: {lesson_price}.",
                 "",
                 "Стороны претензий по объему и качеству услуг не имеют.",
                 "",
                 "Исполнитель: __________________ / {tutor_full_name} /",
                 "Заказчик: __________________ / {contract_party_full_name} /",
             }),
        make("podtverzhdenie_oplaty.docx", "Подтверждение оплаты",
             {
                 "ПОДТВЕРЖДЕНИЕ ОПЛАТЫ",
                 "",
                 "Дата: {today}",
                 "",
                 "Преподаватель {tutor_full_name} подтверждает оплату занятия по предмету "
                 "\"{student_subject}\" для ученика {student_full_name}.",
                 "",
                 "Сумма: {lesson_price}.",
                 "Реквизиты/способ оплаты: {tutor_payment_details}.",
                 "",
                 "Подпись: __________________ / {tutor_full_name} /",
             }),
        make("akt_zanyatiya.docx", "Акт по занятию",
             {
                 "АКТ ОКАЗАННЫХ УСЛУГ",
                 "Дата документа: {today}",
                 "Исполнитель: {tutor_full_name}. Заказчик: {contract_party_full_name}.",
                 "Ученик: {student_full_name}. Предмет: {student_subject}.",
                 "Занятие: {lesson_date}, {lesson_time}. Тема: {lesson_topic}.",
                 "Стоимость: {lesson_price}. Оплачено: {paid_amount}. Осталось: "
                 "{remaining_amount}.",
                 "Исполнитель: __________________ Заказчик: __________________",
             }),
        make("oplata_zanyatiya.docx", "Подтверждение оплаты занятия",
             {
                 "ПОДТВЕРЖДЕНИЕ ОПЛАТЫ",
                 "Дата документа: {today}",
                 "Преподаватель: {tutor_full_name}. Ученик: {student_full_name}.",
                 "Занятие: {lesson_date}, {lesson_time}. Тема: {lesson_topic}.",
                 "Стоимость: {lesson_price}. Фактически оплачено: {paid_amount}.",
                 "Осталось: {remaining_amount}.",
                 "Реквизиты: {tutor_payment_details}. Подпись: __________________",
             }),
    };
    return templates;
}

} // namespace kalinor
