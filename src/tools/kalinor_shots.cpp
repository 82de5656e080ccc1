// kalinor-shots: renders every page (wide, compact and narrow; light and dark) and the dialogs to
// PNG files, with the offscreen platform, so the screens can be looked at without a display. It
// runs with a home folder of its own, so nothing reaches the user's documents folder.
// Usage: kalinor-shots OUTPUT_FOLDER [--db FILE] [--now YYYY-MM-DDTHH:MM]. Without --db it makes a
// small sample practice in a temporary folder, with the clock pinned to a Thursday noon; --now
// pins the clock for a database of its own (the heavy practice of bench/ is dated by its own
// clock, 2025-10-01T09:00).

#include "sample_practice.h"

#include "documents/document_context.h"
#include "documents/document_template_metadata.h"
#include "documents/document_template_service.h"
#include "documents/document_variable_samples.h"
#include "domain/clock.h"
#include "exchange/backup_format.h"
#include "exchange/cloud_sync.h"
#include "exchange/exchange_controller.h"
#include "platform/secret_store.h"
#include "store/local_tutor_database.h"
#include "store/workspace_controller.h"
#include "ui/app/kalinor_shell.h"
#include "ui/app/kalinor_window.h"
#include "ui/app/restore_confirmation.h"
#include "ui/dashboard/reminder_dialog.h"
#include "ui/documents/document_export_dialog.h"
#include "ui/documents/document_inputs.h"
#include "ui/documents/docx_preview_dialog.h"
#include "ui/documents/template_manager_dialog.h"
#include "ui/documents/tutor_profile_dialog.h"
#include "ui/documents/variable_catalog.h"
#include "ui/finance/expense_dialog.h"
#include "ui/finance/payment_dialog.h"
#include "ui/finance/tax_settings_dialog.h"
#include "ui/kit/theme.h"
#include "ui/messages/message_preview_dialog.h"
#include "ui/messages/message_template_editor.h"
#include "ui/schedule/edit_lesson_dialog.h"
#include "ui/schedule/lesson_editor_dialog.h"
#include "ui/schedule/lesson_series_dialog.h"
#include "ui/schedule/lesson_series_update_dialog.h"
#include "ui/schedule/reschedule_dialog.h"
#include "ui/services/service_editor_dialog.h"
#include "ui/settings/backup_list_dialog.h"
#include "ui/settings/build_info.h"
#include "ui/settings/cloud_connect_dialog.h"
#include "ui/settings/cloud_sync_dialog.h"
#include "ui/settings/settings_info_dialogs.h"
#include "ui/settings/theme_dialog.h"
#include "ui/students/homework_dialogs.h"
#include "ui/students/lesson_package_dialog.h"
#include "ui/students/quick_student_dialog.h"
#include "ui/students/student_dialogs.h"
#include "ui/students/student_profile_dialog.h"
#include "ui/students/student_services_editor.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace kalinor;

class PinnedClock final : public Clock
{
public:
    explicit PinnedClock(const QDateTime &moment)
        : m_micros(moment.toMSecsSinceEpoch() * 1000)
    { }
    qint64 nowMicroseconds() const override { return m_micros; }

private:
    qint64 m_micros;
};

class NoReminders final : public LessonNotificationScheduler
{
public:
    void scheduleLessonNotification(const Lesson &, const Student &) override { }
    void cancelLessonNotification(const QString &) override { }
};

// Lets animations and deferred work finish.
void settle(int milliseconds = 300)
{
    // The deadline starts counting here, so the loop keeps processing events until at least
    // `milliseconds` have passed, even when nothing is pending. A call to settle() therefore
    // always costs its full time.
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        // Each pass waits at most 20 ms for new events, so the loop wakes up often enough to
        // notice that the deadline has passed.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Without a running event loop, deleteLater() alone would keep replaced pages around.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Grabs the widget's own rendering and writes it as a PNG. It prints one "wrote" or "FAILED" line
// per file, so the log shows every result. It returns false when the image cannot be written, for
// example when the folder is missing.
bool save(QWidget *widget, const QString &folder, const QString &name)
{
    // For example, folder "out" and name "page-0-wide-light" give "out/page-0-wide-light.png".
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool saved = widget->grab().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
    return saved;
}

// Shows a dialog over the window, renders it and closes it.
bool shoot(QDialog *dialog, const QString &folder, const QString &name)
{
    // Used for dialogs built directly with new, which this function then owns. The settle gives
    // layout and any show animation time to finish before the grab.
    dialog->show();
    settle();
    const bool saved = save(dialog, folder, name);
    // Rejecting closes the dialog the way cancelling would. deleteLater frees it at a later
    // settle, which is one reason settle also delivers DeferredDelete events.
    dialog->reject();
    dialog->deleteLater();
    return saved;
}

// Renders the dialog named `name` that a coroutine opened over the window, and closes it.
bool shootOpen(const char *name, const QString &folder, const QString &file)
{
    // The dialog was opened by a show... call made just before this one. It has to appear among
    // the top-level widgets during this settle, or the shot fails.
    settle();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(top);
        // The visibility check matters because several shots reuse one object name
        // (payment-dialog, homework-dialog, document-export-dialog, message-template-editor). An
        // earlier, rejected instance of that name may still exist but is hidden.
        if (dialog && top->objectName() == QLatin1StringView(name) && top->isVisible()) {
            const bool saved = save(dialog, folder, file);
            // The short settle processes the events that follow the close before the caller opens
            // its next dialog.
            dialog->reject();
            settle(50);
            return saved;
        }
    }
    // Reached when no visible top-level dialog has the name after the settle. The caller records
    // the failure and goes on with its other shots.
    std::printf("FAILED %s: no dialog %s\n", qPrintable(file), name);
    return false;
}

