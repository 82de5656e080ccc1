/*
 * Drives the message screens through their widgets: the preview dialog that fills a template for a
 * student and copies or mails it, the template editor with its live preview and variable chips,
 * and the templates page that lists, creates, edits and deletes templates. Each test builds data
 * through the fixture's controller, opens a screen with the open helpers, and acts through mouse
 * clicks, typed text and drop-down choices. It then checks widgets by their object names and
 * checks stored templates in the controller's snapshot. The coroutine tasks returned by the dialog
 * functions are kept in the fixture so the dialogs keep running until the test ends, and TearDown
 * closes the dialogs before dropping those tasks. The free helpers at the top check accessible
 * names, Tab order and empty space left below a dialog's contents.
 */
#include "screen_fixture.h"
#include "store/default_message_templates.h"
#include "support/url_recorder.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"
#include "ui/messages/message_preview_dialog.h"
#include "ui/messages/message_template_editor.h"
#include "ui/messages/message_templates_page.h"
#include "widget_input.h"

#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <memory>
#include <optional>

namespace kalinor::test {
namespace {

QString snackText(QWidget *anchor)
{
    // SnackBar::current gives the snack bar shown for that widget, if any; with none the result is
    // an empty string, so a test comparing texts fails instead of dereferencing null.
    const SnackBar *snack = SnackBar::current(anchor);
    return snack ? snack->text() : QString();
}

// The controls of `root` that Tab reaches and have no name for screen readers.
QStringList unnamedControls(QWidget *root)
{
    QStringList unnamed;
    // All descendants are searched, not only direct children, so controls nested inside sections,
    // rows and frames are checked too.
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        // The frames' scroll areas are containers, named by what they hold.
        if (!widget->isVisibleTo(root) || !(widget->focusPolicy() & Qt::TabFocus)
            || qobject_cast<QScrollArea *>(widget))
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        // A widget with no accessible interface counts as unnamed, the same as one whose name is
        // empty or only whitespace; each entry is object name and class, so a failure shows which
        // control it was.
        if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << widget->objectName() + QLatin1Char('/')
                    + QLatin1StringView(widget->metaObject()->className());
    }
    return unnamed;
}

// How far the scrolled body of a dialog runs on below the last of its contents: nothing when it
// is as high as what it holds.
int blankBelowContent(DialogFrame *frame)
{
    // The frame must have a descendant named dialog-body, since the result is used without a
    // check.
    QWidget *body = frame->findChild<QWidget *>(QStringLiteral("dialog-body"));
    int bottom = 0;
    // The lowest bottom edge among all visible descendants is taken, mapped into the body's
    // coordinates; nested widgets count too, so a child reaching below its parent still sets the
    // bottom.
    for (QWidget *part : body->findChildren<QWidget *>()) {
        if (part->isVisibleTo(body))
            bottom = std::max(bottom, part->mapTo(body, QPoint(0, part->height())).y());
    }
    // Positive means empty space under the contents; zero or negative means the contents fill or
    // overrun the body. For example a body 400 high whose lowest part ends at 360 gives 40.
    return body->height() - bottom;
}

// The names of the controls that Tab reaches after `first` within `root`, in that order (a
// control without a name of its own by its parent's name); the frame's scroll area is left out.
QStringList tabRound(QWidget *root, QWidget *first)
{
    QStringList names;
    QWidget *control = first;
    // The focus chain is circular, so the loop walks it once from `first` back to `first`; `first`
    // itself is checked on the first pass and so leads the list when it qualifies.
    do {
        // Widgets outside `root`, hidden, disabled or not reachable by Tab are stepped past but
        // still followed along the chain.
        if (root->isAncestorOf(control) && control->isVisibleTo(root) && control->isEnabled()
            && (control->focusPolicy() & Qt::TabFocus) && !qobject_cast<QScrollArea *>(control)) {
            // Taking the parent's name covers unnamed parts such as the option buttons of a
            // segmented button, which is why one name can appear twice in a row.
            names << (control->objectName().isEmpty() ? control->parentWidget()->objectName()
                                                      : control->objectName());
        }
        control = control->nextInFocusChain();
    } while (control != first);
    return names;
}

// The message screens over a real controller on a temporary database; the clock stands at
// 16.12.2026 09:30 UTC. Two students: Анна Смирнова with a contact person, a package, a lesson
// it paid and a coming lesson; Петров Борис with two given lessons, one partly paid.
class MessageScreensTest : public DialogScreenTest
{
protected:
    // Dialogs are closed and pending events settled before the kept tasks are dropped, and all of
    // this runs before the base fixture's own teardown.
    void TearDown() override
    {
        closeOpenDialogs();
        settle();
        running.reset();
        editing.reset();
        DialogScreenTest::TearDown();
    }

    QString lessonId(const QString &studentId, const QDateTime &startsAt) const
    {
        // The first lesson of that student starting at exactly that moment is taken, so callers
        // pass the same QDateTime the lesson was created with.
        for (const Lesson &lesson : controller->workspace()->lessons()) {
            if (lesson.studentId == studentId && lesson.startsAt == startsAt)
                return lesson.id;
        }
        // A missing lesson marks the test failed without stopping it, and the empty id then goes
        // on to the call that asked for it.
        ADD_FAILURE() << "no lesson at " << startsAt.toString().toStdString();
        return {};
    }

