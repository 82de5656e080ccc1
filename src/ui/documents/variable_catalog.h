#pragma once

#include "documents/document_variables.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

namespace kalinor {

// The collapsible panel "Каталог переменных" ("Нажмите переменную, чтобы скопировать её"): one
// chip per variable of the catalogue, all 41 in catalogue order, reading the name, " · " and its
// current value (cut to 260 wide), with the variable's label as tooltip. Pressing a chip copies
// the name with its braces to the clipboard and shows "<name> скопирована" for a second.
// Object names: "variable-catalog", its chips "variable-chip-<name without braces>".
class DocumentVariableCatalog : public QWidget
{
    Q_OBJECT

public:
    DocumentVariableCatalog(DocumentVariableValues values, bool collapsed,
                            QWidget *parent = nullptr);
    ~DocumentVariableCatalog() override;

    void setValues(const DocumentVariableValues &values);
    bool isCollapsed() const;
    void setCollapsed(bool collapsed);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// The help dialog "Переменные Kalinor": how to use a variable in Word, the catalogue expanded
// with `values`, and "Закрыть". Object name "document-variables-dialog".
QCoro::Task<> showDocumentVariablesHelpDialog(QWidget *parent, DocumentVariableValues values);

} // namespace kalinor