// The finance page scrolled to its end, where its list is, and back to its top.
bool saveFinanceList(QWidget &window, const QString &folder, const QString &file)
{
    // Only the first scroll area found inside the page is used. If the page or the scroll area is
    // missing, the function returns false without printing anything.
    auto *page = window.findChild<QWidget *>(QStringLiteral("finance-page"));
    auto *scroll = page ? page->findChild<QAbstractScrollArea *>() : nullptr;
    if (!scroll)
        return false;
    // Scrolling to the maximum brings the list at the end of the page into view; that image gets a
    // "-list" suffix. Resetting to 0 afterwards means later grabs of this page start at its top.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle(100);
    const bool saved = save(&window, folder, file + QStringLiteral("-list"));
    scroll->verticalScrollBar()->setValue(0);
    settle(50);
    return saved;
}

// The finance page (already selected) in its expenses mode, then back in its payments mode.
bool shootFinanceExpenses(QWidget &window, const QString &folder, const QString &file)
{
    // Both buttons are needed: one to enter the expenses mode and one to leave it again, so later
    // shots see the payments mode.
    auto *expenses = window.findChild<QAbstractButton *>(QStringLiteral("finance-mode-expenses"));
    auto *payments = window.findChild<QAbstractButton *>(QStringLiteral("finance-mode-payments"));
    if (!expenses || !payments) {
        std::printf("FAILED %s: no list mode toggle\n", qPrintable(file));
        return false;
    }
    expenses->click();
    settle();
    // Because of the short-circuit, the list image is only taken when the first image was written.
    const bool saved = save(&window, folder, file) && saveFinanceList(window, folder, file);
    payments->click();
    settle(50);
    return saved;
}

// The finance dialogs over the window, for the practice of `controller`.
bool shootFinanceDialogs(QWidget &window, WorkspaceController &controller,
                         const std::shared_ptr<const Clock> &clock, const QString &folder,
                         const QString &theme)
{
    // Each shot is written as `ok = call && ok`, so the call is evaluated first and still runs
    // after an earlier failure. ok then ends up false if any single shot failed.
    bool ok = true;
    // The result is held in a named local until the function returns. The empty callback drops
    // whatever settings the dialog would hand back.
    auto tax = showTaxSettingsDialog(&window, controller.workspace()->taxSettings(),
                                     [](const TaxSettings &) {});
    ok = shootOpen("tax-settings-dialog", folder,
                   QStringLiteral("dialog-tax-settings-%1").arg(theme))
        && ok;
    // The workspace and clock feed the form. The empty addPayment means the dialog cannot add a
    // payment to the database.
    AddPaymentInputs newPayment;
    newPayment.workspace = controller.workspace();
    newPayment.clock = clock;
    newPayment.addPayment = [](const NewPayment &) {
    };
    auto adding = showAddPaymentDialog(&window, newPayment);
    ok = shootOpen("payment-dialog", folder, QStringLiteral("dialog-new-payment-%1").arg(theme))
        && ok;
    // The edit dialog needs an existing payment, so it uses the first one. With no payments the
    // shot is skipped, and that is not counted as a failure.
    if (!controller.workspace()->payments().isEmpty()) {
        EditPaymentInputs edit;
        edit.workspace = controller.workspace();
        edit.payment = controller.workspace()->payments().front();
        edit.updatePayment = [](const EditedPayment &) {
        };
        auto editing = showEditPaymentDialog(&window, edit);
        ok =
            shootOpen("payment-dialog", folder, QStringLiteral("dialog-edit-payment-%1").arg(theme))
            && ok;
    }
    ExpenseDialogInputs expense;
    expense.clock = clock;
    expense.save = [](const ExpenseDraftValues &) {
    };
    auto expenseForm = showExpenseDialog(&window, expense);
    ok = shootOpen("expense-dialog", folder, QStringLiteral("dialog-new-expense-%1").arg(theme))
        && ok;
    return ok;
}

// The schedule page (already selected) in each of its views, at its top and at its end.
bool shootScheduleViews(QWidget &window, const QString &folder, const QString &suffix)
{
    bool ok = true;
    // Each view produces two files, for example "page-3-week-wide-light" and
    // "page-3-week-wide-light-end".
    for (const char *view : {"overview", "month", "week", "day"}) {
        auto *option = window.findChild<QAbstractButton *>(QStringLiteral("schedule-view-")
                                                           + QLatin1StringView(view));
        // A missing view button ends the function at once. The remaining views and the switch back
        // to the overview are then skipped.
        if (!option) {
            std::printf("FAILED: no schedule view %s\n", view);
            return false;
        }
        option->click();
        settle();
        const QString file = QStringLiteral("page-3-%1-%2").arg(QLatin1StringView(view), suffix);
        ok = save(&window, folder, file) && ok;
        auto *page = window.findChild<QWidget *>(QStringLiteral("schedule-page"));
        // Every scroll area inside the page is scrolled, since a view may hold more than one. All
        // of them are reset to the top afterwards, so the next view's first image starts at its
        // top.
        for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        settle();
        ok = save(&window, folder, file + QStringLiteral("-end")) && ok;
        for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>())
            area->verticalScrollBar()->setValue(0);
    }
    // The page opens on the overview next time, as it did before.
    window.findChild<QAbstractButton *>(QStringLiteral("schedule-view-overview"))->click();
    settle();
    return ok;
}