    // Builds the data set described on the class and sets annaId and borisId, which stay empty in
    // tests that do not call it.
    void addPractice()
    {
        StudentDraft anna = studentNamed("Анна Смирнова");
        anna.lastName = utf8("Смирнова");
        anna.firstName = utf8("Анна");
        anna.subject = utf8("Математика");
        anna.contact = utf8("@anna");
        anna.contactPersonLastName = utf8("Смирнова");
        anna.contactPersonFirstName = utf8("Ольга");
        anna.contactPersonPhone = utf8("+7 900 000-00-00");
        annaId = controller->addStudent(anna);
        // A package of 4 lessons for 6000 running through December, which is why the report on the
        // 10.12 lesson speaks of payment in the package.
        controller->addLessonPackage(annaId, utf8("Абонемент"), 4, 6000,
                                     QDateTime(QDate(2026, 12, 1), QTime(10, 0)),
                                     QDate(2026, 12, 31));
        const QDateTime packaged(QDate(2026, 12, 10), QTime(16, 0));
        controller->addLesson(annaId, packaged, 60, utf8("Степени"), 1500);
        controller->updateLessonStatus(lessonId(annaId, packaged), LessonStatus::completed);
        // 20.12 at 18:30 lies after the fixture's clock, so this is the coming lesson the editor
        // suggests for her.
        controller->addLesson(annaId, QDateTime(QDate(2026, 12, 20), QTime(18, 30)), 60,
                              utf8("Дроби"), 1500);
        // Her only homework, which the lesson report fills in as Упр. 5.
        controller->addHomework(annaId, utf8("Упр. 5"), QDate(2026, 12, 24));

        // Boris gets no subject and no contact person, so subject fields fill empty and his
        // contact-person option stays disabled.
        StudentDraft boris = studentNamed("Петров Борис");
        boris.lastName = utf8("Петров");
        boris.firstName = utf8("Борис");
        borisId = controller->addStudent(boris);
        const QDateTime unpaid(QDate(2026, 12, 1), QTime(15, 0));
        const QDateTime partly(QDate(2026, 12, 8), QTime(15, 0));
        controller->addLesson(borisId, unpaid, 60, utf8("Логарифмы"), 1200);
        controller->addLesson(borisId, partly, 60, utf8("Производные"), 2000);
        controller->updateLessonStatus(lessonId(borisId, unpaid), LessonStatus::completed);
        controller->updateLessonStatus(lessonId(borisId, partly), LessonStatus::completed);
        // 500 paid toward the 2000 lesson: his whole debt is 1200 + 2000 − 500 = 2700, and on that
        // lesson alone 2000 − 500 = 1500.
        controller->addPayment(borisId, 500, QDateTime(QDate(2026, 12, 8), QTime(16, 0)),
                               PaymentPurpose::lesson, PaymentPayerType::individual,
                               lessonId(borisId, partly));
    }

    const Student &student(const QString &id) const
    {
        // Reads from the controller's current snapshot; the reference points into that snapshot.
        return controller->workspace()->studentById(id);
    }

    std::optional<MessageTemplate> storedTemplate(const QString &id) const
    {
        // A copy of the first stored template with that id, or nullopt; tests use it to see what a
        // save or delete left in the store.
        for (const MessageTemplate &stored : controller->workspace()->messageTemplates()) {
            if (stored.id == id)
                return stored;
        }
        return std::nullopt;
    }

    std::optional<Homework> homeworkOf(const QString &studentId) const
    {
        // Only the first homework of the student is returned; with none the preview gets no
        // homework.
        for (const Homework &homework : controller->workspace()->homeworks()) {
            if (homework.studentId == studentId)
                return homework;
        }
        return std::nullopt;
    }

    // Opens the preview for the student, starting with the stored template `templateId`.
    DialogFrame *openPreview(const QString &studentId, const QString &templateId,
                             bool allowStudentSelection = false)
    {
        MessagePreviewInputs inputs;
        inputs.student = student(studentId);
        inputs.workspace = controller->workspace();
        inputs.clock = m_clock;
        inputs.allowStudentSelection = allowStudentSelection;
        inputs.homework = homeworkOf(studentId);
        // An id that matches no stored template leaves initialTemplate empty.
        inputs.initialTemplate = storedTemplate(templateId);
        // The task is kept in `running` so the dialog lives on after this returns; a later call
        // replaces the earlier task.
        running.emplace(showMessagePreviewDialog(window.get(), std::move(inputs)));
        settle();
        // Null when the preview did not open or is no longer visible, as when a notice opens
        // instead.
        return dialog("message-preview-dialog");
    }

    // Opens the editor over the controller's snapshot, saving through the controller.
    DialogFrame *openEditor(std::optional<MessageTemplate> messageTemplate = std::nullopt)
    {
        MessageTemplateEditorInputs inputs;
        // Saves go straight to the controller, so the store and the snapshot change as soon as the
        // editor saves.
        inputs.save = [this](const MessageTemplate &saved) {
            controller->saveMessageTemplate(saved);
        };
        inputs.workspace = controller->workspace();
        inputs.clock = m_clock;
        inputs.messageTemplate = std::move(messageTemplate);
        // Kept in `editing`, apart from `running`, so an editor and a preview can both be held in
        // one test.
        editing.emplace(showMessageTemplateEditorDialog(window.get(), std::move(inputs)));
        settle();
        return dialog("message-template-editor");
    }

    // The page over the whole window, following the controller's snapshots.
    MessageTemplatesPage *openPage()
    {
        // The save and delete callbacks forward to the controller, so the page's actions reach the
        // store directly.
        auto *page = new MessageTemplatesPage(
            {[this](const MessageTemplate &saved) { controller->saveMessageTemplate(saved); },
             [this](const QString &id) {
                 controller->deleteMessageTemplate(id);
             }},
            m_clock, window.get());
        // Sized to the whole window, so layout and scrolling checks see all of the window's room.
        page->setGeometry(window->rect());
        page->showWorkspace(controller->workspace(), {});
        // Each new snapshot from the controller is shown again on the page; the tests on creating,
        // deleting, the empty state and the scroll position rely on this. The page is the
        // connection's context, so the connection ends with the page.
        QObject::connect(controller.get(), &WorkspaceController::workspaceChanged, page,
                         [this, page] { page->showWorkspace(controller->workspace(), {}); });
        page->show();
        settle();
        return page;
    }

    // The open dialog with that object name, or null.
    DialogFrame *dialog(const char *name) const
    {
        // Hidden frames with the same name, such as ones already closed, are skipped, which lets
        // tests check that a dialog is gone by getting null.
        for (auto *frame : window->findChildren<DialogFrame *>(QLatin1StringView(name))) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }

    template<typename T = QPushButton> T *in(QWidget *root, const char *name) const
    {
        // The type defaults to QPushButton, the control most lookups want.
        return child<T>(root, name);
    }

