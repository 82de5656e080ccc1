/*
 * Exercises the student profile's document actions end to end: the monthly PDF report's proposed
 * file name, its build, the button's busy state, the snack with the result, and the contract and
 * message dialogs opened from the profile. The fixture builds DocumentInputs from the shared
 * controller and clock and points the documents folder at the test's temporary folder. Each test
 * can swap the ReportRunner that the report's build passes through, so it can count builds,
 * inspect the button mid-build or hold a build behind a Gate. A UrlRecorder for file URLs captures
 * folder opening instead of launching anything. The last tests call nextLessonOf, latestHomeworkOf
 * and studentMessageInputs directly on snapshots.
 */
#include "documents/tutor_profile.h"
#include "file_dialogs.h"
#include "screen_fixture.h"
#include "store/background_work.h"
#include "support/url_recorder.h"
#include "ui/documents/lesson_documents.h"
#include "ui/documents/student_monthly_report.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"
#include "ui/students/student_profile_dialog.h"

#include <QAccessible>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <optional>

namespace kalinor::test {
namespace {

// Holds a report's build until it is opened.
class Gate : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // Emitted by the test to release every buildAfter coroutine that is waiting on this gate.
    void opened();
};

// A ReportRunner body that defers the build: the returned task stays unfinished until the gate
// emits opened, so a test can act while the report is still pending.
QCoro::Task<QString> buildAfter(Gate *gate, std::function<QString()> work)
{
    // Suspends until the next opened emission. An emission before this point is not seen, so the
    // gate must fire only after the runner has been called.
    co_await qCoro(gate, &Gate::opened);
    // Runs the build on the calling thread once released and hands its string back as the task's
    // result.
    co_return work();
}

// The PDF files under `folder`, its subfolders included.
QStringList pdfsUnder(const QString &folder)
{
    QStringList found;
    // Lists only plain files matching *.pdf, at any depth, so an empty result means no PDF was
    // written anywhere under the folder.
    QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// Tests poll this until it turns non-empty to learn that a save has finished.
QString snackText(QWidget *anchor)
{
    // Returns null when no snack is shown for the anchor, which is mapped to an empty string.
    const SnackBar *snack = SnackBar::current(anchor);
    return snack ? snack->text() : QString();
}

// The student's profile over a shown window, its documents in the test's folder, and the desktop's
// folders recorded instead of opened.
class StudentDocumentsTest : public DialogScreenTest
{
protected:
    // A fixed window size keeps the profile's layout the same from run to run.
    void SetUp() override
    {
        DialogScreenTest::SetUp();
        window->resize(1280, 900);
    }

    // Dismisses a pending save dialog first, then the profile, and lets events run. Only after
    // that is the profile's task destroyed, so the coroutine is not torn down while its dialogs
    // are still open.
    void TearDown() override
    {
        if (QFileDialog *files = openFileDialog())
            files->reject();
        if (profile)
            profile->reject();
        settle();
        running.reset();
        DialogScreenTest::TearDown();
    }

    // Inputs are taken from the controller and clock. The documents folder is replaced by the
    // temporary folder and the report build goes through runner, which defaults to
    // runInBackground.
    DocumentInputs documents(ReportRunner runner = runInBackground) const
    {
        DocumentInputs inputs = documentInputs(*controller, m_clock);
        inputs.documentsFolder = m_dir.path();
        inputs.reportRunner = std::move(runner);
        return inputs;
    }

    // Opens the profile of `studentId` as stored now.
    QDialog *open(const QString &studentId, ReportRunner runner = runInBackground)
    {
        // The snapshot is taken here, so records added after this call do not show in the opened
        // profile.
        const std::shared_ptr<const TutorWorkspace> workspace = controller->workspace();
        // The dialog runs as a coroutine task kept in running. The task must outlive the dialog,
        // which is why TearDown resets it last.
        running.emplace(showStudentProfileDialog(window.get(),
                                                 {workspace->studentById(studentId),
                                                  workspace,
                                                  controller.get(),
                                                  m_clock,
                                                  {},
                                                  documents(std::move(runner))}));
        settle();
        // Found by object name. Because profile is a QPointer, it becomes null if the dialog is
        // deleted, and TearDown relies on that.
        profile = window->findChild<QDialog *>(QStringLiteral("student-profile"));
        EXPECT_TRUE(profile && profile->isVisible());
        return profile;
    }

    QPushButton *reportButton() const
    {
        return profile->findChild<QPushButton *>(QStringLiteral("profile-action-report"));
    }

    // Presses "PDF" and yields the save dialog it opened.
    QFileDialog *pressReport()
    {
        // Returns null, with a failure, when the report button is missing. Otherwise it returns
        // whatever file dialog is open after the click, which may be null when the press opened
        // nothing.
        QPushButton *button = reportButton();
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        return openFileDialog();
    }

    QString extractedText(const QString &pdf)
    {
        // Runs the external pdftotext tool with "-" as the output so the text arrives on standard
        // output. The tool must be on PATH, and the wait is limited to 30 seconds.
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    // Records the file URLs the code asks the desktop to open, so opening the report's folder can
    // be checked without starting a file manager.
    UrlRecorder folders {QStringLiteral("file")};
    // Engaged by open and reset in TearDown.
    std::optional<QCoro::Task<>> running;
    QPointer<QDialog> profile;
};

// "PDF" proposes "kalinor_" + the name with every run of other characters than Latin and Russian
// letters and digits as "_" + the clock's year and month; cancelling writes nothing.
TEST_F(StudentDocumentsTest, TheReportProposesTheMonthsFileNameAndCancellingWritesNothing)
{
    struct Case
    {
        const char *name;
        const char *file;
    };
    // Each case pairs a student name with the file name the save dialog must propose, for the
    // clock's December 2026. Ё and ё are outside the kept letters, so "Ёлкин" becomes "_лкин",
    // giving a double underscore after "kalinor_". In "O'Neil  Mary-Ann 2" the apostrophe, the
    // double space and the hyphen each collapse into a single "_".
    const Case cases[] = {
        {"Иванова Анна", "kalinor_Иванова_Анна_2026_12.pdf"},
        {"Ёлкин Пётр", "kalinor__лкин_П_тр_2026_12.pdf"},
        {"O'Neil  Mary-Ann 2", "kalinor_O_Neil_Mary_Ann_2_2026_12.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds a fresh student and opens that student's profile. The profile is closed
        // at the end of the iteration so the next lookup finds the new dialog.
        ASSERT_NE(open(controller->addStudent(studentNamed(c.name))), nullptr);
        QFileDialog *files = pressReport();
        ASSERT_NE(files, nullptr);
        // Only the file name is compared, so the folder part of the proposed path is not checked
        // here.
        EXPECT_EQ(QFileInfo(files->selectedFiles().value(0)).fileName(), utf8(c.file));
        EXPECT_EQ(files->nameFilters(), QStringList {QStringLiteral("PDF Document (*.pdf)")});
        // Rejecting stands for the user cancelling. Afterwards the test expects no dialog, no
        // snack and an enabled button.
        files->reject();
        settle();
        EXPECT_EQ(openFileDialog(), nullptr);
        EXPECT_EQ(snackText(profile), QString());
        EXPECT_TRUE(reportButton()->isEnabled());
        profile->reject();
        settle();
    }
    // After all three cancels, no PDF exists under the temporary folder and no reports subfolder
    // was created there.
    EXPECT_EQ(pdfsUnder(m_dir.path()), QStringList());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("reports"))));
}

// A chosen file gets the student's report of the current month, built through the runner while
// the button shows the wait; the snack tells where it went and opens its folder.
TEST_F(StudentDocumentsTest, AChosenFileGetsTheMonthsReportAndItsFolderOpens)
{
    // The clock's month is December 2026, so of the two lessons below only "Дроби" may appear in
    // the report, and "Проценты" from November must not.
    StudentDraft draft = studentNamed("Орлова Вера");
    draft.subject = utf8("Математика");
    const QString vera = controller->addStudent(draft);
    controller->addLesson(vera, QDateTime(QDate(2026, 12, 10), QTime(15, 0)), 60, utf8("Дроби"),
                          1800);
    controller->addLesson(vera, QDateTime(QDate(2026, 11, 10), QTime(15, 0)), 60, utf8("Проценты"),
                          1800);
    bool busySeen = false;
    int builds = 0;
    // The custom runner captures the button's state at the moment the build is handed over. It
    // then delegates to runInBackground, so the report is still really built and written.
    ASSERT_NE(open(vera,
                   [&](std::function<QString()> work) {
                       ++builds;
                       QPushButton *button = reportButton();
                       // While busy, the button must be disabled and show "PDF…" but keep "PDF" as
                       // its accessible name, so assistive tools keep reading the same label.
                       busySeen = !button->isEnabled() && button->text() == QStringLiteral("PDF…")
                           && QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name)
                               == QStringLiteral("PDF");
                       return runInBackground(std::move(work));
                   }),
              nullptr);
    QFileDialog *files = pressReport();
    ASSERT_NE(files, nullptr);
    const QString target = m_dir.filePath(QStringLiteral("отчет.pdf"));
    // Accepting the dialog with target is what starts the build.
    ASSERT_TRUE(chooseFile(files, target));