// The schedule's dialogs over the window: a lesson edited and moved (the first planned lesson
// from today on), a series created, and a series lesson's series changed.
bool shootScheduleDialogs(QWidget &window, WorkspaceController &controller,
                          const std::shared_ptr<const Clock> &clock, const QString &folder,
                          const QString &theme)
{
    // Holding the shared workspace keeps its lesson list alive, so the raw pointers taken from it
    // below stay valid for the whole function.
    const std::shared_ptr<const TutorWorkspace> workspace = controller.workspace();
    const Lesson *lesson = nullptr;
    const Lesson *seriesLesson = nullptr;
    // Past lessons and lessons that are not planned are skipped. Of the rest, lesson becomes the
    // earliest one and seriesLesson the earliest one with a seriesId. For example, with planned
    // lessons tomorrow at 10:00 (no series) and at 14:00 (in a series), lesson is the 10:00 one
    // and seriesLesson the 14:00 one.
    for (const Lesson &candidate : workspace->lessons()) {
        if (candidate.status != LessonStatus::planned || candidate.startsAt < clock->now())
            continue;
        if (!lesson || candidate.startsAt < lesson->startsAt)
            lesson = &candidate;
        if (candidate.seriesId && (!seriesLesson || candidate.startsAt < seriesLesson->startsAt))
            seriesLesson = &candidate;
    }
    bool ok = true;
    // Without any upcoming planned lesson, both lesson dialogs are skipped without counting as a
    // failure.
    if (lesson) {
        auto editing = showEditLessonDialog(
            &window, *lesson, [](const LessonUpdate &) {}, workspace);
        ok = shootOpen("edit-lesson-dialog", folder,
                       QStringLiteral("dialog-edit-lesson-%1").arg(theme))
            && ok;
        auto moving = showRescheduleDialog(
            &window, *lesson, [](const QString &, const QDateTime &) {}, workspace);
        ok = shootOpen("reschedule-dialog", folder,
                       QStringLiteral("dialog-reschedule-%1").arg(theme))
            && ok;
    }
    LessonSeriesDialogInputs series;
    series.workspace = workspace;
    series.clock = clock;
    // The series starts on the clock's date. With a pinned clock the dialog therefore opens on the
    // same day every run.
    series.date = clock->now().date();
    // Returns an empty result instead of creating a series.
    series.createSeries = [](const LessonSeriesDraft &) {
        return LessonSeriesMutationResult {};
    };
    // Preselects the student of the upcoming lesson when one was found.
    if (lesson)
        series.initialStudentId = lesson->studentId;
    auto creating = showLessonSeriesDialog(&window, series);
    ok = shootOpen("lesson-series-dialog", folder,
                   QStringLiteral("dialog-lesson-series-%1").arg(theme))
        && ok;
    if (seriesLesson) {
        LessonSeriesUpdateInputs update;
        update.workspace = workspace;
        update.lesson = *seriesLesson;
        update.clock = clock;
        update.updateSeries = [](const BulkLessonSeriesUpdate &) {
            return LessonSeriesMutationResult {};
        };
        auto updating = showLessonSeriesUpdateDialog(&window, update);
        ok = shootOpen("series-update-dialog", folder,
                       QStringLiteral("dialog-series-update-%1").arg(theme))
            && ok;
    }
    return ok;
}

// The student with the most lessons, or none in a practice without students.
std::optional<Student> busiestStudent(const TutorWorkspace &workspace)
{
    // Counts lessons per studentId. Students missing from the hash count as zero through value().
    QHash<QString, int> lessons;
    for (const Lesson &lesson : workspace.lessons())
        ++lessons[lesson.studentId];
    std::optional<Student> best;
    for (const Student &student : workspace.students()) {
        // The strict comparison keeps the earlier student in list order on a tie. For example,
        // counts A:3, B:5, C:5 give B. With no students, best stays empty.
        if (!best || lessons.value(student.id) > lessons.value(best->id))
            best = student;
    }
    return best;
}

// The page named `pageName` (already selected) scrolled to its end, and back to its top.
bool savePageEnd(QWidget &window, const char *pageName, const QString &folder, const QString &file)
{
    // Unlike saveFinanceList, this prints a failure line when the page cannot be found.
    auto *page = window.findChild<QWidget *>(QLatin1StringView(pageName));
    if (!page) {
        std::printf("FAILED %s: no %s\n", qPrintable(file), pageName);
        return false;
    }
    // Every scroll area in the page goes to its end for the "-end" image and back to the top
    // afterwards, so later grabs start at the top.
    for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle();
    const bool saved = save(&window, folder, file + QStringLiteral("-end"));
    for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>())
        area->verticalScrollBar()->setValue(0);
    settle(50);
    return saved;
}

