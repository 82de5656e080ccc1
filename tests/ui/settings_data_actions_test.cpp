/*
 * Tests the settings screen's data actions through the dialogs they open: writing a backup,
 * restoring the latest or a chosen backup, exporting CSV and a finance PDF, opening the exports
 * folder and wiping local data. The clock is fixed and the backups folder emptied before every
 * test. A test then starts one action, answers its file dialog, list or confirmation, and waits
 * until running() is empty. Then it checks the snack bar text, the files on disk, stored settings
 * and a dump of all tables. SettingsDataActions runs only one operation at a time, and teardown
 * closes whatever a test left open.
 */
#include "exchange/export_folders.h"
#include "exchange/tutor_backup_service.h"
#include "file_dialogs.h"
#include "settings_fixture.h"
#include "store/blocking_wait.h"
#include "store/stored_time.h"
#include "store/workspace_controller.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/snack_bar.h"
#include "ui/settings/backup_list_dialog.h"
#include "ui/settings/settings_data_actions.h"
#include "ui/students/students_page.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace kalinor::test {
namespace {

// Fixed instant behind every generated name and date checked below, e.g. 2026-05-20 12:30:15
// yields kalinor-backup-20260520123015.json and kalinor_finance_2026_05.pdf.
const QDateTime now(QDate(2026, 5, 20), QTime(12, 30, 15));

// Fixture that owns one SettingsDataActions per test and adds helpers for waiting, reading the
// snack bar and handling backup files.
class SettingsDataActionsTest : public SettingsScreenTest
{
protected:
    // The clock is set and the shared backups folder removed before the base setup runs. The
    // actions object is built last, from the fixture's inputs and window.
    void SetUp() override
    {
        m_clock->set(now);
        // The documents folder belongs to the whole run: each test starts without backups.
        QDir(backupsFolder()).removeRecursively();
        SettingsScreenTest::SetUp();
        // The window is handed over so that dialogs and messages appear there; snack() and
        // dialog() look them up under the same window.
        actions = std::make_unique<SettingsDataActions>(inputs(), window.get());
    }

    void TearDown() override
    {
        // Dialogs and a file picker left open by a failed test are closed and events settled
        // before the actions object and the base fixture are torn down.
        closeOpenDialogs();
        if (QFileDialog *files = openFileDialog())
            files->reject();
        settle();
        // Destroyed before the base teardown, while the window and controller it was built from
        // are still in place.
        actions.reset();
        SettingsScreenTest::TearDown();
    }

    // Returns an empty string when no snack bar is up, so tests compare against QString() to
    // assert that no message appeared.
    QString snack() const
    {
        const SnackBar *shown = SnackBar::current(window.get());
        return shown ? shown->text() : QString();
    }

    // Waits until the operation under way has ended and its message (if any) is up.
    void waitUntilDone()
    {
        // running() names the operation under way ("backup" in the first test) and is empty when
        // idle. A failed ASSERT here only leaves this helper, and the calling test goes on to its
        // own checks.
        ASSERT_TRUE(QTest::qWaitFor([&] { return actions->running().isEmpty(); }, 30000));
        settle();
    }

    // Presses the action of the message on screen.
    void pressSnackAction(const QString &expectedText)
    {
        // Fails unless exactly one snack bar with exactly one button is showing; the button's
        // label is checked before it is clicked.
        const SnackBar *shown = SnackBar::current(window.get());
        ASSERT_NE(shown, nullptr);
        const QList<QPushButton *> buttons = shown->findChildren<QPushButton *>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.front()->text(), expectedText);
        QTest::mouseClick(buttons.front(), Qt::LeftButton);
    }

    // Each entry joins id and full name and the list is sorted, so comparisons ignore order but
    // catch a restore that changes ids.
    QStringList studentNames() const
    {
        QStringList names;
        for (const Student &student : controller->workspace()->students())
            names.append(student.id + QLatin1Char(' ') + student.fullName());
        names.sort();
        return names;
    }

    void addStudents(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            controller->addStudent(studentNamed(name));
    }

    QString backupsFolder() const { return documentsFolder() + QStringLiteral("/backups"); }

    // QDir::Files keeps only plain files directly in the folder, so a directory named like a
    // backup is not counted.
    QStringList backupFiles() const
    {
        return QDir(backupsFolder()).entryList({QStringLiteral("*.json")}, QDir::Files);
    }