    void click(QWidget *root, const char *name)
    {
        auto *button = child<QAbstractButton>(root, name);
        // An ASSERT inside a void helper ends only this helper, not the test, so a missing button
        // is reported by name and the test goes on.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    QString previewText(DialogFrame *frame) const
    {
        // The preview's editable text, which holds what would be copied or sent.
        return child<QPlainTextEdit>(frame, "message-preview-text")->toPlainText();
    }

    void typeAtEnd(QPlainTextEdit *edit, const QString &text)
    {
        // Focus comes first so the typed keys reach this field, and the cursor moves to the end so
        // the text is appended after what the template filled in.
        edit->setFocus();
        edit->moveCursor(QTextCursor::End);
        typeText(edit, text);
    }

    // Set by addPractice; empty in tests that do not call it.
    QString annaId;
    QString borisId;
    // Collects the mailto URLs the screens open, which the send test reads back.
    UrlRecorder mail {QStringLiteral("mailto")};
    // Holds the preview task so the preview keeps running until TearDown.
    std::optional<QCoro::Task<>> running;
    // Holds the editor task, whose result is a bool.
    std::optional<QCoro::Task<bool>> editing;
};

TEST_F(MessageScreensTest, FillsTheTemplateWithTheChosenLesson)
{
    addPractice();
    struct Case
    {
        const char *student;
        const char *templateId;
        const char *lesson; // the item of the lesson drop-down
        const char *text;
    };
    // The debt cases show both sums: with no lesson the student's whole debt of 2700, with the
    // 08.12 lesson only what it still lacks, 1500.
    const Case cases[] = {
        {"anna", "tpl_reminder", "20.12.2026 · Дроби",
         "Здравствуйте! Напоминаю: занятие по предмету Математика состоится 20.12.2026 в 18:30."},
        {"anna", "tpl_lesson_report", "10.12.2026 · Степени",
         "Здравствуйте! 10.12.2026 прошло занятие по теме «Степени». Домашнее задание: Упр. 5. "
         "Оплачено: Оплата в абонементе. Осталось: Учитывается в абонементе."},
        {"boris", "tpl_debt", "Без занятия",
         "Здравствуйте! По ученику Петров Борис осталось оплатить 2 700 "
         "₽."},
        {"boris", "tpl_debt", "08.12.2026 · Производные",
         "Здравствуйте! По ученику Петров Борис осталось оплатить 1 500 "
         "₽."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lesson);
        DialogFrame *frame =
            openPreview(QLatin1StringView(c.student) == QStringLiteral("anna") ? annaId : borisId,
                        QLatin1StringView(c.templateId));
        ASSERT_NE(frame, nullptr);
        chooseItem(in<SelectField>(frame, "message-preview-lesson"), utf8(c.lesson));
        settle();
        EXPECT_EQ(previewText(frame), utf8(c.text));
        // Each case closes its preview so the next one opens fresh and dialog() finds the new
        // frame.
        frame->reject();
        settle();
    }
}

TEST_F(MessageScreensTest, TheLessonListHasTheStudentsLessonsLatestFirst)
{
    addPractice();
    DialogFrame *frame = openPreview(annaId, QStringLiteral("tpl_reminder"));
    ASSERT_NE(frame, nullptr);
    auto *lessons = in<SelectField>(frame, "message-preview-lesson");
    QStringList items;
    for (int i = 0; i < lessons->count(); ++i)
        items << lessons->itemText(i);
    // The no-lesson item heads the list, then her lessons newest first: 20.12 before 10.12.
    EXPECT_EQ(items,
              QStringList(
                  {utf8("Без занятия"), utf8("20.12.2026 · Дроби"), utf8("10.12.2026 · Степени")}));
    EXPECT_EQ(lessons->currentText(), utf8("Без занятия"));
    // Without allowStudentSelection there is no student drop-down at all.
    EXPECT_EQ(frame->findChild<SelectField *>(QStringLiteral("message-preview-student")), nullptr);
}

// A lesson without a topic reads "Без темы", not a date with a dangling separator.
TEST_F(MessageScreensTest, ALessonWithoutTopicIsListedAsSuch)
{
    addPractice();
    controller->addLesson(annaId, QDateTime(QDate(2026, 12, 28), QTime(10, 0)), 60, QString(),
                          1500);
    DialogFrame *frame = openPreview(annaId, QStringLiteral("tpl_reminder"));
    ASSERT_NE(frame, nullptr);
    // 28.12 is her latest lesson, so it comes right after the no-lesson item.
    EXPECT_EQ(in<SelectField>(frame, "message-preview-lesson")->itemText(1),
              utf8("28.12.2026 · Без темы"));
}

TEST_F(MessageScreensTest, ThePreviewShowsAllOfItselfWhenTheWindowHasRoom)
{
    addPractice();
    // The third argument turns on student selection, adding the student drop-down to the layout.
    DialogFrame *frame = openPreview(annaId, QStringLiteral("tpl_reminder"), true);
    ASSERT_NE(frame, nullptr);
    // A scroll maximum of 0 means the body needs no scrolling.
    EXPECT_EQ(frame->findChild<QScrollArea *>()->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(blankBelowContent(frame), 0);
    for (const char *name : {"message-preview-copy-contact", "message-preview-copy-text"}) {
        QWidget *button = in(frame, name);
        // A button is wholly visible when its visible region spans its own rect.
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << name;
    }
}

TEST_F(MessageScreensTest, TabGoesThroughThePreviewInReadingOrder)
{
    addPractice();
    DialogFrame *frame = openPreview(annaId, QStringLiteral("tpl_reminder"), true);
    ASSERT_NE(frame, nullptr);
    // The recipient appears twice: its two option buttons have no names of their own and are
    // reported by the segmented button's name.
    EXPECT_EQ(
        tabRound(frame, in<QWidget>(frame, "message-preview-student")),
        QStringList(
            {QStringLiteral("message-preview-student"), QStringLiteral("message-preview-template"),
             QStringLiteral("message-preview-lesson"), QStringLiteral("message-preview-recipient"),
             QStringLiteral("message-preview-recipient"), QStringLiteral("message-preview-text"),
             QStringLiteral("message-preview-copy-contact"),
             QStringLiteral("message-preview-copy-text"), QStringLiteral("message-preview-close"),
             QStringLiteral("message-preview-send"), QStringLiteral("dialog-close")}));
}

TEST_F(MessageScreensTest, CopiesTheEditedTextAndTheRecipientsContact)
{
    addPractice();
    DialogFrame *frame = openPreview(annaId, QStringLiteral("tpl_reminder"));
    ASSERT_NE(frame, nullptr);
    chooseItem(in<SelectField>(frame, "message-preview-lesson"), utf8("20.12.2026 · Дроби"));
    settle();
    const QString filled = previewText(frame);
    // The edit is made after filling, so the copied text must carry it.
    typeAtEnd(in<QPlainTextEdit>(frame, "message-preview-text"), utf8(" Жду!"));

    click(frame, "message-preview-copy-text");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), filled + utf8(" Жду!"));
    EXPECT_EQ(snackText(frame), utf8("Текст скопирован"));