    // The save completes asynchronously, and the snack appearing marks its end, within 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackText(profile).isEmpty(); }, 30000));
    EXPECT_EQ(snackText(profile), utf8("PDF сохранен: ") + target);
    // The report was built exactly once, and only through the custom runner.
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(busySeen);
    EXPECT_TRUE(reportButton()->isEnabled());
    EXPECT_EQ(reportButton()->text(), QStringLiteral("PDF"));
    // The written file's text must hold the title, the name with the subject, the month and this
    // month's lesson topic. The full text is printed when an entry is missing.
    const QString text = extractedText(target);
    for (const char *expected :
         {"Отчет по ученику", "Орлова Вера · Математика", "декабрь 2026", "Дроби"})
        EXPECT_TRUE(text.contains(utf8(expected))) << expected << "\n" << qPrintable(text);
    EXPECT_FALSE(text.contains(utf8("Проценты"))) << "a lesson of another month";

    // The open-folder action is taken as the first push button inside the current snack.
    auto *openFolder = SnackBar::current(profile)->findChild<QPushButton *>();
    ASSERT_NE(openFolder, nullptr);
    EXPECT_EQ(openFolder->text(), utf8("Открыть папку"));
    QTest::mouseClick(openFolder, Qt::LeftButton);
    settle();
    // Exactly one URL was requested, and it names the folder holding target. Canonical paths are
    // compared so a temporary folder reached through a symlink still matches.
    ASSERT_EQ(folders.urls.size(), 1);
    EXPECT_EQ(QFileInfo(folders.urls.front().toLocalFile()).canonicalFilePath(),
              QFileInfo(m_dir.path()).canonicalFilePath());
}

