/*
 * Drives the document export flow through the real widgets: the fixture adds one student to a live
 * controller, starts showDocumentExportDialog as a coroutine task without awaiting it, clicks its
 * entries and answers the file dialogs it raises. The inputs' reportRunner records which notice
 * was up when each build began before running the work in the background, so a test can tell
 * whether anything was built and what the user saw meanwhile. A test learns the outcome by waiting
 * for a notice other than the progress one, then awaits the task with finish(). TearDown rejects
 * any file dialog and closes the dialogs before dropping the task, so a test that stopped early
 * leaves nothing suspended.
 */
#include "ui/documents/document_export_dialog.h"

#include "documents/document_template_metadata.h"
#include "documents/document_template_service.h"
#include "documents/docx_test_support.h"
#include "domain/formatters.h"
#include "file_dialogs.h"
#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "ui/documents/export_templates.h"
#include "ui/documents/variable_mapping_card.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/row_button.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"
#include "widget_input.h"

#include <QAccessible>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>

#include <optional>

namespace kalinor::test {
namespace {

// The built-in student contract's file name; tests pass its path as the default template and build
// the entry's object name from it as "document-export-template-" plus this name.
const QString builtInContract = QStringLiteral("dogovor_s_uchenikom.docx");

// The document export over a shown window, a real controller's settings and a documents folder
// of the test's own.
class DocumentExportTest : public DialogScreenTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it provides the shown window and the controller used
        // below.
        DialogScreenTest::SetUp();
        StudentDraft draft;
        draft.lastName = utf8("Смирнова");
        draft.firstName = utf8("Анна");
        draft.middleName = utf8("Игоревна");
        // The full name is expected verbatim in the dialog header, in the proposed file names and
        // inside generated files, so changing any part of it changes expectations in several
        // tests.
        draft.name = utf8("Смирнова Анна Игоревна");
        draft.subject = utf8("Английский язык");
        draft.defaultPrice = 2000;
        // The returned id is kept; student() resolves it against the controller's workspace
        // whenever it is called.
        studentId = controller->addStudent(draft);
    }

    // A test that stopped half-way leaves no dialog waiting.
    void TearDown() override
    {
        // The file dialog is rejected and the frames closed while the window still exists; the
        // task is reset only after events settle, and the base TearDown runs last.
        if (QFileDialog *files = openFileDialog())
            files->reject();
        closeOpenDialogs();
        settle();
        task.reset();
        DialogScreenTest::TearDown();
    }

    // Looked up afresh on each call, so a test that adds lessons or payments first still opens the
    // dialog with current data.
    Student student() const { return controller->workspace()->studentById(studentId); }

    DocumentInputs documentInputs()
    {
        DocumentInputs inputs;
        inputs.documentsFolder = documents.path();
        inputs.clock = m_clock;
        // Before handing the work to runInBackground, stores the current notice's text, or an
        // empty string when none is shown. Tests compare snacksAtBuild with a single "Создаю
        // документ…" to prove exactly one build began under that notice, or with an empty list to
        // prove nothing was built.
        inputs.reportRunner = [this](std::function<QString()> work) {
            const SnackBar *snack = SnackBar::current(window.get());
            snacksAtBuild.append(snack ? snack->text() : QString());
            return runInBackground(std::move(work));
        };
        // Settings go through the real controller, so whatever the dialog saves, such as variable
        // mappings, can be read back afterwards with getAppSetting.
        inputs.readSetting = [this](const QString &key) {
            return controller->getAppSetting(key);
        };
        inputs.saveSetting = [this](const QString &key, const QString &value) {
            controller->saveAppSetting(key, value);
        };
        return inputs;
    }

    QString templatePath(const QString &fileName) const
    {
        // Templates live in the "document_templates" subfolder: templatePath("client.docx") gives
        // <documents>/document_templates/client.docx.
        return QDir(documents.filePath(QStringLiteral("document_templates"))).filePath(fileName);
    }

    // Opens the dialog for the student, and for a lesson when one is given.
    void open(std::optional<Lesson> lesson = std::nullopt,
              std::shared_ptr<const TutorWorkspace> workspace = nullptr)
    {
        // The task is stored, not awaited, so the test can drive the dialog while the flow is
        // suspended in it; finish() awaits it. A workspace, when given, is the snapshot that
        // lesson documents read payments from.
        task.emplace(showDocumentExportDialog(
            window.get(), {documentInputs(), student(), std::move(lesson), std::move(workspace)}));
        settle();
    }

