/*
 * Drives the native file dialogs, mail sharing and filter conversion under a real QApplication.
 * Each dialog function returns a task that waitForTask waits on. Because of this, whenDialogShows
 * arms a polling timer before the call. The timer can only fire while an event loop runs, which
 * here is during that wait. It then finds the visible QFileDialog, reads or sets its state, and
 * accepts or rejects it so the task can finish.
 */
#include "platform/documents_folder.h"
#include "platform/native_dialogs.h"
#include "store/blocking_wait.h"
#include "support/printers.h"
#include "support/url_recorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace kalinor {
namespace {

// Acts on the file dialog once it is on screen.
void whenDialogShows(std::function<void(QFileDialog *)> action)
{
    // Heap-allocated because it outlives this call. It polls every 10 ms until a visible file
    // dialog exists.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            // A dialog may exist as a top-level widget before it is shown, so only a visible one
            // counts.
            if (dialog && dialog->isVisible()) {
                // Stopped and scheduled for deletion before `action` runs. Accepting or rejecting
                // inside `action` then cannot lead to a second tick acting on the same or a later
                // dialog.
                timer->stop();
                timer->deleteLater();
                action(dialog);
                return;
            }
        }
    });
    timer->start(10);
}

TEST(NativeDialogs, SaveDialogProposesTheNameAsItIsInTheDocumentsFolder)
{
    // A home of the test's own, with its documents folder made: the user's is not touched.
    const QTemporaryDir home;
    // Keeps the real values so the guard can put them back. XDG_CONFIG_HOME is unset so the
    // documents folder is derived from the temporary HOME alone. If it was unset before, it stays
    // unset after.
    const QByteArray realHome = qgetenv("HOME");
    const QByteArray realConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", realHome);
        if (!realConfig.isNull())
            qputenv("XDG_CONFIG_HOME", realConfig);
    });
    // Preconditions: the redirection took effect and the folder exists, so the dialog can open in
    // it.
    ASSERT_TRUE(documentsFolder().startsWith(home.path()));
    ASSERT_TRUE(QDir().mkpath(documentsFolder()));
    QString proposed;
    QStringList filters;
    QString folder;
    whenDialogShows([&](QFileDialog *dialog) {
        // Reads the name field of the widget-based dialog by its object name. This shows that the
        // apostrophe and Cyrillic letters in the proposed name reach the dialog unchanged.
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    const auto chosen = waitForTask(showSaveFileDialog(
        QStringLiteral("O'Brien копия.json"), QStringLiteral("JSON backup (*.json)|*.json")));
    EXPECT_EQ(chosen, std::nullopt); // cancelled
    EXPECT_EQ(proposed, QStringLiteral("O'Brien копия.json"));
    EXPECT_EQ(filters, QStringList {QStringLiteral("JSON backup (*.json)")});
    EXPECT_EQ(folder, QDir(documentsFolder()).absolutePath());
}

TEST(NativeDialogs, AcceptedDialogsYieldThePath)
{
    whenDialogShows([](QFileDialog *dialog) {
        // Selecting a file and then accepting makes the task yield exactly that path, Cyrillic
        // name included.
        dialog->selectFile(QStringLiteral("/tmp/выбор.json"));
        QMetaObject::invokeMethod(dialog, &QDialog::accept);
    });
    EXPECT_EQ(waitForTask(showSaveFileDialog(QStringLiteral("x.json"),
                                             QStringLiteral("JSON backup (*.json)|*.json"))),
              QStringLiteral("/tmp/выбор.json"));

    whenDialogShows([](QFileDialog *dialog) { dialog->reject(); });
    // The folder browser is found by the same QFileDialog search, and rejecting it yields no
    // value.
    EXPECT_EQ(waitForTask(showFolderBrowserDialog()), std::nullopt);
}

// The Word picker opens existing .docx files only, and yields the chosen one.
TEST(NativeDialogs, WordPickerOffersExistingWordFiles)
{
    // The file has to exist because the picker accepts only existing files.
    const QTemporaryDir folder;
    const QString word = folder.filePath(QStringLiteral("Договор.docx"));
    QFile file(word);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFileDialog::AcceptMode mode = QFileDialog::AcceptSave;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QStringList filters;
    whenDialogShows([&](QFileDialog *dialog) {
        mode = dialog->acceptMode();
        fileMode = dialog->fileMode();
        filters = dialog->nameFilters();
        dialog->selectFile(word);
        QMetaObject::invokeMethod(dialog, &QDialog::accept);
    });
    EXPECT_EQ(waitForTask(pickDocxPath()), word);
    EXPECT_EQ(mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(fileMode, QFileDialog::ExistingFile);
    EXPECT_EQ(filters, QStringList {QStringLiteral("Word Document (*.docx)")});
}

// A shared text reaches the mail program whole: the subject and a body with line breaks, an
// ampersand, a question mark, a plus and Cyrillic letters come back exactly as given.
TEST(NativeDialogs, SharedTextReachesTheMailProgramWhole)
{
    // Collects the URLs opened with the mailto scheme, so the test can inspect what would have
    // been handed to the mail program.
    const test::UrlRecorder recorder(QStringLiteral("mailto"));
    const QString subject = QStringLiteral("Сообщение для Анна & Co");
    const QString body = QStringLiteral(
        "Здравствуйте!\nОплата: 1 500 ₽ + 20%?\nsubject=x&body=y");
    EXPECT_TRUE(shareText(subject, body));
    ASSERT_EQ(recorder.urls.size(), 1);
    const QUrl url = recorder.urls.front();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(url.path().isEmpty());
    // The query is parsed from its fully encoded form, so QUrlQuery decodes every value exactly
    // once.
    const QUrlQuery query(url.query(QUrl::FullyEncoded));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    // In query strings a literal plus is often read as a space, so it must appear encoded.
    EXPECT_FALSE(url.toEncoded().contains('+')) << "a plus would read as a space";
}

TEST(NativeDialogs, FilterConversion)
{
    // Windows filters alternate a description with a pattern. Several patterns joined by ';'
    // become space-separated inside the parentheses, and entries are joined with ";;". For
    // example, "Таблицы|*.csv;*.txt" becomes "Таблицы (*.csv *.txt)".
    const std::pair<const char *, const char *> cases[] = {
        {"JSON backup (*.json)|*.json", "JSON backup (*.json)"},
        {"PDF Document (*.pdf)|*.pdf", "PDF Document (*.pdf)"},
        {"Таблицы|*.csv;*.txt|Все файлы|*", "Таблицы (*.csv *.txt);;Все файлы (*)"},
    };
    for (const auto &[windows, qt] : cases)
        EXPECT_EQ(qtFileFilter(QString::fromUtf8(windows)), QString::fromUtf8(qt));
}

} // namespace
} // namespace kalinor