// The dialogs about one student (the one with the most lessons) over the window: the profile,
// the services editor, homework given and edited, and a package sold.
bool shootStudentDialogs(QWidget &window, WorkspaceController &controller,
                         const std::shared_ptr<const Clock> &clock, const QString &folder,
                         const QString &suffix)
{
    const std::shared_ptr<const TutorWorkspace> workspace = controller.workspace();
    // The document dialogs use the same choice, so both sets of images show one student. With no
    // students nothing is shot, and the function reports success.
    const std::optional<Student> student = busiestStudent(*workspace);
    if (!student)
        return true;
    bool ok = true;
    // The profile gets the controller itself and document inputs built from it and the clock.
    auto profile = showStudentProfileDialog(
        &window, {*student, workspace, &controller, clock, {}, documentInputs(controller, clock)});
    ok = shootOpen("student-profile", folder, QStringLiteral("dialog-student-profile-") + suffix)
        && ok;
    auto services = showStudentServicesEditor(
        &window, [](const QList<StudentServiceDraft> &) {}, student->id, workspace);
    ok = shootOpen("student-services-editor", folder,
                   QStringLiteral("dialog-student-services-") + suffix)
        && ok;
    auto homework = showAddHomeworkDialog(
        &window, [](const QString &, const QString &, QDate) {}, *student, clock);
    ok =
        shootOpen("homework-dialog", folder, QStringLiteral("dialog-new-homework-") + suffix) && ok;
    // Only the first homework of this student in list order is opened; the loop stops after it. A
    // student without homework gets no edit image.
    for (const Homework &given : workspace->homeworks()) {
        if (given.studentId != student->id)
            continue;
        auto editing =
            showEditHomeworkDialog(&window, given, [](const QString &, const QString &, QDate) {});
        ok = shootOpen("homework-dialog", folder, QStringLiteral("dialog-edit-homework-") + suffix)
            && ok;
        break;
    }
    // The empty callback means no package is recorded from the dialog.
    auto package = showAddLessonPackageDialog(
        &window, [](const QString &, const QString &, qint64, qint64, const QDateTime &, QDate) {},
        *student, clock);
    ok = shootOpen("package-dialog", folder, QStringLiteral("dialog-new-package-") + suffix) && ok;
    return ok;
}

// The settings page (already selected) with the message templates open in its place.
bool saveMessageTemplatesPage(QWidget &window, const QString &folder, const QString &file)
{
    // Clicking the tile replaces the settings content with the message templates. The back button
    // then returns to the settings, so later settings shots begin there. A missing back button is
    // not counted as a failure.
    auto *open = window.findChild<QAbstractButton *>(QStringLiteral("settings-tile-messages"));
    if (!open) {
        std::printf("FAILED %s: no message templates tile\n", qPrintable(file));
        return false;
    }
    open->click();
    settle();
    const bool saved = save(&window, folder, file);
    if (auto *back = window.findChild<QAbstractButton *>(QStringLiteral("settings-back")))
        back->click();
    settle(50);
    return saved;
}