// While a report is on its way, neither the button nor another call starts a second one; once it
// is written, the next press asks again.
TEST_F(StudentDocumentsTest, ASecondPressWhileTheReportIsBuiltStartsNothing)
{
    const QString anna = controller->addStudent(studentNamed("Иванова Анна"));
    // The gate holds the first build unfinished so that the second press and the direct call both
    // happen mid-build.
    Gate gate;
    int builds = 0;
    ASSERT_NE(open(anna,
                   [&](std::function<QString()> work) {
                       ++builds;
                       return buildAfter(&gate, std::move(work));
                   }),
              nullptr);
    QFileDialog *files = pressReport();
    ASSERT_NE(files, nullptr);
    const QString target = m_dir.filePath(QStringLiteral("anna.pdf"));
    ASSERT_TRUE(chooseFile(files, target));
    settle();
    // The runner has been called once, but its task is still waiting on the gate.
    ASSERT_EQ(builds, 1);

    // While the build is pending, a press opens no save dialog.
    EXPECT_EQ(pressReport(), nullptr);
    const std::shared_ptr<const TutorWorkspace> workspace = controller->workspace();
    // Calling the save directly, without the button, must also finish at once and open no dialog.
    // This shows that the refusal does not depend only on the button being disabled.
    QCoro::Task<> again =
        saveStudentMonthlyReport(profile, documents(), workspace->studentById(anna), workspace);
    settle();
    EXPECT_TRUE(again.isReady());
    EXPECT_EQ(openFileDialog(), nullptr);

    // Releasing the gate lets the held build run. builds staying at 1 shows that neither the press
    // nor the direct call queued another build.
    Q_EMIT gate.opened();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackText(profile).isEmpty(); }, 30000));
    EXPECT_EQ(snackText(profile), utf8("PDF сохранен: ") + target);
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(QFileInfo::exists(target));

    // Once the file is written, a new press opens the save dialog again. The dialog is cancelled
    // so nothing more is written.
    files = pressReport();
    ASSERT_NE(files, nullptr);
    files->reject();
    settle();
}

