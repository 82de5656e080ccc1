/*
 * Defines the catalogue of document variables and computes their values for a student. The table
 * entries is the single source: each row holds a variable name, its label, its category and a
 * function that reads the value from an Inputs bundle. catalog, pickerDefinitions and
 * supportedVariables are all derived from it, and studentVariables returns one value per row in
 * the same order. Template text is handled by plain string replacement: resolveWithMappings
 * rewrites a template's own tokens to variable names, resolve puts values in, and unknownVariables
 * reports the brace tokens still left that the catalogue does not know.
 */
#include "document_variables.h"

#include "documents/document_context.h"
#include "domain/formatters.h"

#include <QRegularExpression>

#include <algorithm>

namespace kalinor {

namespace {

// What a value is computed from.
struct Inputs
{
    // The members are references into the caller's objects, so an Inputs must not outlive the
    // studentVariables call that builds it.
    const Student &student;
    const TutorProfile &profile;
    const std::optional<Homework> &homework;
    const std::optional<Lesson> &lesson;
    qint64 overpaymentAmount;
    qint64 paidAmount;
    qint64 remainingAmount;
    QDate today;
};

QString lessonPrice(const Inputs &in)
{
    // Without a lesson, the student's default price is shown instead of the lesson price.
    return money(in.lesson ? in.lesson->price : in.student.defaultPrice);
}

QString lessonDate(const Inputs &in)
{
    return in.lesson ? dateText(in.lesson->startsAt.toLocalTime().date()) : QString();
}

QString lessonClock(const Inputs &in)
{
    return in.lesson ? lessonTime(in.lesson->startsAt) : QString();
}

QString paidAmount(const Inputs &in)
{
    if (!in.lesson)
        return {};
    // A lesson in a package is paid through the package, so a text is shown in place of an amount.
    if (in.lesson->packageId)
        return QStringLiteral("Оплата в абонементе");
    return money(in.paidAmount);
}

QString debtAmount(const Inputs &in)
{
    if (in.lesson)
        return money(in.remainingAmount);
    // With no lesson, the debt comes from the balance: a balance of -1500 gives money(1500), and a
    // zero or positive balance gives money(0).
    return money(in.student.balance < 0 ? -in.student.balance : 0);
}

using Category = DocumentVariableCategory;

struct Entry
{
    const char *variable;
    const char *label;
    Category category;
    // value is a plain function pointer, so only captureless lambdas or free functions can fill
    // it, as the rows below do.
    QString (*value)(const Inputs &);
};

// The catalogue in its order; the last five are the old alias names.
const Entry entries[] = {
    {"{student_full_name}", "ФИО ученика", Category::student,
     [](const Inputs &in) {
         return in.student.fullName();
     }},
    {"{student_last_name}", "Фамилия ученика", Category::student,
     [](const Inputs &in) {
         return in.student.lastName;
     }},
    {"{student_first_name}", "Имя ученика", Category::student,
     [](const Inputs &in) {
         // An empty first name falls back to the full name, so the value is not blank when only a
         // full name is known.
         return in.student.firstName.isEmpty() ? in.student.fullName() : in.student.firstName;
     }},
    {"{student_middle_name}", "Отчество ученика", Category::student,
     [](const Inputs &in) {
         return in.student.middleName;
     }},
    {"{student_subject}", "Предмет", Category::student,
     [](const Inputs &in) {
         return in.student.subject;
     }},
    {"{student_contact}", "Контакт ученика", Category::student,
     [](const Inputs &in) {
         return in.student.contact;
     }},
    {"{guardian_full_name}", "ФИО контактного лица", Category::representative,
     [](const Inputs &in) {
         return in.student.guardianFullName();
     }},
    {"{guardian_last_name}", "Фамилия контактного лица", Category::representative,
     [](const Inputs &in) {
         return in.student.contactPersonLastName;
     }},
    {"{guardian_first_name}", "Имя контактного лица", Category::representative,
     [](const Inputs &in) {
         return in.student.contactPersonFirstName;
     }},
    {"{guardian_middle_name}", "Отчество контактного лица", Category::representative,
     [](const Inputs &in) {
         return in.student.contactPersonMiddleName;
     }},
    {"{guardian_role}", "Роль контактного лица", Category::representative,
     [](const Inputs &in) {
         return in.student.contactPersonRole;
     }},
    {"{guardian_contact}", "Контакт представителя", Category::representative,
     [](const Inputs &in) {
         return in.student.contactPersonPhone;
     }},
    {"{representative_name}", "ФИО контактного лица", Category::representative,
     [](const Inputs &in) {
         return in.student.guardianFullName();
     }},
    {"{representative_contact}", "Телефон контактного лица", Category::representative,
     [](const Inputs &in) {
         return in.student.contactPersonPhone;
     }},
    {"{contract_party}", "Сторона договора", Category::representative,
     [](const Inputs &in) {
         // Any value other than contactPerson yields Ученик.
         return in.student.contractParty == ContractParty::contactPerson
             ? QStringLiteral("Контактное лицо")
             : QStringLiteral("Ученик");
     }},
    {"{contract_party_full_name}", "ФИО стороны договора", Category::representative,
     [](const Inputs &in) {
         return in.student.contractPartyFullName();
     }},
    {"{tutor_full_name}", "ФИО преподавателя", Category::tutor,
     [](const Inputs &in) {
         return in.profile.tutorFullName;
     }},
    {"{tutor_phone}", "Телефон преподавателя", Category::tutor,
     [](const Inputs &in) {
         return in.profile.tutorPhone;
     }},
    {"{tutor_email}", "Электронная почта преподавателя", Category::tutor,
     [](const Inputs &in) {
         return in.profile.tutorEmail;
     }},
    {"{tutor_inn}", "ИНН преподавателя", Category::tutor,
     [](const Inputs &in) {
         return in.profile.tutorInn;
     }},
    {"{tutor_status}", "Статус преподавателя", Category::tutor,
     [](const Inputs &in) {
         return in.profile.tutorStatus;
     }},
    {"{tutor_address}", "Адрес преподавателя", Category::tutor,
     [](const Inputs &in) {
         return in.profile.tutorAddress;
     }},
    {"{tutor_payment_details}", "Реквизиты оплаты", Category::tutor,
     [](const Inputs &in) {
         return in.profile.tutorPaymentDetails;
     }},
    {"{today}", "Текущая дата", Category::other,
     [](const Inputs &in) {
         return dateText(in.today);
     }},
    {"{lesson_price}", "Стоимость занятия", Category::lesson, lessonPrice},
    {"{lesson_date}", "Дата занятия", Category::lesson, lessonDate},
    {"{lesson_time}", "Время занятия", Category::lesson, lessonClock},
    {"{lesson_topic}", "Тема занятия", Category::lesson,
     [](const Inputs &in) {
         return in.lesson ? in.lesson->topic : QString();
     }},
    {"{paid_amount}", "Оплачено за занятие", Category::payment, paidAmount},
    {"{payment_amount}", "Оплачено за выбранное занятие", Category::payment, paidAmount},
    {"{remaining_amount}", "Осталось оплатить", Category::payment,
     [](const Inputs &in) {
         // With no lesson, the remaining, paid and overpayment amounts are all empty rather than a
         // zero sum.
         if (!in.lesson)
             return QString();
         if (in.lesson->packageId)
             return QStringLiteral("Учитывается в абонементе");
         return money(in.remainingAmount);
     }},
    {"{overpayment_amount}", "Переплата по занятию", Category::payment,
     [](const Inputs &in) {
         return in.lesson ? money(in.overpaymentAmount) : QString();
     }},
    {"{debt_amount}", "Долг", Category::payment, debtAmount},
    {"{balance}", "Баланс ученика", Category::payment,
     [](const Inputs &in) {
         return money(in.student.balance);
     }},
    {"{homework}", "Домашнее задание", Category::other,
     [](const Inputs &in) {
         return in.homework ? in.homework->text : QString();
     }},
    {"{due_date}", "Срок домашнего задания", Category::other,
     [](const Inputs &in) {
         return in.homework ? dateText(in.homework->dueDate) : QString();
     }},
    {"{student}", "Старое имя ФИО ученика", Category::legacy,
     [](const Inputs &in) {
         return in.student.fullName();
     }},
    {"{subject}", "Старое имя предмета", Category::legacy,
     [](const Inputs &in) {
         return in.student.subject;
     }},
    {"{price}", "Старое имя цены", Category::legacy, lessonPrice},
    {"{date}", "Старое имя даты", Category::legacy,
     [](const Inputs &in) {
         // {date} falls back to today's date when there is no lesson, unlike {lesson_date}, which
         // is then empty.
         return in.lesson ? lessonDate(in) : dateText(in.today);
     }},
    {"{time}", "Старое имя времени", Category::legacy, lessonClock},
};

const QRegularExpression &tokenPattern()
{
    // Only ASCII letters, digits and underscores between braces make a token, so {фио} or {full
    // name} is never treated as a variable and never reported as unknown.
    static const QRegularExpression pattern(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
    return pattern;
}

} // namespace

QString documentVariableCategoryHeading(DocumentVariableCategory category)
{
    // Legacy falls through to the final return, together with any value outside the listed cases,
    // so every category gets a heading.
    switch (category) {
    case Category::student:
        return QStringLiteral("Ученик");
    case Category::representative:
        return QStringLiteral("Контактное лицо");
    case Category::lesson:
        return QStringLiteral("Занятие");
    case Category::payment:
        return QStringLiteral("Оплата");
    case Category::tutor:
        return QStringLiteral("Преподаватель");
    case Category::other:
        return QStringLiteral("Дополнительно");
    case Category::legacy:
        break;
    }
    return QStringLiteral("Совместимость");
}

QString documentVariableValue(const DocumentVariableValues &values, const QString &variable)
{
    // The first entry with that name wins; an absent variable gives an empty string, the same as a
    // variable whose value is empty.
    for (const DocumentVariableValue &entry : values) {
        if (entry.variable == variable)
            return entry.value;
    }
    return {};
}

void setDocumentVariableMapping(DocumentVariableMappings &mappings, const QString &token,
                                const QString &variable)
{
    // Updating in place keeps one mapping per token, as long as the list never held duplicates.
    for (DocumentVariableMapping &mapping : mappings) {
        if (mapping.token == token) {
            mapping.variable = variable;
            return;
        }
    }
    mappings.append({token, variable});
}

bool isDocumentVariableToken(const QString &text)
{
    const QRegularExpressionMatch match = tokenPattern().match(text);
    // The match must cover the whole text: "{date}" passes, while " {date}" and "{date}x" do not.
    return match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == text.size();
}

DocumentVariableService::DocumentVariableService(std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock))
{ }

const QList<DocumentVariableDefinition> &DocumentVariableService::catalog()
{
    static const QList<DocumentVariableDefinition> definitions = [] {
        QList<DocumentVariableDefinition> list;
        for (const Entry &entry : entries) {
            // isLegacy is derived from the category, so moving a row to Category::legacy is enough
            // to hide it from the picker.
            list.append({QString::fromUtf8(entry.variable), QString::fromUtf8(entry.label),
                         entry.category, entry.category == Category::legacy});
        }
        return list;
    }();
    return definitions;
}

QList<DocumentVariableDefinition> DocumentVariableService::pickerDefinitions()
{
    QList<DocumentVariableDefinition> offered;
    for (const DocumentVariableDefinition &definition : catalog()) {
        // The picker offers only the 36 current names; the legacy ones still work in templates but
        // are not suggested.
        if (!definition.isLegacy)
            offered.append(definition);
    }
    return offered;
}

const QSet<QString> &DocumentVariableService::supportedVariables()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        // Legacy names are included, so templates that still use {student} or {price} pass the
        // unknown check.
        for (const DocumentVariableDefinition &definition : catalog())
            set.insert(definition.variable);
        return set;
    }();
    return names;
}