// The document and message dialogs over the window, for the student with the most lessons and
// one of their lessons: the template manager, the tutor's details, the variables, a built-in
// template's preview filled for the student, the document choice without and with a lesson, the
// message preview and the template editor (new and edited).
bool shootDocumentDialogs(QWidget &window, WorkspaceController &controller,
                          const std::shared_ptr<const Clock> &clock, const QString &folder,
                          const QString &suffix)
{
    const std::shared_ptr<const TutorWorkspace> workspace = controller.workspace();
    const std::optional<Student> student = busiestStudent(*workspace);
    if (!student)
        return true;
    // One set of document inputs, and the tutor profile read from it, is shared by every dialog
    // below.
    const DocumentInputs inputs = documentInputs(controller, clock);
    const TutorProfile profile = inputs.tutorProfile();
    std::optional<Lesson> lesson;
    // Takes the first lesson of the student in list order that starts now or later. It is not
    // necessarily the earliest one, and its status is not checked. The copy is kept in an optional
    // so that it does not depend on the list.
    for (const Lesson &candidate : workspace->lessons()) {
        if (candidate.studentId == student->id && candidate.startsAt >= clock->now()) {
            lesson = candidate;
            break;
        }
    }
    bool ok = true;
    auto manager = showDocumentTemplateManagerDialog(&window, inputs);
    ok = shootOpen("template-manager-dialog", folder,
                   QStringLiteral("dialog-template-manager-") + suffix)
        && ok;
    auto details = showTutorProfileDialog(&window, profile, inputs.saveSetting);
    ok = shootOpen("tutor-profile-dialog", folder, QStringLiteral("dialog-tutor-profile-") + suffix)
        && ok;
    auto variables = showDocumentVariablesHelpDialog(&window, documentVariableSampleValues());
    ok = shootOpen("document-variables-dialog", folder,
                   QStringLiteral("dialog-document-variables-") + suffix)
        && ok;

    // The preview uses the first template listed from the documents folder. With an empty list the
    // preview is skipped without failing.
    const DocumentTemplateService templates(inputs.documentsFolder, clock);
    const QList<DocumentTemplateInfo> library = templates.listTemplates();
    if (!library.isEmpty()) {
        DocxPreviewInputs preview;
        preview.documentsFolder = inputs.documentsFolder;
        preview.templateInfo = library.front();
        // The values come from the student's context, so the preview shows the student's and
        // tutor's data in place of the variables.
        preview.values = DocumentVariableService(clock).variablesForContext(
            DocumentContext::fromWorkspace(*student, profile, *workspace));
        // The mappings are read from the stored template metadata setting, for this template only.
        preview.mappings = documentMappingsForTemplate(
            inputs.readSetting(QString(documentTemplateMetadataKey)), library.front());
        preview.mappingsChanged = [](const DocumentVariableMappings &) {
        };
        auto previewing = showDocumentPreviewDialog(&window, preview);
        ok = shootOpen("docx-preview-dialog", folder,
                       QStringLiteral("dialog-docx-preview-") + suffix)
            && ok;
    }
    // The first export dialog is opened without a lesson. The second is opened with one, and only
    // when an upcoming lesson was found.
    auto exporting = showDocumentExportDialog(&window, {inputs, *student, std::nullopt, workspace});
    ok = shootOpen("document-export-dialog", folder,
                   QStringLiteral("dialog-document-export-") + suffix)
        && ok;
    if (lesson) {
        auto forLesson = showDocumentExportDialog(&window, {inputs, *student, lesson, workspace});
        ok = shootOpen("document-export-dialog", folder,
                       QStringLiteral("dialog-document-export-lesson-") + suffix)
            && ok;
    }

    MessagePreviewInputs message;
    message.student = *student;
    message.profile = profile;
    message.workspace = workspace;
    message.clock = clock;
    message.lesson = lesson;
    auto messaging = showMessagePreviewDialog(&window, message);
    ok = shootOpen("message-preview-dialog", folder,
                   QStringLiteral("dialog-message-preview-") + suffix)
        && ok;
    // The same inputs are used twice: first with no messageTemplate set, for a new template, then
    // with the first stored template, for editing. The empty save callback stores nothing.
    MessageTemplateEditorInputs editor;
    editor.save = [](const MessageTemplate &) {
    };
    editor.profile = profile;
    editor.workspace = workspace;
    editor.clock = clock;
    auto creating = showMessageTemplateEditorDialog(&window, editor);
    ok = shootOpen("message-template-editor", folder,
                   QStringLiteral("dialog-new-message-template-") + suffix)
        && ok;
    if (!workspace->messageTemplates().isEmpty()) {
        editor.messageTemplate = workspace->messageTemplates().front();
        auto editing = showMessageTemplateEditorDialog(&window, editor);
        ok = shootOpen("message-template-editor", folder,
                       QStringLiteral("dialog-edit-message-template-") + suffix)
            && ok;
    }
    return ok;
}

// The application's window on the database, sized and in the theme, once its data are open.
// A credential store that holds nothing: the dialogs shown here never reach the cloud.
class NoSecrets final : public SecretStore
{
public:
    // Every read yields no secret, and writes and deletes are ignored.
    QCoro::Task<std::optional<QString>> readSecret(QString) override { co_return std::nullopt; }
    QCoro::Task<> writeSecret(QString, QString) override { co_return; }
    QCoro::Task<> deleteSecret(QString) override { co_return; }
};

