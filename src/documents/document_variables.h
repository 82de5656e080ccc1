#pragma once

#include "documents/tutor_profile.h"
#include "domain/clock.h"
#include "domain/tutor_models.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kalinor {

struct DocumentContext;

// The group of a variable, in the order the screens show them. Lists offered to the user use
// the first six; legacy holds the old alias names.
enum class DocumentVariableCategory {
    student,
    representative,
    lesson,
    payment,
    tutor,
    other,
    legacy
};

// "Ученик", "Контактное лицо", "Занятие", "Оплата", "Преподаватель", "Дополнительно",
// "Совместимость".
QString documentVariableCategoryHeading(DocumentVariableCategory category);

// One variable of the catalogue.
struct DocumentVariableDefinition
{
    QString variable; // with its braces: {student_full_name}
    QString label; // Russian description, shown as a tooltip
    DocumentVariableCategory category = DocumentVariableCategory::other;
    bool isLegacy = false; // an old alias that pickers do not offer

    friend bool operator==(const DocumentVariableDefinition &,
                           const DocumentVariableDefinition &) = default;
};

// One variable and its text for a given student, lesson and tutor.
struct DocumentVariableValue
{
    QString variable;
    QString value;

    friend bool operator==(const DocumentVariableValue &, const DocumentVariableValue &) = default;
};

// Variables with their texts in the order the replacement passes run.
using DocumentVariableValues = QList<DocumentVariableValue>;

// The text of `variable` in `values`, or an empty text when it has none.
QString documentVariableValue(const DocumentVariableValues &values, const QString &variable);

// A foreign placeholder of a template (a token such as {client_name}) and the variable it
// stands for.
struct DocumentVariableMapping
{
    QString token;
    QString variable;

    friend bool operator==(const DocumentVariableMapping &,
                           const DocumentVariableMapping &) = default;
};

// Mappings in the order they were made; a token appears at most once.
using DocumentVariableMappings = QList<DocumentVariableMapping>;

// Maps `token` to `variable`: an existing mapping of the token keeps its place, a new one is
// appended.
void setDocumentVariableMapping(DocumentVariableMappings &mappings, const QString &token,
                                const QString &variable);

// True when `text` is a token as a whole: a brace, one or more of A-Z, a-z, 0-9 and "_", and a
// closing brace.
bool isDocumentVariableToken(const QString &text);

// The closed set of 41 variables, their values and the text operations on them. Holds nothing
// but the clock that gives "today".
class DocumentVariableService
{
public:
    explicit DocumentVariableService(std::shared_ptr<const Clock> clock = systemClock());

    // The 41 definitions in catalogue order.
    static const QList<DocumentVariableDefinition> &catalog();
    // The definitions pickers offer (not legacy), in catalogue order.
    static QList<DocumentVariableDefinition> pickerDefinitions();
    // The 41 names; a name in this set is "known".
    static const QSet<QString> &supportedVariables();
    static bool isSupported(const QString &variable);

    // Every variable of the catalogue with its text, in catalogue order. Without a lesson the
    // lesson and payment variables are empty (the price falls back to the student's default
    // price, the debt to the student's balance); "today" is the clock's local date.
    DocumentVariableValues studentVariables(const Student &student, const TutorProfile &profile,
                                            const std::optional<Homework> &homework = std::nullopt,
                                            const std::optional<Lesson> &lesson = std::nullopt,
                                            qint64 overpaymentAmount = 0, qint64 paidAmount = 0,
                                            qint64 remainingAmount = 0) const;
    DocumentVariableValues variablesForContext(const DocumentContext &context) const;

    // Replaces every occurrence of each variable by its value, one pass per variable in the
    // order of `values` (a value holding a later variable is replaced again by that pass).
    static QString resolve(const QString &text, const DocumentVariableValues &values);
    // Replaces each mapped token by its variable, in mapping order; mappings to a variable
    // that is not known are skipped. No values are applied.
    static QString resolveWithMappings(const QString &text,
                                       const DocumentVariableMappings &mappings);
    // The tokens of `text` that are not known variables, each once, in ascending order. Text
    // in braces with any other character is not a token and is not reported.
    static QStringList unknownVariables(const QString &text);

private:
    std::shared_ptr<const Clock> m_clock;
};

} // namespace kalinor
