/*
 * Builds, on the first call, the list of example values shown for each variable when no real
 * student is at hand. The table pairs each variable name with a sample text, in the same order as
 * the catalogue's entries, with the five legacy names at the end. The lambda converts each pair
 * into a DocumentVariableValue. Because the list is a function-local static, every caller gets a
 * reference to the same list, and its initialisation runs once even when the first calls are
 * concurrent.
 */
#include "document_variable_samples.h"

namespace kalinor {

const DocumentVariableValues &documentVariableSampleValues()
{
    static const DocumentVariableValues samples = [] {
        const char *const table[][2] = {
            {"{student_full_name}", "Иванов Иван Сергеевич"},
            {"{student_last_name}", "Иванов"},
            {"{student_first_name}", "Иван"},
            {"{student_middle_name}", "Сергеевич"},
            {"{student_subject}", "Математика"},
            {"{student_contact}", "+7 900 123-45-67"},
            {"{guardian_full_name}", "Иванова Мария Петровна"},
            {"{guardian_last_name}", "Иванова"},
            {"{guardian_first_name}", "Мария"},
            {"{guardian_middle_name}", "Петровна"},
            {"{guardian_role}", "Мама"},
            {"{guardian_contact}", "+7 900 765-43-21"},
            {"{representative_name}", "Иванова Мария Петровна"},
            {"{representative_contact}", "+7 900 765-43-21"},
            {"{contract_party}", "Контактное лицо"},
            {"{contract_party_full_name}", "Иванова Мария Петровна"},
            {"{tutor_full_name}", "Петрова Анна Викторовна"},
            {"{tutor_phone}", "+7 900 111-22-33"},
            {"{tutor_email}", "petrova@example.com"},
            {"{tutor_inn}", "123456789012"},
            {"{tutor_status}", "Самозанятый"},
            {"{tutor_address}", "г. Москва"},
            {"{tutor_payment_details}", "Перевод по номеру телефона"},
            {"{today}", "18.09.2026"},
            {"{lesson_price}", "2 000 ₽"},
            {"{lesson_date}", "21.09.2026"},
            {"{lesson_time}", "16:00"},
            {"{lesson_topic}", "Квадратные уравнения"},
            {"{paid_amount}", "1 000 ₽"},
            {"{payment_amount}", "1 000 ₽"},
            {"{remaining_amount}", "1 000 ₽"},
            {"{overpayment_amount}", "0 ₽"},
            {"{debt_amount}", "1 000 ₽"},
            {"{balance}", "-1 000 ₽"},
            {"{homework}", "Решить задачи № 12–18"},
            {"{due_date}", "28.09.2026"},
            {"{student}", "Иванов Иван Сергеевич"},
            {"{subject}", "Математика"},
            {"{price}", "2 000 ₽"},
            {"{date}", "21.09.2026"},
            {"{time}", "16:00"},
        };
        DocumentVariableValues values;
        // The sample texts are UTF-8 literals, so QString::fromUtf8 is needed for the Cyrillic and
        // currency characters to come through intact.
        for (const auto &[variable, text] : table)
            values.append({QString::fromUtf8(variable), QString::fromUtf8(text)});
        return values;
    }();
    return samples;
}

} // namespace kalinor