// The settings page (already selected) at its end, the diagnostics page over it, and the
// settings' dialogs: the theme, the data storage, privacy and migration notes, the cloud's two
// dialogs, the list of backups (three files) and the wipe's confirmation.
bool shootSettings(QWidget &window, WorkspaceController &controller,
                   const std::shared_ptr<const Clock> &clock, const QString &folder,
                   const QString &suffix)
{
    // Writes "page-5-SUFFIX-end".
    bool ok = savePageEnd(window, "settings-page", folder, QStringLiteral("page-5-") + suffix);
    // The middle of the page, where the backup reminder is (switched on, so its chips show).
    auto *reminder = window.findChild<QWidget *>(QStringLiteral("settings-backup-reminder"));
    auto *toggle = window.findChild<QAbstractButton *>(QStringLiteral("backup-reminder-switch"));
    auto *page = window.findChild<QWidget *>(QStringLiteral("settings-page"));
    // All three widgets are needed. Without any of them the reminder image fails with a printed
    // line.
    if (reminder && toggle && page) {
        // The switch is only turned on when it was off, and it is turned back afterwards, so it
        // ends in the state it started in.
        const bool wasOn = toggle->isChecked();
        if (!wasOn)
            toggle->click();
        settle(50);
        // Only the scroll area that contains the tile is moved. ensureWidgetVisible keeps a
        // 200-pixel vertical margin around the tile.
        for (QScrollArea *area : page->findChildren<QScrollArea *>())
            if (area->isAncestorOf(reminder))
                area->ensureWidgetVisible(reminder, 0, 200);
        settle();
        ok = save(&window, folder, QStringLiteral("page-5-%1-reminder").arg(suffix)) && ok;
        if (!wasOn)
            toggle->click();
        for (QScrollArea *area : page->findChildren<QScrollArea *>())
            area->verticalScrollBar()->setValue(0);
        settle(50);
    } else {
        std::printf("FAILED page-5-%s-reminder: no reminder tile\n", qPrintable(suffix));
        ok = false;
    }
    if (auto *open =
            window.findChild<QAbstractButton *>(QStringLiteral("settings-tile-diagnostics"))) {
        open->click();
        // The diagnostics page needs time before its result appears. The loop waits up to 30
        // seconds for either the summary or the error widget. If neither appears, the images are
        // still taken.
        QDeadlineTimer checking(30000);
        while (!window.findChild<QWidget *>(QStringLiteral("diagnostics-summary"))
               && !window.findChild<QWidget *>(QStringLiteral("diagnostics-error"))
               && !checking.hasExpired())
            settle(50);
        settle();
        ok = save(&window, folder, QStringLiteral("page-5-diagnostics-") + suffix) && ok;
        // Writes "page-5-diagnostics-SUFFIX-end" next to the image just taken.
        ok = savePageEnd(window, "diagnostics-page", folder,
                         QStringLiteral("page-5-diagnostics-") + suffix)
            && ok;
        if (auto *back = window.findChild<QAbstractButton *>(QStringLiteral("settings-back")))
            back->click();
        settle(50);
    } else {
        // A missing diagnostics tile counts as a failure but prints nothing.
        ok = false;
    }

    auto theme = showThemeDialog(&window, Theme::mode(), [](ThemeMode) {});
    ok = shootOpen("theme-dialog", folder, QStringLiteral("dialog-theme-") + suffix) && ok;
    auto storage = showDataStorageDialog(&window);
    ok = shootOpen("data-storage-dialog", folder, QStringLiteral("dialog-data-storage-") + suffix)
        && ok;
    auto privacy = showPrivacyDialog(&window);
    ok = shootOpen("privacy-dialog", folder, QStringLiteral("dialog-privacy-") + suffix) && ok;
    auto migration = showMigrationDialog(&window);
    ok = shootOpen("migration-dialog", folder, QStringLiteral("dialog-migration-") + suffix) && ok;

    // A temporary folder holds the backups. It and the files written into it below are removed
    // when the function returns.
    const QTemporaryDir documents;
    ExchangeController exchange(
        controller, TutorBackupService(documents.path(), clock),
        std::make_shared<CloudSync>(controller, std::make_shared<NoSecrets>(), clock), {}, clock);
    auto connect = showCloudConnectDialog(&window, *exchange.cloud());
    ok = shootOpen("cloud-connect-dialog", folder, QStringLiteral("dialog-cloud-connect-") + suffix)
        && ok;
    // The restore callback returns false without restoring anything.
    auto sync =
        showCloudSyncDialog(&window, exchange, QStringLiteral("anna.petrova@yandex.ru"),
                            [](const BackupPreview &) -> QCoro::Task<bool> { co_return false; });
    ok =
        shootOpen("cloud-sync-dialog", folder, QStringLiteral("dialog-cloud-sync-") + suffix) && ok;

    // Three files are created, each filled with 12800 spaces, so the list dialog has real files to
    // show. If a file cannot be opened, its path is still listed.
    QStringList backups;
    for (const char *name :
         {"kalinor-backup-20260305120000.json", "kalinor-backup-20260301093015.json",
          "kalinor-backup-20260214181502.json"}) {
        const QString path = QDir(documents.path()).filePath(QLatin1StringView(name));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(12800, ' '));
        backups.append(path);
    }
    auto list = chooseBackupFile(&window, backups);
    ok = shootOpen("backup-list-dialog", folder, QStringLiteral("dialog-backup-list-") + suffix)
        && ok;

    // Clicking the wipe tile opens the confirmation, which shootOpen then rejects, the same as
    // cancelling it.
    if (auto *wipe = window.findChild<QAbstractButton *>(QStringLiteral("settings-tile-wipe"))) {
        wipe->click();
        ok = shootOpen("wipe-confirmation", folder, QStringLiteral("dialog-wipe-") + suffix) && ok;
    } else {
        ok = false;
    }
    return ok;
}

// The environment gets the documents folder, the database path, the given clock and NoReminders.
// The window is resized before it is shown. The returned pointer owns the window, so each pass of
// run's loops destroys its window at the end of the pass.
std::unique_ptr<KalinorWindow> openWindow(const QString &documents, const QString &database,
                                          const std::shared_ptr<const Clock> &clock, int width,
                                          int height, ThemeMode mode)
{
    AppEnvironment environment;
    environment.documentsFolder = documents;
    environment.databasePath = database;
    environment.clock = clock;
    environment.notifications = std::make_shared<NoReminders>();
    auto window = std::make_unique<KalinorWindow>(environment);
    window->resize(width, height);
    window->show();
    // A large database takes a moment to open: wait for the shell (or the error page).
    QDeadlineTimer opening(30000);
    // Waits up to 30 seconds for the shell. If it never appears, the window is returned without
    // one, and run saves an error image for it.
    while (!window->shell() && !opening.hasExpired())
        settle(50);
    settle(); // the stored look comes first
    window->setThemeMode(mode);
    // The second settle lets the new theme restyle the widgets before any grab.
    settle();
    return window;
}

