/*
 * Runs document export as a chain of coroutines. showDocumentExportDialog reads the settings and
 * tutor profile once into an ExportSession, lists the Word templates, and opens the choice dialog.
 * runExport awaits the choice and goes either to the Word preview-and-save path or to the PDF
 * contract path. Both ask for a target file and hand the build to the report runner through
 * buildAndAnnounce. That function shows a progress notice, then replaces it with the saved path or
 * the error message. After each await the anchor pointer is checked, and the chain stops quietly
 * once it is null.
 */
#include "document_export_dialog.h"

#include "documents/contract_document_service.h"
#include "documents/document_context.h"
#include "documents/document_template_metadata.h"
#include "documents/document_template_service.h"
#include "documents/file_names.h"
#include "docx_preview_dialog.h"
#include "export_choice_dialog.h"
#include "export_templates.h"
#include "platform/native_dialogs.h"
#include "ui/kit/snack_bar.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

namespace kalinor {

namespace {

// How long, in milliseconds, an outcome or error notice stays on screen.
constexpr int noticeMs = 4000;
constexpr int buildingNoticeMs = 60000; // replaced by the outcome as soon as there is one

// The settings and the tutor's details as they stood when the dialog opened.
struct ExportSession
{
    DocumentExportInputs inputs;
    std::shared_ptr<const Clock> clock;
    std::optional<QString> contractText;
    QString defaultTemplatePath;
    std::optional<QString> metadataText;
    TutorProfile profile;
};

// A template's mappings as the preview changes them, with the metadata text they are stored in.
struct StoredMappings
{
    DocumentVariableMappings mappings;
    std::optional<QString> metadataText;
};

ExportSession openSession(DocumentExportInputs inputs)
{
    ExportSession session;
    const DocumentInputs &documents = inputs.documents;
    // With no clock given, the system clock is used.
    session.clock = documents.clock ? documents.clock : systemClock();
    session.contractText = documents.readSetting(QString(ContractDocumentService::contractTextKey));
    session.defaultTemplatePath =
        documents.readSetting(QString(documentDefaultTemplateKey)).value_or(QString());
    session.metadataText = documents.readSetting(QString(documentTemplateMetadataKey));
    session.profile = documents.tutorProfile();
    // `documents` refers into `inputs`, so every read above must happen before `inputs` is moved
    // into the session.
    session.inputs = std::move(inputs);
    return session;
}

// Builds the file through the report runner while a notice says so, then tells where it went,
// or why it was not written.
QCoro::Task<> buildAndAnnounce(QPointer<QWidget> anchor, ReportRunner runner,
                               std::function<QString()> work, QString savedPrefix)
{
    if (anchor)
        SnackBar::show(anchor, QStringLiteral("Создаю документ…"), buildingNoticeMs);
    std::optional<QString> written;
    QString failure;
    try {
        // An Error raised either when starting the runner or while awaiting the build ends up as
        // the failure text. Other exceptions are not caught here.
        QCoro::Task<QString> building = runner(std::move(work));
        written = co_await std::move(building);
    } catch (const Error &error) {
        failure = error.message();
    }
    if (!anchor)
        co_return; // the screen that asked went away meanwhile
    // announceSavedFile receives both the message and the path that was written.
    if (written)
        announceSavedFile(anchor, savedPrefix + *written, *written);
    else
        SnackBar::show(anchor, failure, noticeMs);
}

QCoro::Task<> savePdfContract(QPointer<QWidget> anchor, ExportSession session)
{
    const Student &student = session.inputs.student;
    // Example: a student whose name part comes out as "ivanov" gets the suggested name
    // "kalinor_contract_ivanov.pdf". The filter is written as "label|pattern".
    QCoro::Task<std::optional<QString>> asking =
        showSaveFileDialog(QStringLiteral("kalinor_contract_") + fileNamePart(student.fullName())
                               + QStringLiteral(".pdf"),
                           QStringLiteral("PDF Document (*.pdf)|*.pdf"), anchor);
    const std::optional<QString> path = co_await std::move(asking);
    // No path means the save dialog was cancelled; nothing is built then.
    if (!path || !anchor)
        co_return;
    // The worker reads only its own copies.
    std::function<QString()> work =
        [service = ContractDocumentService(session.inputs.documents.documentsFolder, session.clock),
         text = session.contractText, target = *path, student, profile = session.profile] {
            // The worker builds from the contract text read when the session opened, not from the
            // current setting.
            return service.buildContract(text, target, student, profile);
        };
    QCoro::Task<> building =
        buildAndAnnounce(anchor, session.inputs.documents.reportRunner, std::move(work),
                         QStringLiteral("Договор сохранен: "));
    co_await std::move(building);
}

DocumentContext contextOf(const ExportSession &session)
{
    const DocumentExportInputs &inputs = session.inputs;
    // A workspace-based context is used only when both a lesson and a workspace are given.
    // Otherwise the context holds just the student, the profile and the lesson, which may be
    // empty.
    if (inputs.lesson && inputs.workspace)
        return DocumentContext::fromWorkspace(inputs.student, session.profile, *inputs.workspace,
                                              inputs.lesson);
    return DocumentContext {inputs.student, session.profile, inputs.lesson};
}

// What the preview is given: the values for the student and lesson, and the template's stored
// mappings, which each change made there replaces in the stored metadata at once.
DocxPreviewInputs previewInputs(const ExportSession &session, const DocumentContext &context,
                                const DocumentTemplateInfo &info,
                                const std::shared_ptr<StoredMappings> &stored)
{
    DocxPreviewInputs preview;
    preview.documentsFolder = session.inputs.documents.documentsFolder;
    preview.templateInfo = info;
    preview.values = DocumentVariableService(session.clock).variablesForContext(context);
    // The preview starts from the shared mappings, and every later change goes back into the same
    // shared object.
    preview.mappings = stored->mappings;
    preview.mappingsChanged = [stored, info, save = session.inputs.documents.saveSetting](
                                  const DocumentVariableMappings &mappings) {
        // The new text is derived from the latest stored metadata, not the session's original, so
        // successive changes add up. The setting is saved before the in-memory copy is updated.
        const QString text =
            updateDocumentMappingsForTemplate(stored->metadataText, info, mappings);
        save(QString(documentTemplateMetadataKey), text);
        stored->metadataText = text;
        stored->mappings = mappings;
    };
    // Lets the preview offer generation; its result decides whether saving follows.
    preview.allowGenerate = true;
    return preview;
}

QCoro::Task<> saveWordDocument(QPointer<QWidget> anchor, ExportSession session,
                               DocumentTemplateInfo info)
{
    const DocumentContext context = contextOf(session);
    // The starting mappings are parsed from the metadata read when the session opened.
    const auto stored = std::make_shared<StoredMappings>(StoredMappings {
        documentMappingsForTemplate(session.metadataText, info), session.metadataText});
    QCoro::Task<bool> previewing =
        showDocumentPreviewDialog(anchor, previewInputs(session, context, info, stored));
    // False when the preview closed without asking to generate.
    const bool generate = co_await std::move(previewing);
    if (!generate || !anchor)
        co_return;
    QCoro::Task<std::optional<QString>> asking =
        showSaveFileDialog(QStringLiteral("kalinor_document_")
                               + fileNamePart(context.student.fullName()) + QStringLiteral(".docx"),
                           QStringLiteral("Word Document (*.docx)|*.docx"), anchor);
    const std::optional<QString> path = co_await std::move(asking);
    if (!path || !anchor)
        co_return;
    // Built after the preview, so it carries the last mappings the user set there through the
    // shared StoredMappings.
    DocxGenerationRequest request {
        *path,           info.path,          context.student,         context.profile,
        context.lesson,  context.paidAmount, context.remainingAmount, context.overpaymentAmount,
        stored->mappings};
    // The request is moved into the worker, which then owns everything it reads.
    std::function<QString()> work =
        [service = DocumentTemplateService(session.inputs.documents.documentsFolder, session.clock),
         request = std::move(request)] {
            return service.buildDocxFromTemplate(request);
        };
    QCoro::Task<> building = buildAndAnnounce(anchor, session.inputs.documents.reportRunner,
                                              std::move(work), QStringLiteral("DOCX сохранен: "));
    co_await std::move(building);
}

QCoro::Task<> runExport(QPointer<QWidget> anchor, QPointer<ExportChoiceDialog> dialog,
                        ExportSession session)
{
    // open() does not block; the finished signal is awaited instead.
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog may have been destroyed with its parent while waiting, and then there is nothing
    // to read.
    if (!dialog)
        co_return;
    // The choice is read before deletion is scheduled. An empty choice means the dialog was
    // dismissed.
    const std::optional<ExportChoice> choice = dialog->choice();
    dialog->deleteLater();
    if (!choice || !anchor)
        co_return;
    // A chosen Word template leads to the preview path; no template means the PDF contract.
    if (choice->wordTemplate) {
        QCoro::Task<> saving = saveWordDocument(anchor, std::move(session), *choice->wordTemplate);
        co_await std::move(saving);
    } else {
        QCoro::Task<> saving = savePdfContract(anchor, std::move(session));
        co_await std::move(saving);
    }
}

} // namespace

QCoro::Task<> showDocumentExportDialog(QWidget *parent, DocumentExportInputs inputs)
{
    ExportSession session = openSession(std::move(inputs));
    QList<DocumentTemplateInfo> templates;
    // A failure to list templates is only reported. The dialog still opens with an empty template
    // list.
    try {
        templates = DocumentTemplateService(session.inputs.documents.documentsFolder, session.clock)
                        .listTemplates();
    } catch (const Error &error) {
        // The PDF contract needs no templates; the dialog still offers it.
        if (parent)
            SnackBar::show(parent, error.message(), noticeMs);
    }
    // The dialog's Qt parent is `parent`, and runExport schedules its deletion after it finishes.
    auto *dialog = new ExportChoiceDialog(
        parent, session.inputs.student, session.inputs.lesson,
        templatesForExport(templates, session.inputs.lesson, session.defaultTemplatePath),
        session.defaultTemplatePath);
    return runExport(parent, dialog, std::move(session));
}

} // namespace kalinor