    // A backup in "backups" written now, dated `modified`.
    // The clock moves on a second before and after, so that generated names differ.
    QString writeBackup(const QDateTime &modified)
    {
        // The backup is written through the exchange service itself, so no file dialog opens.
        // Stepping the clock a second before and after keeps names apart: from 12:30:15 the first
        // call names its file at 12:30:16 and the next at 12:30:18.
        m_clock->set(m_clock->now().addSecs(1));
        const QString path = waitForTask(exchange->exportBackup());
        m_clock->set(m_clock->now().addSecs(1));
        QFile file(path);
        // The file is opened so that its modification time can be set; that time, not the name,
        // decides which backup counts as newest.
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        return path;
    }

    // Returns only a visible match, because a dialog already closed may still exist among the
    // window's children; null when none is shown.
    template<typename T = DialogFrame> T *dialog(const char *name) const
    {
        for (T *found : window->findChildren<T *>(QLatin1StringView(name))) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }

    std::unique_ptr<SettingsDataActions> actions;
};

TEST_F(SettingsDataActionsTest, BackupIsWrittenWhereChosenAndRemembered)
{
    addStudents({"Анна", "Пётр"});
    // The spy records every change of running(), to prove it goes to "backup" and back to empty
    // exactly once.
    QSignalSpy running(actions.get(), &SettingsDataActions::runningChanged);
    actions->exportBackup();
    settle();
    QFileDialog *files = openFileDialog();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(actions->running(), QStringLiteral("backup"));
    // The proposed name comes from the fixed clock, and the proposed folder is the one a restore
    // of the latest backup reads.
    EXPECT_EQ(QFileInfo(files->selectedFiles().value(0)).fileName(),
              QStringLiteral("kalinor-backup-20260520123015.json"));
    // Proposed where a restore of the latest backup looks.
    EXPECT_EQ(QDir(files->directory()).canonicalPath(),
              QDir(exchange->backups().backupsFolder()).canonicalPath());
    EXPECT_EQ(files->nameFilters(), QStringList {QStringLiteral("JSON backup (*.json)")});
    const QString target = m_dir.filePath(QStringLiteral("my backup.json"));
    ASSERT_TRUE(chooseFile(files, target));
    waitUntilDone();

    EXPECT_EQ(snack(), utf8("Резервная копия сохранена: ") + target);
    EXPECT_TRUE(QFileInfo(target).isFile());
    // Choosing a target elsewhere writes only that file; nothing is added to the backups folder.
    EXPECT_TRUE(backupFiles().isEmpty()) << "only the chosen file is written";
    // The remembered creation time is the fixed instant, since no other step moved the clock in
    // this test.
    EXPECT_EQ(controller->getAppSetting(backupLastCreatedAtSettingKey), instantText(now));
    pressSnackAction(utf8("Копировать путь"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), target);
    // Two emissions: the operation's name on start, then an empty string when it ends.
    ASSERT_EQ(running.size(), 2);
    EXPECT_EQ(running[0].value(0).toString(), QStringLiteral("backup"));
    EXPECT_EQ(running[1].value(0).toString(), QString());
}

TEST_F(SettingsDataActionsTest, CancelledBackupChangesNothing)
{
    // An earlier remembered time, which a rejected dialog must leave unchanged.
    controller->saveAppSetting(backupLastCreatedAtSettingKey,
                               QStringLiteral("2026-01-02T03:04:05.000Z"));
    const QString before = dumpAllTables();
    actions->exportBackup();
    settle();
    QFileDialog *files = openFileDialog();
    ASSERT_NE(files, nullptr);
    files->reject();
    waitUntilDone();

    EXPECT_EQ(snack(), QString());
    EXPECT_EQ(dumpAllTables(), before);
    EXPECT_EQ(controller->getAppSetting(backupLastCreatedAtSettingKey),
              QStringLiteral("2026-01-02T03:04:05.000Z"));
    // No JSON file appears in the temporary folder either.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.json")}).isEmpty());
}