    EXPECT_EQ(in<QLabel>(frame, "message-preview-contact")->text(), utf8("Смирнова Анна · @anna"));
    click(frame, "message-preview-copy-contact");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), utf8("@anna"));
    EXPECT_EQ(snackText(frame), utf8("Контакт скопирован"));

    auto *recipient = in<SegmentedButton>(frame, "message-preview-recipient");
    // Option 1 is the contact person; the label then shows her name and phone instead of Anna's
    // handle.
    QTest::mouseClick(recipient->option(1), Qt::LeftButton);
    settle();
    EXPECT_EQ(in<QLabel>(frame, "message-preview-contact")->text(),
              utf8("Смирнова Ольга · +7 900 000-00-00"));
    click(frame, "message-preview-copy-contact");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), utf8("+7 900 000-00-00"));
    // The recipient changes whom the message goes to, not its text.
    EXPECT_EQ(previewText(frame), filled + utf8(" Жду!"));
}

TEST_F(MessageScreensTest, SendHandsTheTextAndSubjectToTheMailProgram)
{
    addPractice();
    DialogFrame *frame = openPreview(annaId, QStringLiteral("tpl_debt"));
    ASSERT_NE(frame, nullptr);
    // The contact person is chosen, so the subject names Ольга rather than Anna.
    QTest::mouseClick(in<SegmentedButton>(frame, "message-preview-recipient")->option(1),
                      Qt::LeftButton);
    auto *field = in<QPlainTextEdit>(frame, "message-preview-text");
    typeAtEnd(field, utf8(" Жду"));
    // Return puts a line break into the field, seen in the body as a newline between the two typed
    // parts.
    QTest::keyClick(field, Qt::Key_Return);
    typeText(field, utf8("Спасибо"));
    const QString text = previewText(frame);
    click(frame, "message-preview-send");

    // Exactly one URL was opened.
    ASSERT_EQ(mail.urls.size(), 1);
    const QUrl &url = mail.urls.front();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(url);
    // Fully decoded, so the Cyrillic subject and the body compare as plain text.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              utf8("Сообщение для Смирнова Ольга"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), text);
    EXPECT_TRUE(text.endsWith(utf8(" Жду\nСпасибо")));
    // Sending also copies the text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    EXPECT_EQ(snackText(frame), utf8("Текст скопирован и передан почтовой программе"));
}

// Without a program for mail the ready text goes to the clipboard, and the tutor is told so.
TEST_F(MessageScreensTest, WithoutAMailProgramTheTextIsCopied)
{
    addPractice();
    DialogFrame *frame = openPreview(annaId, QStringLiteral("tpl_debt"));
    ASSERT_NE(frame, nullptr);
    // The mailto handler is removed, so the send cannot reach the recorder.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    // The clipboard is cleared first so the text found afterwards must have come from the send.
    QGuiApplication::clipboard()->clear();
    click(frame, "message-preview-send");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), previewText(frame));
    // Only the start is checked; the whole message is printed on failure.
    EXPECT_TRUE(snackText(frame).startsWith(utf8("Почтовая программа не найдена")))
        << qPrintable(snackText(frame));
}

TEST_F(MessageScreensTest, UnknownVariablesBlockCopyingAndSendingButNotTheContact)
{
    addPractice();
    struct Case
    {
        const char *body;
        const char *unknown; // the warning, or "" for none
    };
    // {name} is not a known variable and blocks; {имя} is not read as a variable at all, so it
    // raises no warning and stays as text.
    const Case cases[] = {
        {"Привет, {name}! Тема: {lesson_topic}", "Неизвестные переменные: {name}"},
        {"Привет, {имя}! Тема: {lesson_topic}", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        // Both cases store their template under the id tpl_1 before opening the preview on it.
        controller->saveMessageTemplate(
            {QStringLiteral("tpl_1"), utf8("Свой"), utf8(c.body), QStringLiteral("custom")});
        DialogFrame *frame = openPreview(annaId, QStringLiteral("tpl_1"));
        ASSERT_NE(frame, nullptr);
        // An empty warning string in the case means the text is not blocked.
        const bool blocked = *c.unknown != '\0';
        auto *unknown = in<QLabel>(frame, "message-preview-unknown");
        EXPECT_EQ(unknown->isVisibleTo(frame), blocked);
        if (blocked) {
            EXPECT_EQ(unknown->text(), utf8(c.unknown));
        }
        // Unknown names stay as written; known ones are filled (no lesson: an empty topic).
        EXPECT_EQ(previewText(frame),
                  utf8(c.body).replace(QStringLiteral("{lesson_topic}"), QString()));
        // A blocked text is read-only and cannot be copied or sent, while its contact still can
        // be.
        EXPECT_EQ(in<QPlainTextEdit>(frame, "message-preview-text")->isReadOnly(), blocked);
        EXPECT_EQ(in(frame, "message-preview-copy-text")->isEnabled(), !blocked);
        EXPECT_EQ(in(frame, "message-preview-send")->isEnabled(), !blocked);

        QGuiApplication::clipboard()->clear();
        click(frame, "message-preview-copy-contact");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), utf8("@anna"));
        frame->reject();
        settle();
    }
}

