/*
 * Converts stored StudentService rows into editable terms for the cards, and edited terms back
 * into drafts. Number texts are parsed only when drafts are built. The first bad number throws
 * InvalidArgument, naming the control with the same "service-<id>…" name the card gives it, so no
 * drafts come back at all.
 */
#include "student_service_terms.h"

#include "domain/errors.h"
#include "ui/kit/amount_field.h"

#include <QHash>

namespace kalinor {

namespace {

// A typed number the terms may use: a whole number of at least 0, digit groups allowed.
qint64 typedNumber(const QString &text, const QString &refusal, const QString &control)
{
    // An empty result means the text was refused. The exception carries the message, the control's
    // name and the text as typed.
    const std::optional<qint64> value = parseRubleAmount(text);
    if (!value)
        throw InvalidArgument(refusal, control, text);
    return *value;
}

} // namespace

QString serviceControlName(const QString &serviceId, const char *suffix)
{
    // E.g. id "abc" with suffix "-price" gives "service-abc-price".
    return QStringLiteral("service-") + serviceId + QLatin1StringView(suffix);
}

StudentServiceTerms initialTerms(const TeachingService &service,
                                 const std::optional<StudentService> &row)
{
    StudentServiceTerms terms;
    // A row without its own rule, or no row at all, falls back to the catalogue rule and marks the
    // price as not individual.
    const std::optional<LessonPriceRule> individual = row ? row->priceRule : std::nullopt;
    const LessonPriceRule rule = individual.value_or(service.priceRule);
    terms.selected = row.has_value();
    terms.individualPrice = individual.has_value();
    terms.mode = rule.mode;
    terms.priceText = QString::number(rule.amount);
    // Without a discount, the defaults of StudentServiceTerms stay.
    if (row && row->discount) {
        terms.discountChoice = row->discount->type == LessonDiscountType::percent
            ? StudentDiscountChoice::percent
            : StudentDiscountChoice::fixed;
        terms.discountText = QString::number(row->discount->discountValue);
    }
    return terms;
}

QList<StudentServiceEntry> studentServiceEntries(const TutorWorkspace &workspace,
                                                 const QString &studentId)
{
    QHash<QString, StudentService> rows;
    for (const StudentService &row : workspace.studentServices()) {
        // Only the first row for each service counts; later duplicates are ignored.
        if (row.studentId == studentId && !rows.contains(row.serviceId))
            rows.insert(row.serviceId, row);
    }
    QList<StudentServiceEntry> entries;
    for (const TeachingService &service : workspace.services()) {
        const auto row = rows.constFind(service.id);
        const bool taken = row != rows.cend();
        // An archived service is listed only for a student who already takes it.
        if (service.isArchived && !taken)
            continue;
        // Entries follow the order of workspace.services().
        entries.append(
            {service, initialTerms(service, taken ? std::optional(*row) : std::nullopt)});
    }
    return entries;
}

QList<StudentServiceDraft> studentServiceDrafts(const QString &studentId,
                                                const QList<StudentServiceEntry> &entries)
{
    QList<StudentServiceDraft> drafts;
    for (const StudentServiceEntry &entry : entries) {
        const StudentServiceTerms &terms = entry.terms;
        if (!terms.selected)
            continue;
        // An empty price rule means the catalogue price; an empty discount means none.
        StudentServiceDraft draft {studentId, entry.service.id, std::nullopt, std::nullopt};
        // The price text is parsed only for an individual price, so leftover text under a
        // catalogue price never throws.
        if (terms.individualPrice) {
            draft.priceRule = LessonPriceRule {
                terms.mode,
                typedNumber(terms.priceText, QStringLiteral("Проверьте индивидуальную цену"),
                            serviceControlName(entry.service.id, "-price"))};
        }
        if (terms.discountChoice != StudentDiscountChoice::none) {
            draft.discount = LessonDiscount {
                terms.discountChoice == StudentDiscountChoice::percent ? LessonDiscountType::percent
                                                                       : LessonDiscountType::fixed,
                typedNumber(terms.discountText, QStringLiteral("Проверьте размер скидки"),
                            serviceControlName(entry.service.id, "-discount-value"))};
        }
        drafts.append(draft);
    }
    return drafts;
}

} // namespace kalinor