// A report that cannot be written says why as a snack, and the button works again.
TEST_F(StudentDocumentsTest, AReportThatCannotBeWrittenSaysWhy)
{
    ASSERT_NE(open(controller->addStudent(studentNamed("Иванова Анна"))), nullptr);
    // A file cannot be written inside another file.
    const QString blocker = m_dir.filePath(QStringLiteral("file"));
    // Creates the empty blocker file. The temporary QFile closes it at the end of the statement.
    ASSERT_TRUE(QFile(blocker).open(QIODevice::WriteOnly));
    QFileDialog *files = pressReport();
    ASSERT_NE(files, nullptr);
    // The chosen path lies below a regular file, so the folder it needs cannot exist and writing
    // must fail.
    ASSERT_TRUE(chooseFile(files, blocker + QStringLiteral("/report.pdf")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackText(profile).isEmpty(); }, 30000));
    // Any message other than the success text is accepted, and it is printed if the check fails.
    EXPECT_FALSE(snackText(profile).startsWith(utf8("PDF сохранен")))
        << qPrintable(snackText(profile));
    EXPECT_TRUE(reportButton()->isEnabled());
    EXPECT_EQ(reportButton()->text(), QStringLiteral("PDF"));
    // A failed write leaves no PDF anywhere under the folder.
    EXPECT_EQ(pdfsUnder(m_dir.path()), QStringList());
}