TEST_F(MessageScreensTest, TheContactPersonNeedsANameAndAPhone)
{
    struct Case
    {
        const char *personName;
        const char *phone;
        bool enabled;
    };
    // Only a non-blank name together with a non-blank phone enables the option; a phone of spaces
    // counts as none.
    const Case cases[] = {
        {"Ольга", "+7 900", true},
        {"Ольга", "  ", false},
        {"", "+7 900", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.personName);
        // Each case adds its own student, so the cases share no contact person.
        StudentDraft draft = studentNamed("Ученик");
        draft.contactPersonFirstName = utf8(c.personName);
        draft.contactPersonPhone = utf8(c.phone);
        const QString id = controller->addStudent(draft);
        DialogFrame *frame = openPreview(id, QStringLiteral("tpl_debt"));
        ASSERT_NE(frame, nullptr);
        // The option is there, with its label, even when it cannot be chosen.
        QPushButton *person = in<SegmentedButton>(frame, "message-preview-recipient")->option(1);
        EXPECT_EQ(person->isEnabled(), c.enabled);
        EXPECT_EQ(person->text(), utf8("Контактное лицо"));
        frame->reject();
        settle();
    }
}

TEST_F(MessageScreensTest, AnotherLessonOrStudentRefillsTheTextAndDiscardsEdits)
{
    addPractice();
    DialogFrame *frame = openPreview(annaId, QStringLiteral("tpl_reminder"), true);
    ASSERT_NE(frame, nullptr);
    auto *text = in<QPlainTextEdit>(frame, "message-preview-text");
    typeAtEnd(text, utf8(" Правка"));
    // Choosing another lesson drops the typed edit: the text is the template filled anew.
    chooseItem(in<SelectField>(frame, "message-preview-lesson"), utf8("20.12.2026 · Дроби"));
    settle();
    EXPECT_EQ(text->toPlainText(),
              utf8("Здравствуйте! Напоминаю: занятие по предмету Математика состоится 20.12.2026 в "
                   "18:30."));

    auto *recipient = in<SegmentedButton>(frame, "message-preview-recipient");
    // The contact person is picked and the text edited again before the student changes.
    QTest::mouseClick(recipient->option(1), Qt::LeftButton);
    typeAtEnd(text, utf8(" Правка"));
    chooseItem(in<SelectField>(frame, "message-preview-student"), utf8("Петров Борис"));
    settle();
    // The new student's lessons, none chosen, the message to the student again.
    auto *lessons = in<SelectField>(frame, "message-preview-lesson");
    EXPECT_EQ(lessons->currentText(), utf8("Без занятия"));
    EXPECT_EQ(lessons->itemText(1), utf8("08.12.2026 · Производные"));
    // The recipient falls back to the student, since Boris has no contact person.
    EXPECT_EQ(recipient->currentIndex(), 0);
    EXPECT_FALSE(recipient->option(1)->isEnabled());
    EXPECT_EQ(in<QLabel>(frame, "message-preview-contact")->text(), utf8("Петров Борис"));
    // Boris has no contact, so there is nothing to copy.
    EXPECT_FALSE(in(frame, "message-preview-copy-contact")->isEnabled());
    // Boris has no subject and no lesson is chosen, so subject, date and time fill empty and leave
    // doubled spaces.
    EXPECT_EQ(text->toPlainText(),
              utf8("Здравствуйте! Напоминаю: занятие по предмету  состоится  в ."));
}

TEST_F(MessageScreensTest, WithoutTemplatesThePreviewSaysSo)
{
    addPractice();
    // All the defaults are deleted, leaving the store with no templates.
    for (const MessageTemplate &messageTemplate : defaultMessageTemplates())
        controller->deleteMessageTemplate(messageTemplate.id);
    MessagePreviewInputs inputs;
    inputs.student = student(annaId);
    inputs.workspace = controller->workspace();
    // No clock and no initial template are given here.
    running.emplace(showMessagePreviewDialog(window.get(), std::move(inputs)));
    settle();
    // The preview itself does not open; a notice does instead.
    EXPECT_EQ(dialog("message-preview-dialog"), nullptr);
    DialogFrame *missing = dialog("message-templates-missing-dialog");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->windowTitle(), utf8("Шаблоны отсутствуют"));
    bool saysWhere = false;
    for (const QLabel *label : missing->findChildren<QLabel *>())
        saysWhere |=
            label->text() == utf8("Создайте шаблон в разделе «Настройки → Шаблоны сообщений».");
    EXPECT_TRUE(saysWhere);
    click(missing, "message-templates-missing-ok");
    // Confirming the notice ends the preview task.
    EXPECT_TRUE(running->isReady());
}

TEST_F(MessageScreensTest, AnInitialTemplateTheSnapshotLacksIsAddedAtTheEnd)
{
    addPractice();
    MessagePreviewInputs inputs;
    inputs.student = student(borisId);
    inputs.workspace = controller->workspace();
    inputs.clock = m_clock;
    // A template not in the snapshot, such as an unsaved draft.
    inputs.initialTemplate =
        MessageTemplate {QStringLiteral("draft"), utf8("Черновик"),
                         utf8("Добрый день, {student_first_name}!"), QStringLiteral("custom")};
    running.emplace(showMessagePreviewDialog(window.get(), std::move(inputs)));
    settle();
    DialogFrame *frame = dialog("message-preview-dialog");
    ASSERT_NE(frame, nullptr);
    auto *templates = in<SelectField>(frame, "message-preview-template");
    // The six stored defaults, then the draft at index 6, which is selected and filled for Boris.
    ASSERT_EQ(templates->count(), 7);
    EXPECT_EQ(templates->itemText(6), utf8("Черновик"));
    EXPECT_EQ(templates->currentIndex(), 6);
    EXPECT_EQ(previewText(frame), utf8("Добрый день, Борис!"));
    // Choosing a stored template replaces the draft's text; the debt is Boris's whole 2700.
    chooseItem(templates, utf8("Задолженность по оплате"));
    settle();
    EXPECT_EQ(previewText(frame),
              utf8("Здравствуйте! По ученику Петров Борис осталось оплатить 2 700 "
                   "₽."));
}