bool DocumentVariableService::isSupported(const QString &variable)
{
    return supportedVariables().contains(variable);
}

DocumentVariableValues DocumentVariableService::studentVariables(
    const Student &student, const TutorProfile &profile, const std::optional<Homework> &homework,
    const std::optional<Lesson> &lesson, qint64 overpaymentAmount, qint64 paidAmount,
    qint64 remainingAmount) const
{
    // today is read once here, so every value built in one call uses the same date.
    const Inputs inputs {student,           profile,    homework,        lesson,
                         overpaymentAmount, paidAmount, remainingAmount, m_clock->now().date()};
    DocumentVariableValues values;
    values.reserve(std::size(entries));
    for (const Entry &entry : entries)
        values.append({QString::fromUtf8(entry.variable), entry.value(inputs)});
    return values;
}

DocumentVariableValues
DocumentVariableService::variablesForContext(const DocumentContext &context) const
{
    return studentVariables(context.student, context.profile, context.homework, context.lesson,
                            context.overpaymentAmount, context.paidAmount, context.remainingAmount);
}

QString DocumentVariableService::resolve(const QString &text, const DocumentVariableValues &values)
{
    QString result = text;
    // Values are replaced in list order, each over the text left by the earlier replacements.
    // Because whole tokens are matched, {student} is never found inside {student_full_name}.
    for (const DocumentVariableValue &entry : values)
        result.replace(entry.variable, entry.value);
    return result;
}

QString DocumentVariableService::resolveWithMappings(const QString &text,
                                                     const DocumentVariableMappings &mappings)
{
    QString result = text;
    for (const DocumentVariableMapping &mapping : mappings) {
        // A mapping with an empty token, or one pointing to a name outside the catalogue, is
        // skipped; its token stays in the text and, if it has the token form, shows up among the
        // unknown variables.
        if (!mapping.token.isEmpty() && isSupported(mapping.variable))
            result.replace(mapping.token, mapping.variable);
    }
    return result;
}

QStringList DocumentVariableService::unknownVariables(const QString &text)
{
    QStringList unknown;
    QRegularExpressionMatchIterator matches = tokenPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QString token = matches.next().captured();
        // Each token is kept once. The result is sorted in QString order, so "{Zeta}" comes before
        // "{alpha}".
        if (!isSupported(token) && !unknown.contains(token))
            unknown.append(token);
    }
    std::sort(unknown.begin(), unknown.end());
    return unknown;
}

} // namespace kalinor