// While one operation runs (here the backup's save dialog is open), every other call is ignored:
// no second dialog, no second file.
TEST_F(SettingsDataActionsTest, CallsWhileOneRunsAreIgnored)
{
    addStudents({"Анна"});
    const QString before = dumpAllTables();
    actions->exportBackup();
    settle();
    ASSERT_NE(openFileDialog(), nullptr);
    // Every public action is tried, including a second backup, while the first backup's save
    // dialog is still open.
    const std::function<void()> calls[] = {
        [&] { actions->exportBackup(); },  [&] { actions->restoreLatestBackup(); },
        [&] { actions->chooseBackup(); },  [&] { actions->exportFinancePdf(); },
        [&] { actions->exportCsv(); },     [&] { actions->openExportsFolder(); },
        [&] { actions->deleteAllData(); },
    };
    for (const auto &call : calls)
        call();
    settle();
    int fileDialogs = 0;
    // Counts visible file dialogs across the whole application, not just under the window.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (qobject_cast<QFileDialog *>(widget) && widget->isVisible())
            ++fileDialogs;
    }
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_EQ(dialog("wipe-confirmation"), nullptr);
    EXPECT_EQ(dialog("backup-list-dialog"), nullptr);
    EXPECT_TRUE(openedFolders.isEmpty());
    // The first operation still holds the slot after all the ignored calls.
    EXPECT_EQ(actions->running(), QStringLiteral("backup"));

    ASSERT_TRUE(chooseFile(openFileDialog(), m_dir.filePath(QStringLiteral("one.json"))));
    waitUntilDone();
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.json")}),
              QStringList {QStringLiteral("one.json")});
    EXPECT_TRUE(backupFiles().isEmpty());
    EXPECT_EQ(openFileDialog(), nullptr);
    // The wipe request was ignored too: the one student is still there.
    EXPECT_EQ(studentNames().size(), 1);
}

TEST_F(SettingsDataActionsTest, RestoreLatestBringsBackTheBackupAndKeepsASafetyCopy)
{
    addStudents({"Анна", "Пётр"});
    // Backup dated a minute ago, holding Анна and Пётр; Ольга is added only afterwards.
    writeBackup(now.addSecs(-60));
    const QStringList atBackup = studentNames();
    addStudents({"Ольга"});
    const QStringList beforeRestore = studentNames();
    // The students page is open meanwhile and shows the restored roster at once.
    auto *students = new StudentsPage(
        *controller, m_clock, [] {}, window.get());
    students->resize(window->size());
    students->show();
    settle();
    const auto shownOnThePage = [students] {
        // What a screen reader hears of the page's visible widgets (the rows name their student).
        QStringList texts;
        for (QWidget *widget : students->findChildren<QWidget *>()) {
            if (!widget->isVisible())
                continue;
            if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget))
                texts.append(face->text(QAccessible::Name));
        }
        return texts.join(QLatin1Char('|'));
    };
    // Precondition: the page lists Ольга before the restore.
    ASSERT_TRUE(shownOnThePage().contains(utf8("Ольга"))) << shownOnThePage().toStdString();

    actions->restoreLatestBackup();
    waitUntilDone();

    EXPECT_EQ(snack(), utf8("Данные восстановлены из JSON-бэкапа"));
    EXPECT_EQ(studentNames(), atBackup);
    settle();
    // The open page drops Ольга without being rebuilt, showing it follows the restored data.
    EXPECT_FALSE(shownOnThePage().contains(utf8("Ольга")));
    EXPECT_TRUE(shownOnThePage().contains(utf8("Пётр")));
    EXPECT_EQ(shownPreviews.size(), 1);
    // Two files: the restored backup and the safety copy written before the restore.
    ASSERT_EQ(backupFiles().size(), 2) << "the safety copy is written beside the backup";
    const std::optional<QString> safety =
        controller->getAppSetting(QStringLiteral("backup_safety_path"));
    ASSERT_TRUE(safety.has_value());
    // The safety copy holds the data as they were before the restore.
    waitForTask(exchange->restoreSelectedBackup(*safety, inputs().confirmRestore));
    EXPECT_EQ(studentNames(), beforeRestore);
}