TEST_F(MessageScreensTest, ThePageCreatesATrimmedCustomTemplate)
{
    MessageTemplatesPage *page = openPage();
    click(page, "message-templates-create");
    DialogFrame *editor = dialog("message-template-editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), utf8("Новый шаблон"));
    typeText(edit(editor, "message-template-name"), utf8("  Приветствие "));
    auto *body = in<QPlainTextEdit>(editor, "message-template-body");
    body->setFocus();
    typeText(body, utf8("  Привет!  "));
    click(editor, "message-template-save");

    EXPECT_EQ(dialog("message-template-editor"), nullptr);
    // The new id is built from the clock's microseconds, so the fixture's fixed clock makes it
    // predictable.
    const QString id = QStringLiteral("tpl_") + QString::number(m_clock->nowMicroseconds());
    const std::optional<MessageTemplate> saved = storedTemplate(id);
    ASSERT_TRUE(saved.has_value());
    // Name and body are stored trimmed of spaces at both ends, with type custom.
    EXPECT_EQ(
        *saved,
        (MessageTemplate {id, utf8("Приветствие"), utf8("Привет!"), QStringLiteral("custom")}));
    // The page shows it, and offers to delete it as it does for no default.
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("message-template-") + id), nullptr);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("message-template-delete-") + id), nullptr);
    // A default such as tpl_debt gets no delete button.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("message-template-delete-tpl_debt")),
              nullptr);
}

TEST_F(MessageScreensTest, EditingADefaultKeepsItsIdAndType)
{
    MessageTemplatesPage *page = openPage();
    click(page, "message-template-edit-tpl_debt");
    DialogFrame *editor = dialog("message-template-editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), utf8("Редактировать шаблон"));
    auto *body = in<QPlainTextEdit>(editor, "message-template-body");
    // The editor opens with the stored body.
    EXPECT_EQ(body->toPlainText(), storedTemplate(QStringLiteral("tpl_debt"))->body);
    typeAtEnd(body, utf8(" Спасибо!"));
    click(editor, "message-template-save");

    const std::optional<MessageTemplate> saved = storedTemplate(QStringLiteral("tpl_debt"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->type, QStringLiteral("debt"));
    EXPECT_EQ(saved->name, utf8("Задолженность по оплате"));
    EXPECT_EQ(saved->body,
              utf8("Здравствуйте! По ученику {student_full_name} осталось оплатить "
                   "{debt_amount}. Спасибо!"));
    // Still six templates: the save replaced tpl_debt rather than adding one.
    EXPECT_EQ(controller->workspace()->messageTemplates().size(), 6);
}

TEST_F(MessageScreensTest, ThePageDeletesATemplateAfterTheConfirmation)
{
    controller->saveMessageTemplate({QStringLiteral("tpl_7"), utf8("Поздравление"),
                                     utf8("С праздником!"), QStringLiteral("custom")});
    MessageTemplatesPage *page = openPage();

    click(page, "message-template-delete-tpl_7");
    DialogFrame *confirm = dialog("message-template-delete-confirmation");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), utf8("Удалить шаблон?"));
    EXPECT_EQ(in<QLabel>(confirm, "message-template-delete-confirmation-text")->text(),
              utf8("Вы действительно хотите удалить шаблон \"Поздравление\"?"));
    // Cancelling leaves the template stored.
    click(confirm, "message-template-delete-confirmation-cancel");
    EXPECT_TRUE(storedTemplate(QStringLiteral("tpl_7")).has_value());

    click(page, "message-template-delete-tpl_7");
    // The second confirmation is looked up fresh, since the first one has closed.
    click(dialog("message-template-delete-confirmation"),
          "message-template-delete-confirmation-confirm");
    EXPECT_FALSE(storedTemplate(QStringLiteral("tpl_7")).has_value());
    // The page drops the row once the new snapshot arrives.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("message-template-tpl_7")), nullptr);
}

TEST_F(MessageScreensTest, ThePageWithoutTemplatesInvitesToCreateOne)
{
    for (const MessageTemplate &messageTemplate : defaultMessageTemplates())
        controller->deleteMessageTemplate(messageTemplate.id);
    MessageTemplatesPage *page = openPage();
    EXPECT_EQ(in<QLabel>(page, "message-templates-empty")->text(),
              utf8("Шаблоны отсутствуют. Создайте первый шаблон!"));
    // With no templates the page shows the invitation instead of the list.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("message-templates-list")), nullptr);
    controller->saveMessageTemplate(
        {QStringLiteral("own"), utf8("Свой"), utf8("Текст"), QStringLiteral("custom")});
    // Saving emits a new snapshot that the page shows, replacing the invitation with the row.
    settle();
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("message-templates-empty")), nullptr);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("message-template-own")), nullptr);
}

TEST_F(MessageScreensTest, ThePagePreviewsOnlyWithStudents)
{
    MessageTemplatesPage *page = openPage();
    // With no students yet the row's preview button is disabled and the page-wide preview button
    // is absent.
    EXPECT_FALSE(in(page, "message-template-preview-tpl_debt")->isEnabled());
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("message-templates-preview")), nullptr);

    // Adding students enables previewing on the same page, through the new snapshots.
    addPractice();
    click(page, "message-template-preview-tpl_debt");
    DialogFrame *frame = dialog("message-preview-dialog");
    ASSERT_NE(frame, nullptr);
    // The first student of the snapshot, another may be chosen, this template to start with.
    EXPECT_EQ(in<SelectField>(frame, "message-preview-student")->currentText(),
              utf8("Петров Борис"));
    EXPECT_EQ(in<SelectField>(frame, "message-preview-template")->currentText(),
              utf8("Задолженность по оплате"));
    frame->reject();
    settle();

    // The snapshot's first template (they come ordered by name).
    click(page, "message-templates-preview");
    frame = dialog("message-preview-dialog");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(in<SelectField>(frame, "message-preview-template")->currentText(),
              utf8("Домашнее задание"));
}

