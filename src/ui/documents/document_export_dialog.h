#pragma once

#include "domain/tutor_workspace.h"
#include "ui/documents/document_inputs.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QWidget;

namespace kalinor {

// What the document export is given: the student, and for a lesson of the schedule the lesson
// with the snapshot its amounts come from.
struct DocumentExportInputs
{
    DocumentInputs documents;
    Student student;
    std::optional<Lesson> lesson;
    std::shared_ptr<const TutorWorkspace> workspace; // may be null
};

// The dialog "Создать документ": the quick PDF contract and the Word templates that fit (built-in
// lesson documents only for a lesson, the others only without), the default first. Choosing one
// closes it and runs its flow: the PDF contract straight to the save dialog; a Word template
// through its preview, then the save dialog. The file is built through the report runner and
// announced over `parent` ("Договор сохранен: " or "DOCX сохранен: " + path, with "Открыть
// папку"); a refusal is shown the same way. Mapping changes made in the preview are stored.
// Object names: "document-export-dialog", "document-export-pdf", "document-export-template-<file
// name>", "document-export-none" (no Word templates), "document-export-cancel".
QCoro::Task<> showDocumentExportDialog(QWidget *parent, DocumentExportInputs inputs);

} // namespace kalinor