// A restore that does not happen says why and changes nothing.
TEST_F(SettingsDataActionsTest, RestoreRefusalsAreShown)
{
    // Each case sets up the folder, names the action to call through a member pointer, and gives
    // the message it must end with.
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        void (SettingsDataActions::*action)();
        const char *message;
    };
    const Case cases[] = {
        {"declined",
         [this] {
             writeBackup(now.addSecs(-60));
             // The fixture's confirmation answer is set to no, so the restore is declined after a
             // valid backup is found.
             confirmAnswer = false;
         },
         &SettingsDataActions::restoreLatestBackup, "Восстановление отменено"},
        {"no backup at all", [] {}, &SettingsDataActions::restoreLatestBackup,
         "JSON-бэкапы не найдены"},
        {"a latest file that is no backup",
         [this] {
             QDir().mkpath(backupsFolder());
             QFile file(backupsFolder() + QStringLiteral("/broken.json"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // Valid JSON, but an array rather than a backup object, so it must be reported as the
             // wrong format.
             file.write("[1, 2]");
         },
         &SettingsDataActions::restoreLatestBackup, "Некорректный формат бэкапа"},
        {"nothing to choose from", [] {}, &SettingsDataActions::chooseBackup,
         "Резервные копии не найдены в папке backups"},
    };
    addStudents({"Анна"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Folder cleared and the answer reset to yes before each arrange, so no case sees
        // another's leftovers.
        QDir(backupsFolder()).removeRecursively();
        confirmAnswer = true;
        c.arrange();
        const QStringList filesBefore = backupFiles();
        const QString before = dumpAllTables();
        (actions.get()->*c.action)();
        waitUntilDone();
        EXPECT_EQ(snack(), utf8(c.message));
        EXPECT_EQ(dumpAllTables(), before);
        // A refused restore writes no safety copy.
        EXPECT_EQ(backupFiles(), filesBefore) << "no safety copy";
        EXPECT_EQ(dialog("backup-list-dialog"), nullptr);
    }
}

// The list shows the newest file first; the keyboard moves down to the older one and Enter
// restores it.
TEST_F(SettingsDataActionsTest, ChosenBackupIsRestored)
{
    addStudents({"Анна"});
    // Two backups, two days and one day old; the list sorts by modification time, so the older
    // one, holding only Анна, comes second.
    const QString older = writeBackup(now.addDays(-2));
    const QStringList atOlder = studentNames();
    addStudents({"Пётр"});
    writeBackup(now.addDays(-1));
    addStudents({"Ольга"});

    actions->chooseBackup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog("backup-list-dialog") != nullptr; }, 30000));
    settle();
    DialogFrame *list = dialog("backup-list-dialog");
    EXPECT_EQ(list->windowTitle(), utf8("Выберите бэкап для восстановления"));
    auto *first = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    ASSERT_NE(first, nullptr) << "the list starts on its first row";
    // Focus starts on the newest row, not the older file.
    EXPECT_NE(first->objectName(), QStringLiteral("backup-row-") + QFileInfo(older).fileName());
    QTest::keyClick(first, Qt::Key_Down);
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("backup-row-") + QFileInfo(older).fileName());
    // Up returns focus to the first row, so both arrow directions are checked before Down and
    // Return pick the older backup.
    QTest::keyClick(focused, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    waitUntilDone();

    EXPECT_EQ(dialog("backup-list-dialog"), nullptr);
    EXPECT_EQ(snack(), utf8("Данные восстановлены из JSON-бэкапа"));
    // Only Анна is back, as in the older backup.
    EXPECT_EQ(studentNames(), atOlder);
}