TEST_F(MessageScreensTest, ThePageKeepsItsScrollPositionOnANewSnapshot)
{
    // Twelve custom templates beside the defaults make the list taller than the page.
    for (int i = 0; i < 12; ++i) {
        controller->saveMessageTemplate({QStringLiteral("own_%1").arg(i),
                                         QStringLiteral("Шаблон %1").arg(i), utf8("Текст"),
                                         QStringLiteral("custom")});
    }
    MessageTemplatesPage *page = openPage();
    QScrollBar *bar = page->findChild<QScrollArea *>()->verticalScrollBar();
    // The list must scroll past 300 for the check below to mean anything.
    ASSERT_GT(bar->maximum(), 300);
    bar->setValue(300);
    // A delete emits a new snapshot, and the page rebuilds its rows from it.
    controller->deleteMessageTemplate(QStringLiteral("own_0"));
    settle();
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("message-template-own_0")), nullptr);
    // The scroll value survives the rebuild.
    EXPECT_EQ(bar->value(), 300);
}

TEST_F(MessageScreensTest, AnUnknownVariableIsRefusedOnTheFieldAndInTheLivePreview)
{
    DialogFrame *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    typeText(edit(editor, "message-template-name"), utf8("Свой"));
    auto *body = in<QPlainTextEdit>(editor, "message-template-body");
    body->setFocus();
    typeText(body, utf8("Привет, {name}!"));
    const QString message = utf8("Неизвестные переменные: {name}");
    // The live preview shows the warning in place of filled text.
    EXPECT_EQ(in<QLabel>(editor, "message-template-preview-text")->text(), message);

    click(editor, "message-template-save");
    // Saving is refused: the editor stays open, the error sits on the body, and the store still
    // holds only its six defaults.
    EXPECT_EQ(dialog("message-template-editor"), editor);
    EXPECT_EQ(descriptionOf(body), message);
    EXPECT_EQ(controller->workspace()->messageTemplates().size(), 6);

    // Each check on its own field; fixing the text clears its error.
    retype(edit(editor, "message-template-name"), QStringLiteral(" "));
    EXPECT_EQ(errorOf(edit(editor, "message-template-name")), utf8("Введите название"));
    body->selectAll();
    // Clearing the body swaps the unknown-variable error for the empty-text one.
    QTest::keyClick(body, Qt::Key_Backspace);
    EXPECT_EQ(descriptionOf(body), utf8("Введите текст сообщения"));
    typeText(body, utf8("Привет, {student_first_name}!"));
    // A known variable clears the body's error.
    EXPECT_EQ(descriptionOf(body), QString());
}

TEST_F(MessageScreensTest, WithoutStudentsTheLivePreviewUsesTheSampleValues)
{
    // No addPractice here, so the store has no students.
    DialogFrame *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(in<QLabel>(editor, "message-template-demo")->text(),
              utf8("В базе пока нет учеников. Предпросмотр использует демонстрационные данные."));
    EXPECT_EQ(editor->findChild<SelectField *>(QStringLiteral("message-template-student")),
              nullptr);
    auto *body = in<QPlainTextEdit>(editor, "message-template-body");
    body->setFocus();
    typeText(body, utf8("Ученик: {student_full_name}"));
    // The preview is filled with the sample values.
    EXPECT_EQ(in<QLabel>(editor, "message-template-preview-text")->text(),
              utf8("Ученик: Иванов Иван Сергеевич"));
}

TEST_F(MessageScreensTest, TheEditorPreviewsOnTheSuggestedLessonOfTheChosenStudent)
{
    addPractice();
    DialogFrame *editor = openEditor(storedTemplate(QStringLiteral("tpl_reminder")));
    ASSERT_NE(editor, nullptr);
    auto *students = in<SelectField>(editor, "message-template-student");
    auto *lessons = in<SelectField>(editor, "message-template-lesson");
    auto *preview = in<QLabel>(editor, "message-template-preview-text");
    // The first student of the snapshot; all of his lessons are past: the latest one.
    EXPECT_EQ(students->currentText(), utf8("Петров Борис"));
    EXPECT_EQ(lessons->currentText(), utf8("08.12.2026 · Производные"));
    // Boris has no subject, so that part fills empty.
    EXPECT_EQ(preview->text(),
              utf8("Здравствуйте! Напоминаю: занятие по предмету  состоится 08.12.2026 в 15:00."));

    // The first lesson that has not begun yet.
    chooseItem(students, utf8("Смирнова Анна"));
    settle();
    // Anna's 10.12 lesson is past and her 20.12 one is not, so 20.12 is suggested.
    EXPECT_EQ(lessons->currentText(), utf8("20.12.2026 · Дроби"));
    EXPECT_EQ(preview->text(),
              utf8("Здравствуйте! Напоминаю: занятие по предмету Математика состоится 20.12.2026 в "
                   "18:30."));
    chooseItem(lessons, utf8("Без занятия"));
    settle();
    // With no lesson only the student's subject is filled.
    EXPECT_EQ(preview->text(),
              utf8("Здравствуйте! Напоминаю: занятие по предмету Математика состоится  в ."));
}

TEST_F(MessageScreensTest, TabGoesThroughTheEditorInReadingOrder)
{
    addPractice();
    DialogFrame *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    const QStringList round = tabRound(editor, edit(editor, "message-template-name"));
    // More than nine, so the first six and the last three cannot overlap.
    ASSERT_GT(round.size(), 9);
    EXPECT_EQ(round.mid(0, 6),
              QStringList(
                  {QStringLiteral("message-template-name"), QStringLiteral("message-template-body"),
                   QStringLiteral("message-template-student"),
                   QStringLiteral("message-template-lesson"), QStringLiteral("message-variables-0"),
                   QStringLiteral("message-variable-student_full_name")}));
    EXPECT_EQ(
        round.mid(round.size() - 3),
        QStringList({QStringLiteral("message-template-cancel"),
                     QStringLiteral("message-template-save"), QStringLiteral("dialog-close")}));
}