// "Договор" opens the export dialog for the student without a lesson, "Сообщение" the message
// preview with the student's next lesson; both over the profile, which stays open after them.
TEST_F(StudentDocumentsTest, TheProfilesDocumentsAndMessageOpenOverIt)
{
    const QString anna = controller->addStudent(studentNamed("Иванова Анна"));
    // Lessons yesterday, in three days and tomorrow, added out of order. The message preview must
    // choose tomorrow's lesson as the next one.
    const QDateTime now = m_clock->now();
    controller->addLesson(anna, now.addDays(-1), 60, utf8("Вчера"), 1800);
    controller->addLesson(anna, now.addDays(3), 60, utf8("Потом"), 1800);
    controller->addLesson(anna, now.addDays(1), 60, utf8("Завтра"), 1800);
    ASSERT_NE(open(anna), nullptr);
    // Clicks the named profile button and returns the first visible dialog with that object name
    // among the profile's children. A hidden dialog left from an earlier press is skipped, and a
    // missing button adds a failure and yields null.
    const auto pressAndFind = [&](const char *button, const char *dialog) -> QDialog * {
        auto *pressed = profile->findChild<QPushButton *>(QLatin1StringView(button));
        if (!pressed) {
            ADD_FAILURE() << "no button " << button;
            return nullptr;
        }
        QTest::mouseClick(pressed, Qt::LeftButton);
        settle();
        for (QDialog *candidate : profile->findChildren<QDialog *>(QLatin1StringView(dialog))) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    };

    QDialog *documents = pressAndFind("profile-action-documents", "document-export-dialog");
    ASSERT_NE(documents, nullptr);
    // Opened from the profile, the export dialog has no lesson field.
    EXPECT_EQ(documents->findChild<QWidget *>(QStringLiteral("document-export-lesson")), nullptr);
    documents->reject();
    settle();
    EXPECT_TRUE(profile->isVisible());

    QDialog *message = pressAndFind("profile-action-message", "message-preview-dialog");
    ASSERT_NE(message, nullptr);
    auto *contact = message->findChild<QLabel *>(QStringLiteral("message-preview-contact"));
    ASSERT_NE(contact, nullptr);
    // The contact label begins with the student's full name.
    EXPECT_TRUE(contact->text().startsWith(utf8("Иванова Анна"))) << qPrintable(contact->text());
    auto *lesson = message->findChild<SelectField *>(QStringLiteral("message-preview-lesson"));
    ASSERT_NE(lesson, nullptr);
    // The chosen lesson's text starts with tomorrow's date in dd.MM.yyyy and contains its topic.
    EXPECT_TRUE(lesson->currentText().startsWith(now.addDays(1).toString(u"dd.MM.yyyy")))
        << qPrintable(lesson->currentText());
    EXPECT_TRUE(lesson->currentText().contains(utf8("Завтра")))
        << qPrintable(lesson->currentText());
    message->reject();
    settle();
    EXPECT_TRUE(profile->isVisible());
}