// Each row names its file and tells when it was changed and how big it is; "Отмена" restores
// nothing.
TEST_F(SettingsDataActionsTest, BackupListTexts)
{
    struct Case
    {
        const char *file;
        qint64 bytes;
        QDateTime modified;
        const char *details;
    };
    // Worked sizes at one decimal of kilobytes: 1536/1024 = 1.5; 100/1024 ≈ 0.098 shows as 0.1;
    // (1048576+52)/1024 ≈ 1024.05 shows as 1024.1. Seconds are dropped, so 14:30:59 shows as
    // 14:30, and the upper-case OLD.JSON is still listed.
    const Case cases[] = {
        {"kalinor-backup-a.json", 1536, QDateTime(QDate(2026, 3, 5), QTime(14, 30, 59)),
         "Изменен: 05.03.2026 14:30 · 1.5 KB"},
        {"OLD.JSON", 100, QDateTime(QDate(2025, 12, 31), QTime(9, 5)),
         "Изменен: 31.12.2025 09:05 · 0.1 KB"},
        {"big.json", 1024 * 1024 + 52, QDateTime(QDate(2024, 1, 2), QTime(23, 59)),
         "Изменен: 02.01.2024 23:59 · 1024.1 KB"},
    };
    QDir().mkpath(backupsFolder());
    // A directory whose name ends in .json, which must not become a row.
    QDir().mkpath(backupsFolder() + QStringLiteral("/folder.json"));
    for (const Case &c : cases) {
        QFile file(backupsFolder() + QLatin1Char('/') + QLatin1StringView(c.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(c.bytes, ' '));
        file.flush(); // written before it is dated
        ASSERT_TRUE(file.setFileTime(c.modified, QFileDevice::FileModificationTime));
    }
    const QString before = dumpAllTables();
    actions->chooseBackup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog("backup-list-dialog") != nullptr; }, 30000));
    settle();
    DialogFrame *list = dialog("backup-list-dialog");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        auto *row = list->findChild<QAbstractButton *>(QStringLiteral("backup-row-")
                                                       + QLatin1StringView(c.file));
        ASSERT_NE(row, nullptr);
        QStringList texts;
        for (const QLabel *label : row->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                texts.append(label->text());
        }
        // Non-empty labels in widget order: file name first, then the details line, which also
        // serve as the row's accessible name and description.
        EXPECT_EQ(texts, (QStringList {QLatin1StringView(c.file), utf8(c.details)}));
        EXPECT_EQ(row->accessibleName(), QLatin1StringView(c.file));
        EXPECT_EQ(row->accessibleDescription(), utf8(c.details));
    }
    EXPECT_EQ(
        list->findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^backup-row-")))
            .size(),
        3)
        << "the folder inside is no backup";
    auto *cancel = list->findChild<QPushButton *>(QStringLiteral("backup-list-cancel"));
    ASSERT_NE(cancel, nullptr);
    // Cancel ends the operation with no message, no preview and no change to the tables.
    QTest::mouseClick(cancel, Qt::LeftButton);
    waitUntilDone();
    EXPECT_EQ(snack(), QString());
    EXPECT_TRUE(shownPreviews.isEmpty());
    EXPECT_EQ(dumpAllTables(), before);
}

// Hundreds of safety copies: the list keeps to its size and builds only the rows in view.
TEST_F(SettingsDataActionsTest, LongBackupListStaysSmall)
{
    QDir().mkpath(backupsFolder());
    // 300 files, each dated a minute older than the one before, so file 000 is newest and the list
    // order matches the numbers.
    for (int i = 0; i < 300; ++i) {
        QFile file(backupsFolder()
                   + QStringLiteral("/kalinor-backup-%1.json").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
        file.flush(); // written before it is dated
        ASSERT_TRUE(file.setFileTime(now.addSecs(-i * 60), QFileDevice::FileModificationTime));
    }
    actions->chooseBackup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog("backup-list-dialog") != nullptr; }, 30000));
    settle();
    DialogFrame *list = dialog("backup-list-dialog");
    auto *scroll = list->findChild<QScrollArea *>(QStringLiteral("backup-list"));
    ASSERT_NE(scroll, nullptr);
    // The scroll area stays within fixed bounds however many files there are.
    EXPECT_LE(scroll->height(), 350);
    EXPECT_LE(scroll->width(), 400);
    const qsizetype built =
        list->findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^backup-row-")))
            .size();
    EXPECT_GT(built, 0);
    // Of 300 files, fewer than 20 rows exist as widgets at first.
    EXPECT_LT(built, 20);
    // The keyboard walks down past the rows first built; the list follows.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("backup-row-kalinor-backup-030.json"));
    // The focused row's rectangle, mapped into viewport coordinates, must lie wholly inside the
    // visible area.
    const QRect inView(focused->mapTo(scroll->viewport(), QPoint(0, 0)), focused->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inView)) << "scrolled into view";
}