TEST_F(MessageScreensTest, AVariableChipGoesInAtTheCursor)
{
    struct Case
    {
        int from; // the selection, or the cursor when from == to
        int to;
        const char *text;
        int cursor;
    };
    // "Здравствуйте, !" with the chip {student_first_name} (20 characters).
    const Case cases[] = {
        {14, 14, "Здравствуйте, {student_first_name}!", 34},
        {0, 12, "{student_first_name}, !", 20},
    };
    // In the first case the chip goes in at 14, right after "Здравствуйте, ", and 14 + 20 = 34 is
    // where the cursor ends; in the second it replaces the 12 letters of the greeting, leaving the
    // cursor at 0 + 20 = 20.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        DialogFrame *editor = openEditor();
        ASSERT_NE(editor, nullptr);
        auto *body = in<QPlainTextEdit>(editor, "message-template-body");
        body->setPlainText(utf8("Здравствуйте, !"));
        QTextCursor cursor = body->textCursor();
        cursor.setPosition(c.from);
        cursor.setPosition(c.to, QTextCursor::KeepAnchor);
        body->setTextCursor(cursor);
        auto *chip = in(editor, "message-variable-student_first_name");
        // The chip shows the variable followed by a plus, and its tooltip names what it stands
        // for.
        EXPECT_EQ(chip->text(), QStringLiteral("{student_first_name} +"));
        EXPECT_EQ(chip->toolTip(), utf8("Имя ученика"));
        QTest::mouseClick(chip, Qt::LeftButton);
        settle();
        EXPECT_EQ(body->toPlainText(), utf8(c.text));
        EXPECT_EQ(body->textCursor().position(), c.cursor);
        // No selection is left after the insertion.
        EXPECT_FALSE(body->textCursor().hasSelection());
        editor->reject();
        settle();
    }
}

TEST_F(MessageScreensTest, ThePickerGroupsTheVariablesWithStudentAndLessonOpen)
{
    DialogFrame *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QStringList titles;
    QStringList open;
    for (const auto *section : editor->findChildren<CollapsibleSection *>()) {
        titles << section->header()->text();
        if (section->isExpanded())
            open << section->header()->text();
    }
    EXPECT_EQ(titles,
              QStringList({utf8("Ученик"), utf8("Контактное лицо"), utf8("Занятие"), utf8("Оплата"),
                           utf8("Преподаватель"), utf8("Дополнительно")}));
    // Only the student and lesson sections start expanded.
    EXPECT_EQ(open, QStringList({utf8("Ученик"), utf8("Занятие")}));
    // Old alias names are not offered.
    EXPECT_EQ(editor->findChild<QWidget *>(QStringLiteral("message-variable-date")), nullptr);
    EXPECT_NE(editor->findChild<QWidget *>(QStringLiteral("message-variable-today")), nullptr);
}

TEST_F(MessageScreensTest, ANarrowWindowPutsTheToolsUnderTheFieldsKeepingTheText)
{
    // At 1280 wide the editor is 920 wide, with the tools beside the fields more than 300 to their
    // right.
    window->resize(1280, 900);
    DialogFrame *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->width(), 920);
    typeText(edit(editor, "message-template-name"), utf8("Перенос"));
    auto *body = in<QPlainTextEdit>(editor, "message-template-body");
    body->setFocus();
    typeText(body, utf8("Занятие переносится"));
    QWidget *fields = edit(editor, "message-template-name");
    QWidget *tools = in<QWidget>(editor, "message-template-variables");
    const auto topLeft = [editor](QWidget *part) {
        return part->mapTo(editor, QPoint(0, 0));
    };
    EXPECT_GT(topLeft(tools).x(), topLeft(fields).x() + 300);

    // At 860 the editor narrows to 780 and the tools move under the body, lined up within 20 of
    // the fields.
    window->resize(860, 900);
    settle();
    EXPECT_EQ(editor->width(), 780);
    EXPECT_LT(std::abs(topLeft(tools).x() - topLeft(fields).x()), 20);
    EXPECT_GT(topLeft(tools).y(), topLeft(body).y() + body->height());
    // The rearrangement keeps what was typed.
    EXPECT_EQ(edit(editor, "message-template-name")->text(), utf8("Перенос"));
    EXPECT_EQ(body->toPlainText(), utf8("Занятие переносится"));
    // The tools follow the fields' last line closely (past the heading "Вставить переменную"),
    // and the body is as high as its content.
    QWidget *demo = in<QWidget>(editor, "message-template-demo");
    EXPECT_LT(topLeft(tools).y() - (topLeft(demo).y() + demo->height()), 80);
    EXPECT_LE(blankBelowContent(editor), 0);

    // At 1000 the tools move back beside the fields.
    window->resize(1000, 900);
    settle();
    EXPECT_GT(topLeft(tools).x(), topLeft(fields).x() + 300);
}

TEST_F(MessageScreensTest, AStoreErrorIsShownAndTheEditorStaysOpen)
{
    DialogFrame *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    typeText(edit(editor, "message-template-name"), utf8("Свой"));
    auto *body = in<QPlainTextEdit>(editor, "message-template-body");
    body->setFocus();
    typeText(body, utf8("Текст"));
    // Inserts into message_templates now fail, so the save meets a store error.
    failWrites("INSERT ON message_templates");
    click(editor, "message-template-save");
    // The editor stays open, showing the error, with the typed text kept.
    EXPECT_EQ(dialog("message-template-editor"), editor);
    auto *error = in<QLabel>(editor, "message-template-error");
    EXPECT_TRUE(error->isVisibleTo(editor));
    EXPECT_TRUE(error->text().startsWith(utf8("Не удалось сохранить шаблон")))
        << error->text().toStdString();
    EXPECT_EQ(body->toPlainText(), utf8("Текст"));
}

TEST_F(MessageScreensTest, EveryControlHasAName)
{
    addPractice();
    MessageTemplatesPage *page = openPage();
    EXPECT_EQ(unnamedControls(page), QStringList());
    DialogFrame *preview = openPreview(annaId, QStringLiteral("tpl_reminder"), true);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(unnamedControls(preview), QStringList());
    preview->reject();
    settle();
    DialogFrame *editor = openEditor(storedTemplate(QStringLiteral("tpl_debt")));
    ASSERT_NE(editor, nullptr);
    // Every section is expanded, since unnamedControls skips hidden controls and would otherwise
    // miss the chips inside closed sections.
    for (auto *section : editor->findChildren<CollapsibleSection *>())
        section->setExpanded(true);
    EXPECT_EQ(unnamedControls(editor), QStringList());
}

} // namespace
} // namespace kalinor::test