int run(const QString &output, const std::optional<QString> &database,
        const std::optional<QDateTime> &now)
{
    // Creates the output folder and its parents. The result is not checked; a missing folder shows
    // up as FAILED lines from save.
    QDir().mkpath(output);
    // Scratch holds the sample database and the empty database, and it is the documents folder of
    // every window. It is removed when run returns.
    QTemporaryDir scratch;
    std::shared_ptr<const Clock> clock = systemClock();
    // --now replaces the system clock. main accepts --now only together with --db.
    if (now)
        clock = std::make_shared<PinnedClock>(*now);
    QString path;
    if (database) {
        path = *database;
    } else {
        // Without --db the clock is always pinned, and the sample practice is written around the
        // pinned date, so every run shows the same data.
        const QDateTime noon(QDate(2026, 3, 5), QTime(12, 0));
        clock = std::make_shared<PinnedClock>(noon);
        path = scratch.filePath(QStringLiteral("kalinor.sqlite"));
        // The database object from openAtPath lives only until the end of this statement, before
        // any window opens the file.
        writeSamplePractice(*LocalTutorDatabase::openAtPath(path, clock), noon.date());
    }

    bool ok = true;
    // Three window sizes, each combined with both themes below.
    const struct
    {
        const char *name;
        int width;
        int height;
    } sizes[] = {{"wide", 1280, 820}, {"compact", 860, 820}, {"narrow", 420, 860}};
    // Six windows in all, one fresh window per theme and size. For example, narrow with dark gives
    // the suffix "narrow-dark".
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        const QString theme = themeModeName(mode);
        for (const auto &size : sizes) {
            const auto opened =
                openWindow(scratch.path(), path, clock, size.width, size.height, mode);
            KalinorWindow &window = *opened;
            KalinorShell *shell = window.shell();
            if (!shell) {
                save(&window, output, QStringLiteral("error-%1").arg(theme));
                ok = false;
                continue;
            }
            // Pages 0 to 5 are selected by index and saved as page-INDEX-SIZE-THEME. Later steps
            // rely on index 1 being the students page, 3 the schedule, 4 finance and 5 the
            // settings.
            for (int page = 0; page < 6; ++page) {
                shell->selectPage(page);
                settle();
                ok = save(&window, output,
                          QStringLiteral("page-%1-%2-%3")
                              .arg(page)
                              .arg(QLatin1StringView(size.name), theme))
                    && ok;
            }
            const QString suffix = QStringLiteral("%1-%2").arg(QLatin1StringView(size.name), theme);
            shell->selectPage(1);
            settle();
            ok = savePageEnd(window, "students-page", output, QStringLiteral("page-1-") + suffix)
                && ok;
            // The student and document dialogs open while the students page is selected. Each
            // later group selects its own page first.
            ok = shootStudentDialogs(window, *window.controller(), clock, output, suffix) && ok;
            ok = shootDocumentDialogs(window, *window.controller(), clock, output, suffix) && ok;
            shell->selectPage(5);
            settle();
            ok = saveMessageTemplatesPage(window, output,
                                          QStringLiteral("page-5-messages-") + suffix)
                && ok;
            ok = shootSettings(window, *window.controller(), clock, output, suffix) && ok;
            shell->selectPage(3);
            settle();
            ok =
                shootScheduleViews(window, output,
                                   QStringLiteral("%1-%2").arg(QLatin1StringView(size.name), theme))
                && ok;
            shell->selectPage(4);
            settle();
            ok = saveFinanceList(
                     window, output,
                     QStringLiteral("page-4-%1-%2").arg(QLatin1StringView(size.name), theme))
                && ok;
            ok = shootFinanceExpenses(window, output,
                                      QStringLiteral("page-4-expenses-%1-%2")
                                          .arg(QLatin1StringView(size.name), theme))
                && ok;
            // The dialogs below are only taken at the wide size, so their file names carry just
            // the theme, for example "dialog-new-student-light".
            if (QLatin1StringView(size.name) != QLatin1StringView("wide"))
                continue;

            WorkspaceController &controller = *window.controller();
            LessonEditorInputs inputs;
            inputs.workspace = controller.workspace();
            inputs.moment = clock->now();
            // Every callback is empty or returns an empty value. createService hands back the
            // current workspace unchanged.
            inputs.addLesson = [](const NewLesson &) {
            };
            inputs.createStudent = [](const QuickStudentDraft &) {
                return QString();
            };
            inputs.createService = [&controller](const TeachingServiceDraft &) {
                return std::pair(QString(), controller.workspace());
            };
            ok = shoot(new LessonEditorDialog(inputs, &window), output,
                       QStringLiteral("dialog-lesson-editor-%1").arg(theme))
                && ok;
            ok = shoot(new StudentFormDialog([](const StudentDraft &) {}, std::nullopt, &window),
                       output, QStringLiteral("dialog-new-student-%1").arg(theme))
                && ok;
            // The edit form is filled with the first student of the workspace.
            ok = shoot(new StudentFormDialog([](const StudentDraft &) {},
                                             controller.workspace()->students().front(), &window),
                       output, QStringLiteral("dialog-edit-student-%1").arg(theme))
                && ok;
            // A quick student dialog is opened with a sample name already filled in.
            ok = shoot(new QuickStudentDialog(QStringLiteral("Иванова Мария Петровна"), &window),
                       output, QStringLiteral("dialog-quick-student-%1").arg(theme))
                && ok;
            ok = shoot(new ReminderDialog([](const QString &, const QString &) {}, &window), output,
                       QStringLiteral("dialog-reminder-%1").arg(theme))
                && ok;
            // The new service form gets the existing services and no service to edit.
            ok = shoot(new ServiceEditorDialog(controller.workspace()->services(), std::nullopt,
                                               &window),
                       output, QStringLiteral("dialog-new-service-%1").arg(theme))
                && ok;

            ok = shootFinanceDialogs(window, controller, clock, output, theme) && ok;
            ok = shootScheduleDialogs(window, controller, clock, output, theme) && ok;

            // The restore confirmation, for a backup of the practice itself.
            BackupPreview preview;
            // The preview holds a copy of the current workspace, stamped with the clock's time.
            preview.workspace = *controller.workspace();
            preview.exportedAt = clock->now();
            auto confirmation = confirmRestore(&window, preview);
            settle();
            // Any visible top-level widget with this name is saved and then rejected through its
            // QDialog.
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->objectName() == QStringLiteral("restore-confirmation")
                    && top->isVisible()) {
                    ok = save(top, output, QStringLiteral("dialog-restore-%1").arg(theme)) && ok;
                    qobject_cast<QDialog *>(top)->reject();
                }
            }
            settle(50);
        }
    }

    // The students and finance pages of a practice without any data (the latter in both list
    // modes).
    const QString empty = scratch.filePath(QStringLiteral("empty.sqlite"));
    // Opening the path creates an empty database. The returned object is discarded at once.
    LocalTutorDatabase::openAtPath(empty, clock);
    // A second pass over the same six theme and size pairs, showing only the students and finance
    // pages.
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        const QString theme = themeModeName(mode);
        for (const auto &size : sizes) {
            const auto opened =
                openWindow(scratch.path(), empty, clock, size.width, size.height, mode);
            KalinorWindow &window = *opened;
            if (!window.shell()) {
                ok = false;
                continue;
            }
            const QString suffix = QStringLiteral("%1-%2").arg(QLatin1StringView(size.name), theme);
            window.shell()->selectPage(1);
            settle();
            ok = save(&window, output, QStringLiteral("page-1-empty-") + suffix) && ok;
            window.shell()->selectPage(4);
            settle();
            // Because of the short-circuit, the list image is only taken when the page image was
            // written.
            ok = save(&window, output, QStringLiteral("page-4-empty-") + suffix)
                && saveFinanceList(window, output, QStringLiteral("page-4-empty-") + suffix) && ok;
            ok = shootFinanceExpenses(window, output,
                                      QStringLiteral("page-4-empty-expenses-") + suffix)
                && ok;
        }
    }
    // The exit code is 0 only when every shot in both passes succeeded.
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, so the application is created on the offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A home of the run's own: the templates, documents and settings the screens write by
    // default stay out of the user's documents folder.
    const QTemporaryDir home;
    // Without a temporary home the program exits with 1 before opening any window.
    if (!home.isValid())
        return 1;
    // HOME points at the temporary folder. Removing XDG_CONFIG_HOME lets the configuration paths
    // fall back to a folder under that HOME.
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    unsetenv("XDG_CONFIG_HOME");
    QApplication application(argc, argv);
    // The version reads as VERSION+BUILD, built from buildInfo.
    QApplication::setApplicationVersion(QLatin1StringView(buildInfo::version) + QLatin1Char('+')
                                        + QLatin1StringView(buildInfo::buildNumber));
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program name, so only options and the output folder remain.
    arguments.removeFirst();
    // Removes an option together with its value from the arguments and returns the value. For
    // example, ["out", "--db", "x.sqlite"] returns "x.sqlite" and leaves ["out"].
    const auto takeOption = [&arguments](const char *name) -> std::optional<QString> {
        const qsizetype at = arguments.indexOf(QLatin1StringView(name));
        // An option given last with no value returns nothing and stays in the list. The count
        // check below then fails and prints the usage.
        if (at < 0 || at + 1 >= arguments.size())
            return std::nullopt;
        const QString value = arguments[at + 1];
        arguments.remove(at, 2);
        return value;
    };
    const std::optional<QString> database = takeOption("--db");
    std::optional<QDateTime> now;
    if (const auto text = takeOption("--now"))
        now = QDateTime::fromString(*text, Qt::ISODate);
    // Exactly one argument, the output folder, must be left. --now is refused without --db.
    if (arguments.size() != 1 || (now && !now->isValid()) || (now && !database)) {
        std::fprintf(stderr,
                     "usage: kalinor-shots OUTPUT_FOLDER [--db FILE [--now YYYY-MM-DDTHH:MM]]\n");
        return 2;
    }
    // Fonts are loaded and the light theme applied before any window opens. Each window then sets
    // its own mode.
    Theme::loadFonts();
    Theme::apply(application, ThemeMode::light);
    return run(arguments.front(), database, now);
}