// The next lesson is the earliest that starts after now; the homework the one due last.
TEST(MessageChoices, TheNextLessonAndTheLatestHomework)
{
    // A fixed now makes the offsets exact: lessons are placed minutes from it, and homework days
    // from its date.
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
    struct LessonAt
    {
        const char *id;
        const char *student;
        int minutesFromNow;
    };
    struct HomeworkDue
    {
        const char *id;
        const char *student;
        int daysFromToday;
    };
    struct Case
    {
        const char *name;
        QList<LessonAt> lessons;
        QList<HomeworkDue> homework;
        const char *nextLesson; // "" for none
        const char *latestHomework; // "" for none
    };
    // The cases pin the rules. A lesson starting exactly at now is not ahead, while overdue
    // homework still counts as latest. Records of boris never win for anna, and on equal starts or
    // due dates the record stored first in the snapshot is chosen.
    const Case cases[] = {
        {"nothing", {}, {}, "", ""},
        {"only past lessons and one at this very moment",
         {{"past", "anna", -60}, {"now", "anna", 0}},
         {{"old", "anna", -30}},
         "",
         "old"},
        {"the earliest ahead, whatever the order",
         {{"later", "anna", 24 * 60},
          {"past", "anna", -5},
          {"soon", "anna", 1},
          {"next", "anna", 90}},
         {{"early", "anna", 1}, {"last", "anna", 9}, {"middle", "anna", 5}},
         "soon",
         "last"},
        {"another student's are left out",
         {{"boris", "boris", 10}, {"anna", "anna", 20}},
         {{"boris", "boris", 30}, {"anna", "anna", -3}},
         "anna",
         "anna"},
        {"only another student's", {{"boris", "boris", 10}}, {{"boris", "boris", 30}}, "", ""},
        {"equal starts and dates: the first of the snapshot",
         {{"first", "anna", 30}, {"second", "anna", 30}},
         {{"first", "anna", 2}, {"second", "anna", 2}},
         "first",
         "first"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TutorWorkspace::Data data;
        // Both students exist in every case, so it is filtering by student, not a missing student,
        // that leaves boris's records out.
        for (const char *student : {"anna", "boris"}) {
            Student record;
            record.id = QLatin1StringView(student);
            data.students.append(record);
        }
        for (const LessonAt &at : c.lessons) {
            Lesson lesson;
            lesson.id = QLatin1StringView(at.id);
            lesson.studentId = QLatin1StringView(at.student);
            lesson.startsAt = now.addSecs(at.minutesFromNow * 60);
            data.lessons.append(lesson);
        }
        for (const HomeworkDue &due : c.homework) {
            Homework homework;
            homework.id = QLatin1StringView(due.id);
            homework.studentId = QLatin1StringView(due.student);
            homework.dueDate = now.date().addDays(due.daysFromToday);
            data.homeworks.append(homework);
        }
        // The snapshot is built straight from Data, without a controller or database.
        const TutorWorkspace workspace(std::move(data));
        // nextLessonOf is given now explicitly. latestHomeworkOf takes no time, which is why the
        // case "old" due 30 days ago is still latest.
        const std::optional<Lesson> next = nextLessonOf(workspace, QStringLiteral("anna"), now);
        EXPECT_EQ(next ? next->id : QString(), QString::fromLatin1(c.nextLesson));
        const std::optional<Homework> latest = latestHomeworkOf(workspace, QStringLiteral("anna"));
        EXPECT_EQ(latest ? latest->id : QString(), QString::fromLatin1(c.latestHomework));
    }
}

// A message from the profile is about the student's next lesson and latest homework, with the
// tutor's details as stored at that moment.
TEST_F(StudentDocumentsTest, AStudentsMessageTakesTheNextLessonTheLatestHomeworkAndTheTutorNow)
{
    // The hour-away lesson falls between yesterday's and the one in three days, so it is the next
    // one. The homework due in seven days is due last, so it is the latest even though it was
    // added second.
    const QString anna = controller->addStudent(studentNamed("Иванова Анна"));
    const QDateTime now = m_clock->now();
    controller->addLesson(anna, now.addDays(-1), 60, utf8("Вчера"), 1800);
    controller->addLesson(anna, now.addDays(3), 60, utf8("Потом"), 1800);
    controller->addLesson(anna, now.addSecs(3600), 60, utf8("Сегодня"), 1800);
    controller->addHomework(anna, utf8("Раньше"), now.date().addDays(2));
    controller->addHomework(anna, utf8("Позже"), now.date().addDays(7));
    // Inputs are built before the tutor's name is saved. The message must still carry the new
    // name, so the tutor's details are read when studentMessageInputs is called, not when the
    // inputs were made.
    const DocumentInputs inputs = documents();
    controller->saveAppSetting(QStringLiteral("tutor_full_name"), utf8("Смирнова Ольга"));

    const std::shared_ptr<const TutorWorkspace> workspace = controller->workspace();
    const MessagePreviewInputs message =
        studentMessageInputs(inputs, workspace->studentById(anna), workspace);
    EXPECT_EQ(message.student.id, anna);
    ASSERT_TRUE(message.lesson.has_value());
    EXPECT_EQ(message.lesson->topic, utf8("Сегодня"));
    ASSERT_TRUE(message.homework.has_value());
    EXPECT_EQ(message.homework->text, utf8("Позже"));
    EXPECT_EQ(message.profile.tutorFullName, utf8("Смирнова Ольга"));
    // The message shares the very snapshot and clock objects, compared as shared pointers.
    EXPECT_EQ(message.workspace, workspace);
    EXPECT_EQ(message.clock, m_clock);
    // Opened from a profile, the student is fixed and no template is preselected.
    EXPECT_FALSE(message.allowStudentSelection);
    EXPECT_FALSE(message.initialTemplate.has_value());
}

} // namespace
} // namespace kalinor::test

#include "student_documents_test.moc"