TEST_F(SettingsDataActionsTest, CsvExportWritesEveryTableIntoTheChosenFolder)
{
    addStudents({"Анна", "Пётр"});
    actions->exportCsv();
    settle();
    QFileDialog *files = openFileDialog();
    ASSERT_NE(files, nullptr);
    const QString folder = m_dir.filePath(QStringLiteral("csv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The chosen path is a folder, created beforehand; the CSV files are written straight into it.
    ASSERT_TRUE(chooseFile(files, folder));
    waitUntilDone();

    EXPECT_EQ(snack(), utf8("CSV сохранены в папку: ") + folder);
    const QStringList written = QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files);
    // Eight CSV files are expected; the names are printed on failure.
    EXPECT_EQ(written.size(), 8) << qPrintable(written.join(QLatin1Char(' ')));
    pressSnackAction(utf8("Копировать пути"));
    // The copied paths are separated by newlines and sorted before they are compared with the
    // files actually written.
    QStringList copied = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    copied.sort();
    QStringList expected;
    for (const QString &name : written)
        expected.append(QDir(folder).filePath(name));
    expected.sort();
    EXPECT_EQ(copied, expected);
}

TEST_F(SettingsDataActionsTest, FinancePdfOfTheMonthIsWritten)
{
    addStudents({"Анна"});
    actions->exportFinancePdf();
    settle();
    QFileDialog *files = openFileDialog();
    ASSERT_NE(files, nullptr);
    // The proposed name carries the year and month of the fixed clock.
    EXPECT_EQ(QFileInfo(files->selectedFiles().value(0)).fileName(),
              QStringLiteral("kalinor_finance_2026_05.pdf"));
    EXPECT_EQ(files->nameFilters(), QStringList {QStringLiteral("PDF Document (*.pdf)")});
    const QString target = m_dir.filePath(QStringLiteral("month.pdf"));
    ASSERT_TRUE(chooseFile(files, target));
    waitUntilDone();

    EXPECT_EQ(snack(), utf8("PDF сохранен: ") + target);
    QProcess pdftotext;
    // pdftotext writes the extracted text to standard output when given "-"; the test needs that
    // tool installed.
    pdftotext.start(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_EQ(pdftotext.exitCode(), 0);
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // The report covers the whole month of the fixed clock, from the 1st to the 31st of May.
    EXPECT_TRUE(text.contains(utf8("01.05.2026 — 31.05.2026"))) << qPrintable(text);
    pressSnackAction(utf8("Копировать путь"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), target);
}

TEST_F(SettingsDataActionsTest, ExportsFolderIsOpened)
{
    actions->openExportsFolder();
    waitUntilDone();
    const QString folder = documentsFolder() + QStringLiteral("/exports");
    // The request is recorded in the fixture's openedFolders, and the folder exists by then.
    EXPECT_EQ(openedFolders, QStringList {folder});
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(snack(), utf8("Папка экспорта открыта: ") + folder);
}

TEST_F(SettingsDataActionsTest, WipeAsksFirst)
{
    addStudents({"Анна", "Пётр"});
    const QString before = dumpAllTables();
    actions->deleteAllData();
    settle();
    DialogFrame *asking = dialog("wipe-confirmation");
    ASSERT_NE(asking, nullptr);
    EXPECT_EQ(asking->windowTitle(), utf8("Удалить все локальные данные?"));
    auto *text = asking->findChild<QLabel *>(QStringLiteral("wipe-confirmation-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(
        text->text(),
        utf8("Будут удалены ученики, занятия, оплаты, задания и напоминания на этом устройстве."));
    // Cancelling the confirmation ends the operation with no message and no change.
    QTest::mouseClick(asking->findChild<QPushButton *>(QStringLiteral("wipe-confirmation-cancel")),
                      Qt::LeftButton);
    waitUntilDone();
    EXPECT_EQ(snack(), QString());
    EXPECT_EQ(dumpAllTables(), before);

    // The second attempt checks the confirm button's label, then confirms.
    actions->deleteAllData();
    settle();
    asking = dialog("wipe-confirmation");
    ASSERT_NE(asking, nullptr);
    auto *confirm = asking->findChild<QPushButton *>(QStringLiteral("wipe-confirmation-confirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), utf8("Удалить"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    waitUntilDone();
    EXPECT_EQ(snack(), utf8("Локальные данные удалены"));
    EXPECT_TRUE(controller->workspace()->students().isEmpty());
    // After the wipe the workspace still accepts new data.
    controller->addStudent(studentNamed("Ольга"));
    EXPECT_EQ(controller->workspace()->students().size(), 1);
}

} // namespace
} // namespace kalinor::test
