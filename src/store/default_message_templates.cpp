/*
 * Holds the built-in message templates. Each has an id, a display name, a body with {placeholder}
 * fields and a type. The list is built once, on the first call, as a function-local static, so the
 * returned reference stays valid until the program exits.
 * LocalTutorDatabase::seedDefaultMessageTemplates inserts every template whose id the database
 * does not yet have.
 */
#include "default_message_templates.h"

namespace kalinor {

const QList<MessageTemplate> &defaultMessageTemplates()
{
    // Seeding matches on the id alone. If an id here is changed, the next opening adds the
    // template again under the new id, while rows with the old id remain. Edits to a name or body
    // never reach databases that already hold that id.
    static const QList<MessageTemplate> templates {
        {QStringLiteral("tpl_reminder"), QStringLiteral("Напоминание о занятии"),
         QStringLiteral("Здравствуйте! Напоминаю: занятие по предмету {student_subject} состоится "
                        "{lesson_date} в {lesson_time}."),
         QStringLiteral("lesson_reminder")},
        {QStringLiteral("tpl_homework"), QStringLiteral("Домашнее задание"),
         QStringLiteral("Здравствуйте, {student_first_name}! Домашнее задание: {homework}. Срок "
                        "выполнения: {due_date}."),
         QStringLiteral("homework")},
        {QStringLiteral("tpl_debt"), QStringLiteral("Задолженность по оплате"),
         QStringLiteral(
             "Здравствуйте! По ученику {student_full_name} осталось оплатить {debt_amount}."),
         QStringLiteral("debt")},
        {QStringLiteral("tpl_prepayment"), QStringLiteral("Предоплата за занятия"),
         QStringLiteral("Здравствуйте! Напоминаю о предоплате за занятия ученика "
                        "{student_full_name}. Текущий баланс: {balance}."),
         QStringLiteral("prepayment")},
        {QStringLiteral("tpl_reschedule"), QStringLiteral("Перенос занятия"),
         QStringLiteral("Здравствуйте! Занятие ученика {student_full_name} по предмету "
                        "{student_subject} перенесено на {lesson_date}, {lesson_time}."),
         QStringLiteral("reschedule")},
        {QStringLiteral("tpl_lesson_report"), QStringLiteral("Отчёт по занятию"),
         QStringLiteral("Здравствуйте! {lesson_date} прошло занятие по теме «{lesson_topic}». "
                        "Домашнее задание: {homework}. Оплачено: {payment_amount}. Осталось: "
                        "{remaining_amount}."),
         QStringLiteral("lesson_report")},
    };
    return templates;
}

} // namespace kalinor
