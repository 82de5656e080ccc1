#pragma once

#include "ui/documents/document_inputs.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace kalinor {

// The template manager "Шаблоны документов": how to edit a Word template, the variable catalogue
// with sample values, one card per template of the library (its menu: preview, save a copy for
// editing, use as default, copy, and restore for a built-in or replace, rename and delete for a
// user template), the quick PDF contract text, and "Загрузить DOCX", "Закрыть", "Сохранить".
// Reads and stores the document settings (metadata, default template, contract text) through
// `inputs`; completes when it closes.
// Object names: "template-manager-dialog", "template-manager-import", "template-manager-close",
// "template-manager-save", "template-manager-contract" (the text field), the cards
// "template-card-<file name>" and their menus "template-menu-<file name>" with the items
// "preview", "export", "default", "copy", "restore", "replace", "rename", "delete"; the rename
// dialog "template-rename-dialog" with "template-rename-name".
QCoro::Task<> showDocumentTemplateManagerDialog(QWidget *parent, DocumentInputs inputs);

} // namespace kalinor
