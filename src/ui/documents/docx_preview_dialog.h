#pragma once

#include "documents/document_template_info.h"
#include "documents/document_variables.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace kalinor {

// What the preview of a filled Word template is given.
struct DocxPreviewInputs
{
    QString documentsFolder; // where the template service keeps its folders
    DocumentTemplateInfo templateInfo;
    DocumentVariableValues values;
    DocumentVariableMappings mappings;
    // Called with the whole new map after each change of a mapping, before the preview is
    // rebuilt; an Error it raises is shown in the dialog.
    std::function<void(const DocumentVariableMappings &)> mappingsChanged;
    bool allowGenerate = true;
};

// The dialog "Предпросмотр · <name>": the filled main document on a page-like sheet (paragraphs
// with their runs' bold, italic, underline, size and alignment; tables with a grid), the card of
// foreign tokens to map to variables, "Переменные" (the variables help), "Закрыть" and, when
// generation is allowed, "Создать DOCX" (enabled only without unknown tokens and errors). A
// template that cannot be read shows the reason instead of the sheet. Yields true only for
// "Создать DOCX".
// Object names: "docx-preview-dialog", "docx-preview-sheet", "docx-preview-error",
// "docx-preview-unknown" (the card), "docx-preview-map-<token without braces>" (its drop-downs),
// "docx-preview-variables", "docx-preview-close", "docx-preview-generate".
QCoro::Task<bool> showDocumentPreviewDialog(QWidget *parent, DocxPreviewInputs inputs);

} // namespace kalinor