    DialogFrame *dialog(const char *name) const
    {
        // Only a visible frame counts, so a frame that has been hidden is not returned; nullptr
        // when none of that name is shown.
        for (auto *frame : window->findChildren<DialogFrame *>(QLatin1StringView(name))) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }

    // Chooses an entry of the export dialog.
    void choose(const QString &entry)
    {
        DialogFrame *exporting = dialog("document-export-dialog");
        ASSERT_NE(exporting, nullptr);
        // Entries are RowButtons found by object name, either "document-export-pdf" or
        // "document-export-template-" followed by a template's file name.
        auto *button = exporting->findChild<RowButton *>(entry);
        ASSERT_NE(button, nullptr) << qPrintable(entry);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    QString snack() const
    {
        const SnackBar *current = SnackBar::current(window.get());
        return current ? current->text() : QString();
    }

    // Waits for the notice that tells how the build ended.
    bool waitForOutcome()
    {
        // The progress notice is excluded, so this returns true only once the build's final
        // notice, success or failure, has replaced it; it gives up after 30 seconds.
        return QTest::qWaitFor(
            [&] { return !snack().isEmpty() && snack() != utf8("Создаю документ…"); }, 30000);
    }

    void finish()
    {
        // Blocks until the flow's coroutine completes; the optional is then cleared so TearDown
        // has no task left to drop.
        waitForTask(std::move(*task));
        task.reset();
    }

    QTemporaryDir documents;
    QTemporaryDir saved; // where the user saves the files
    QString studentId;
    // One entry per build started, filled by the reportRunner in documentInputs.
    QStringList snacksAtBuild;
    // Empty while no export flow is running.
    std::optional<QCoro::Task<>> task;
};

// Which templates fit: the built-ins by the situation, the user's own always; the default first,
// then by name.
TEST_F(DocumentExportTest, TemplatesFitTheSituationWithTheDefaultFirst)
{
    DocumentTemplateService service(documents.path(), m_clock);
    // Writes the built-in DOCX files into the templates folder; the user's file is copied from one
    // of them so it is a readable package.
    service.ensureBuiltInTemplates();
    // A user's file whose name looks like a lesson document's.
    ASSERT_TRUE(QFile::copy(templatePath(QStringLiteral("akt_zanyatiya.docx")),
                            templatePath(QStringLiteral("Акт_zanyatiya.docx"))));
    // Listed once and filtered per case below, so every case sees the same set of templates.
    const QList<DocumentTemplateInfo> all = service.listTemplates();
    Lesson lesson;
    lesson.id = QStringLiteral("lesson");
    // Differs from lesson only by packageId, which is what separates the first two cases.
    Lesson packaged = lesson;
    packaged.packageId = QStringLiteral("package");

    struct Case
    {
        const char *situation;
        std::optional<Lesson> lesson;
        QStringList names;
    };
    // The default contract leads every list and the user's "Акт zanyatiya" appears in all three. A
    // lesson charged to a package gets no payment confirmation, a lesson paid on its own gets the
    // lesson act and the lesson payment confirmation, and a student without a lesson gets the
    // services act and the general payment confirmation.
    const Case cases[] = {
        {"a lesson charged to a package",
         packaged,
         {utf8("Договор с учеником"), utf8("Акт zanyatiya"), utf8("Акт по занятию"),
          utf8("Договор с представителем")}},
        {"a lesson paid on its own",
         lesson,
         {utf8("Договор с учеником"), utf8("Акт zanyatiya"), utf8("Акт по занятию"),
          utf8("Договор с представителем"), utf8("Подтверждение оплаты занятия")}},
        {"a student without a lesson",
         std::nullopt,
         {utf8("Договор с учеником"), utf8("Акт zanyatiya"), utf8("Акт оказанных услуг"),
          utf8("Договор с представителем"), utf8("Подтверждение оплаты")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        QStringList names;
        // The default is passed as a full path, which is how the export dialog receives it from
        // the setting.
        for (const DocumentTemplateInfo &info :
             templatesForExport(all, c.lesson, templatePath(builtInContract)))
            names.append(info.displayName);
        EXPECT_EQ(names, c.names);
    }
    // Without a default the order is by name alone.
    EXPECT_EQ(templatesForExport(all, std::nullopt, {}).front().displayName, utf8("Акт zanyatiya"));
}

// For a lesson charged to a package: the lesson's header with the package line, the PDF contract
// and the fitting templates, the default marked; each entry named for screen readers.
TEST_F(DocumentExportTest, LessonHeaderAndEntries)
{
    // The setting holds the default's full path; the entries below show that template first, with
    // "По умолчанию" in its description.
    controller->saveAppSetting(QString(documentDefaultTemplateKey),
                               templatePath(QStringLiteral("dogovor_s_predstavitelem.docx")));
    Lesson lesson;
    lesson.id = QStringLiteral("lesson");
    lesson.studentId = studentId;
    // 9:05 checks that the header writes the time with a leading zero, "09:05", after the date and
    // a " · ".
    lesson.startsAt = QDateTime(QDate(2026, 3, 5), QTime(9, 5));
    lesson.topic = utf8("Past Simple");
    // The packageId adds the package line to the header and leaves the payment confirmation out of
    // the entries.
    lesson.packageId = QStringLiteral("package");
    open(lesson);
    DialogFrame *exporting = dialog("document-export-dialog");
    ASSERT_NE(exporting, nullptr);
    EXPECT_EQ(exporting->windowTitle(), utf8("Создать документ"));
    EXPECT_LE(exporting->width(), 520);
    EXPECT_EQ(child<QLabel>(exporting, "document-export-student")->text(),
              utf8("Смирнова Анна Игоревна"));
    EXPECT_EQ(child<QLabel>(exporting, "document-export-lesson")->text(),
              utf8("2026-03-05 · 09:05\nPast Simple"));
    EXPECT_EQ(child<QLabel>(exporting, "document-export-package")->text(),
              utf8("Оплата учитывается в абонементе; подтверждение оплаты оформляется по "
                   "абонементу."));

    QStringList entries;
    // The list is compared as found, so it also fixes the order: PDF first, then the default, then
    // the remaining templates by name.
    for (RowButton *button : exporting->findChildren<RowButton *>()) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        // Name and description are read through the accessibility interface, as a screen reader
        // gets them; only the default's description starts with "По умолчанию · ".
        entries.append(button->objectName() + QStringLiteral(": ")
                       + accessible->text(QAccessible::Name) + QStringLiteral(" / ")
                       + accessible->text(QAccessible::Description));
    }
    EXPECT_EQ(entries,
              (QStringList {
                  utf8("document-export-pdf: PDF-договор / Быстрый договор из PDF-шаблона"),
                  utf8("document-export-template-dogovor_s_predstavitelem.docx: Договор с "
                       "представителем / По умолчанию · Встроенный DOCX-пример"),
                  utf8("document-export-template-akt_zanyatiya.docx: Акт по занятию / "
                       "Встроенный DOCX-пример"),
                  utf8("document-export-template-dogovor_s_uchenikom.docx: Договор с учеником / "
                       "Встроенный DOCX-пример"),
              }));
    // The "no templates" block appears only when there are no Word templates.
    EXPECT_EQ(exporting->findChild<QWidget *>(QStringLiteral("document-export-none")), nullptr);
    // The PDF entry holds the focus when the dialog opens.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("document-export-pdf"));

    // Cancelling ends the flow at once: finish() returns and no file dialog has been raised.
    QTest::mouseClick(child<QPushButton>(exporting, "document-export-cancel"), Qt::LeftButton);
    finish();
    EXPECT_EQ(dialog("document-export-dialog"), nullptr);
    EXPECT_EQ(openFileDialog(), nullptr);
}

// Without a templates folder there are no Word templates: the dialog says where to get them,
// still offers the PDF contract, and the reason shows as a notice.
TEST_F(DocumentExportTest, WithoutTemplatesThePdfContractIsStillOffered)
{
    // A folder cannot be made inside a file.
    const QString blocker = documents.filePath(QStringLiteral("file"));
    // A plain file is made here and then given as the documents folder, so the templates folder
    // cannot be created under it.
    QFile block(blocker);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    DocumentInputs inputs = documentInputs();
    inputs.documentsFolder = blocker;
    task.emplace(
        showDocumentExportDialog(window.get(), {inputs, student(), std::nullopt, nullptr}));
    settle();
    DialogFrame *exporting = dialog("document-export-dialog");
    ASSERT_NE(exporting, nullptr);
    QWidget *none = child<QWidget>(exporting, "document-export-none");
    ASSERT_NE(none, nullptr);
    QStringList texts;
    // Labels with no text are skipped so only the two message lines are compared, in order.
    for (const QLabel *label : none->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    EXPECT_EQ(texts,
              (QStringList {utf8("Word-шаблоны не найдены"),
                            utf8("Откройте Настройки -> Шаблоны документов и создайте "
                                 "примеры или загрузите DOCX.")}));
    EXPECT_NE(exporting->findChild<RowButton *>(QStringLiteral("document-export-pdf")), nullptr);
    // Exactly one entry remains, the PDF contract.
    EXPECT_EQ(exporting->findChildren<RowButton *>().size(), 1);
    EXPECT_FALSE(snack().isEmpty()) << "the reason is told";
    QTest::mouseClick(child<QPushButton>(exporting, "document-export-cancel"), Qt::LeftButton);
    finish();
}

// The quick contract for a student: the save dialog proposes its name, the PDF is built while a
// notice says so, and the written file holds the student's name.
TEST_F(DocumentExportTest, PdfContractIsSavedWhereTheUserChose)
{
    open();
    choose(QStringLiteral("document-export-pdf"));
    QFileDialog *files = openFileDialog();
    ASSERT_NE(files, nullptr);
    // The proposed name is "kalinor_contract_" plus the full name with spaces turned into
    // underscores, plus ".pdf".
    EXPECT_EQ(QFileInfo(files->selectedFiles().value(0)).fileName(),
              utf8("kalinor_contract_Смирнова_Анна_Игоревна.pdf"));
    EXPECT_EQ(files->nameFilters(), QStringList {QStringLiteral("PDF Document (*.pdf)")});
    const QString target = saved.filePath(QStringLiteral("contract.pdf"));
    // Accepting the file dialog with the chosen path starts the build, which runs through the
    // reportRunner.
    ASSERT_TRUE(chooseFile(files, target));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(snack(), utf8("Договор сохранен: ") + target);
    // Exactly one build began, and the progress notice was already showing at that moment.
    EXPECT_EQ(snacksAtBuild, QStringList {utf8("Создаю документ…")});
    finish();

    QProcess pdftotext;
    // Needs pdftotext on the PATH; "-" sends the extracted text to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(utf8("Смирнова Анна Игоревна"))) << qPrintable(text);
}

// A Word document for a student: the preview first, then the save dialog; the written package's
// main document holds the student's name.
TEST_F(DocumentExportTest, WordDocumentIsPreviewedThenSaved)
{
    open();
    choose(QStringLiteral("document-export-template-") + builtInContract);
    // Choosing a DOCX template opens the preview first; the save dialog comes only after
    // "docx-preview-generate".
    DialogFrame *preview = dialog("docx-preview-dialog");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), utf8("Предпросмотр · Договор с учеником"));
    auto *generate = child<QPushButton>(preview, "docx-preview-generate");
    // A disabled button would ignore the click and no file dialog would follow, so this is checked
    // first.
    ASSERT_TRUE(generate->isEnabled());
    QTest::mouseClick(generate, Qt::LeftButton);
    settle();

    QFileDialog *files = openFileDialog();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(QFileInfo(files->selectedFiles().value(0)).fileName(),
              utf8("kalinor_document_Смирнова_Анна_Игоревна.docx"));
    EXPECT_EQ(files->nameFilters(), QStringList {QStringLiteral("Word Document (*.docx)")});
    const QString target = saved.filePath(QStringLiteral("contract.docx"));
    ASSERT_TRUE(chooseFile(files, target));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(snack(), utf8("DOCX сохранен: ") + target);
    EXPECT_EQ(snacksAtBuild, QStringList {utf8("Создаю документ…")});
    finish();

    // readZip opens the saved package and paragraphLines gives the text of word/document.xml line
    // by line, so a filled variable can be searched for.
    const QString text =
        paragraphLines(partData(readZip(target), QStringLiteral("word/document.xml")));
    EXPECT_TRUE(text.contains(utf8("Ученик: Смирнова Анна Игоревна."))) << qPrintable(text);
}

// For a lesson of the schedule the amounts come from the payments in the snapshot.
TEST_F(DocumentExportTest, LessonDocumentShowsTheLessonsPayments)
{
    const QDateTime start(QDate(2026, 12, 10), QTime(15, 0));
    // 2000 is the lesson's price and 500 is paid against it by lesson id, so the preview must show
    // 500 paid and 2000 - 500 = 1500 left.
    controller->addLesson(studentId, start, 60, utf8("Времена глаголов"), 2000);
    const Lesson lesson = controller->workspace()->lessons().front();
    controller->addPayment(studentId, 500, start, PaymentPurpose::lesson,
                           PaymentPayerType::individual, lesson.id);
    // The workspace snapshot is passed after the payment is added; without it the lesson document
    // would have no payments to read.
    open(lesson, controller->workspace());
    choose(QStringLiteral("document-export-template-akt_zanyatiya.docx"));
    DialogFrame *preview = dialog("docx-preview-dialog");
    ASSERT_NE(preview, nullptr);
    const QString text = preview->findChild<QTextDocument *>()->toPlainText();
    EXPECT_TRUE(text.contains(utf8("Тема: Времена глаголов."))) << qPrintable(text);
    EXPECT_TRUE(text.contains(utf8("Оплачено: ") + money(500) + utf8(". Осталось: ") + money(1500)))
        << qPrintable(text);
    QTest::mouseClick(child<QPushButton>(preview, "docx-preview-close"), Qt::LeftButton);
    finish();
    // Closing the preview ends the whole flow rather than returning to the export dialog.
    EXPECT_EQ(openFileDialog(), nullptr) << "closing the preview ends the flow";
}

// A mapping made in the preview is stored at once: cancelling the save dialog afterwards writes
// no file but keeps the mapping.
TEST_F(DocumentExportTest, CancelledSaveKeepsTheMappingAndWritesNothing)
{
    // A throwaway service only writes the built-in templates, so the folder holds more than the
    // one foreign template.
    DocumentTemplateService(documents.path(), m_clock).ensureBuiltInTemplates();
    const QString foreign = templatePath(QStringLiteral("client.docx"));
    // {client_name} is not one of the app's variables, so the preview keeps generation disabled
    // until it is mapped.
    writeZip(foreign, minimalPackage("<w:p><w:r><w:t>Клиент: {client_name}</w:t></w:r></w:p>"));
    open();
    choose(QStringLiteral("document-export-template-client.docx"));
    DialogFrame *preview = dialog("docx-preview-dialog");
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(child<QPushButton>(preview, "docx-preview-generate")->isEnabled());
    // The mapping card starts collapsed; clicking its header shows the per-token fields.
    QTest::mouseClick(child<VariableMappingCard>(preview, "docx-preview-unknown")->header(),
                      Qt::LeftButton);
    chooseItem(child<SelectField>(preview, "docx-preview-map-client_name"),
               utf8("ФИО ученика · {student_full_name}"));
    settle();
    // The template is identified by display name and path; the stored mappings are looked up in
    // the metadata setting by it.
    const DocumentTemplateInfo info {utf8("client"), foreign, false, std::nullopt};
    const DocumentVariableMappings expected {
        {QStringLiteral("{client_name}"), QStringLiteral("{student_full_name}")}};
    // The mapping is already stored here, before any save dialog has appeared.
    EXPECT_EQ(documentMappingsForTemplate(
                  controller->getAppSetting(QString(documentTemplateMetadataKey)), info),
              expected);
    auto *generate = child<QPushButton>(preview, "docx-preview-generate");
    ASSERT_TRUE(generate->isEnabled());
    QTest::mouseClick(generate, Qt::LeftButton);
    settle();

    QFileDialog *files = openFileDialog();
    ASSERT_NE(files, nullptr);
    // Cancelling the save dialog must end the flow without building.
    files->reject();
    finish();
    EXPECT_TRUE(snacksAtBuild.isEmpty()) << "nothing was built";
    EXPECT_TRUE(QDir(saved.path()).isEmpty());
    // Only the templates folder is left in the documents folder, so no temporary output remains
    // from the flow.
    EXPECT_EQ(QDir(documents.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList {QStringLiteral("document_templates")});
    EXPECT_EQ(documentMappingsForTemplate(
                  controller->getAppSetting(QString(documentTemplateMetadataKey)), info),
              expected);
}

// A file that cannot be written says why instead of announcing it.
TEST_F(DocumentExportTest, AFailedBuildShowsItsReason)
{
    open();
    choose(QStringLiteral("document-export-pdf"));
    QFileDialog *files = openFileDialog();
    ASSERT_NE(files, nullptr);
    // A plain file blocks the folder; the chosen path lies inside it and so cannot be written.
    const QString blocker = saved.filePath(QStringLiteral("file"));
    QFile block(blocker);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    ASSERT_TRUE(chooseFile(files, blocker + QStringLiteral("/contract.pdf")));
    ASSERT_TRUE(waitForOutcome());
    // Only checks that the final notice is not the success text; the reason's wording is left to
    // the dialog.
    EXPECT_FALSE(snack().startsWith(utf8("Договор сохранен"))) << qPrintable(snack());
    finish();
}

} // namespace
} // namespace kalinor::test
