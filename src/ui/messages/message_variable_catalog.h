#pragma once

#include "documents/document_variables.h"
#include "ui/kit/info_card.h"

#include <QList>

#include <functional>

class QPlainTextEdit;

namespace kalinor {

class CollapsibleSection;

// The variable picker of the template editor: a card with one collapsible section per category
// that has offered variables ("Ученик", "Контактное лицо", "Занятие", "Оплата", "Преподаватель",
// "Дополнительно", in that order; "Ученик" and "Занятие" open at start), each holding a chip
// "{name} +" per offered variable in the order given, its label as the tooltip. Pressing a chip
// hands the variable's name to `insert`.
// Object names: "message-template-variables", the sections "message-variables-<category index>",
// the chips "message-variable-<name without braces>".
class MessageVariableCatalog : public InfoCard
{
    Q_OBJECT

public:
    MessageVariableCatalog(const QList<DocumentVariableDefinition> &definitions,
                           std::function<void(const QString &variable)> insert,
                           QWidget *parent = nullptr);

    // The sections, in the order shown.
    const QList<CollapsibleSection *> &sections() const { return m_sections; }

private:
    QList<CollapsibleSection *> m_sections;
};

// Types `text` into `edit` as a paste does: in place of the selection, or at the cursor; the
// cursor then stands right after it and the field has the keyboard.
void insertIntoText(QPlainTextEdit *edit, const QString &text);

} // namespace kalinor
