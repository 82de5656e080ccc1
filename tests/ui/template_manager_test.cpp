/*
 * Drives the document template manager dialog through its real widgets, and checks what each
 * action leaves in the template folder, in the stored settings, in the list of cards and in the
 * snack bar. The dialog receives the test's temporary documents folder, clock and settings from
 * `inputs()`, so the tests can read the results straight back from disk and from the controller.
 * Each test opens the manager as a coroutine task, acts by clicking or typing on widgets found by
 * object name, then closes it with "template-manager-close" and waits for the task.
 * `StoredUserTemplateTest` starts from a user template that already has a stored metadata entry
 * with one mapping and is the default template. `TearDown` rejects a manager that is still shown,
 * so that no dialog outlives its test.
 */
#include "documents/contract_document_service.h"
#include "documents/document_template_metadata.h"
#include "documents/document_template_service.h"
#include "documents/document_variable_samples.h"
#include "documents/docx_archive.h"
#include "file_dialogs.h"
#include "screen_fixture.h"
#include "store/background_work.h"
#include "store/blocking_wait.h"
#include "ui/documents/template_manager_dialog.h"
#include "ui/documents/variable_catalog.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace kalinor::test {
namespace {

// File names of two built-in templates. Cards, menu buttons and menu items are named after a
// template's file name, not its display name.
const QString contractFile = QStringLiteral("dogovor_s_uchenikom.docx");
const QString actFile = QStringLiteral("akt_zanyatiya.docx");

// An unreadable or missing file gives empty bytes, so comparing two files that are both missing
// counts as equal.
QByteArray fileBytes(const QString &path)
{
    return readFileBytes(path).value_or(QByteArray());
}

// The text of the main document of a Word file.
QString documentXml(const QString &path)
{
    // Unzips the Word package and returns `word/document.xml` as UTF-8. Input that is not a zip,
    // or a zip with no such entry, records a non-fatal failure and gives an empty string, so the
    // calling test goes on and reports its own mismatches.
    const std::optional<QList<ZipEntry>> entries = readZipArchive(fileBytes(path));
    if (entries) {
        for (const ZipEntry &entry : *entries) {
            if (entry.name == QStringLiteral("word/document.xml"))
                return QString::fromUtf8(entry.data);
        }
    }
    ADD_FAILURE() << "no main document in " << qPrintable(path);
    return {};
}

// The template manager over a real controller on the test's database; its documents folder is a
// folder of the test.
class TemplateManagerTest : public DialogScreenTest
{
protected:
    // The incoming folder must exist before `wordFile` and `plainFile` write into it, because
    // opening a `QFile` for writing does not create missing parent folders.
    void SetUp() override
    {
        DialogScreenTest::SetUp();
        QDir().mkpath(incoming());
    }

    // A manager still shown here, for example after a fatal assertion returned early, is rejected
    // so its task can finish. The events are then settled while the window still exists, and only
    // after that does the base teardown run.
    void TearDown() override
    {
        if (DialogFrame *open = manager())
            open->reject();
        settle();
        DialogScreenTest::TearDown();
    }

    // The dialog's dependencies. The documents folder is the test's temporary folder. The clock is
    // the fixture's, which makes ids built from `nowMicroseconds()` predictable. Settings go
    // through the controller, so `setting()` sees what the dialog saved. Both lambdas capture
    // `this`, so they stay valid only while the fixture lives.
    DocumentInputs inputs()
    {
        DocumentInputs given;
        given.documentsFolder = m_docs.path();
        given.clock = m_clock;
        given.reportRunner = runInBackground;
        given.readSetting = [this](const QString &key) {
            return controller->getAppSetting(key);
        };
        given.saveSetting = [this](const QString &key, const QString &value) {
            controller->saveAppSetting(key, value);
        };
        return given;
    }

    // The template library lives in "document_templates" under the documents folder. The restore
    // test builds the same path by hand in its own folder.
    QString folder() const
    {
        return QDir(m_docs.path()).filePath(QStringLiteral("document_templates"));
    }
    QString inFolder(const QString &name) const { return QDir(folder()).filePath(name); }
    QString incoming() const { return QDir(m_docs.path()).filePath(QStringLiteral("incoming")); }
    // Holds no value when the key was never saved. An engaged empty string means a value was saved
    // as empty.
    std::optional<QString> setting(QLatin1StringView key) { return controller->getAppSetting(key); }
    QList<DocumentTemplateMetadata> storedMetadata()
    {
        // Decodes the raw metadata setting into its entries, in stored order.
        return DocumentTemplateMetadataCodec::decode(setting(documentTemplateMetadataKey));
    }

    // A Word file outside the library whose body is `bodyXml`, in the package of a built-in
    // template.
    QString wordFile(const QString &name, const char *bodyXml)
    {
        // The built-ins are written first so that the act template exists. Its package supplies
        // every part except `word/document.xml`, whose body is replaced with `bodyXml`, so the
        // result still opens as a Word file. For example, "<w:p/>" gives a document with one empty
        // paragraph.
        DocumentTemplateService(m_docs.path(), m_clock).ensureBuiltInTemplates();
        std::optional<QList<ZipEntry>> entries = readZipArchive(fileBytes(inFolder(actFile)));
        EXPECT_TRUE(entries.has_value());
        for (ZipEntry &entry : *entries) {
            if (entry.name == QStringLiteral("word/document.xml"))
                entry.data = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                        "wordprocessingml/2006/main\"><w:body>")
                    + bodyXml + "</w:body></w:document>";
        }
        // The file goes to the incoming folder, outside the library, as a file the user would pick
        // in the file dialog.
        const QString path = QDir(incoming()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The `QFile` is closed when it goes out of scope on return, so the bytes are on disk
        // before the caller uses the path.
        file.write(zipArchiveBytes(*entries));
        return path;
    }

    // Writes plain UTF-8 text under whatever name is given, usually a `.docx` name. The extension
    // then looks right, but the content cannot be read as a zip package. The refusal cases use it.
    QString plainFile(const QString &name)
    {
        const QString path = QDir(incoming()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("обычный текст");
        return path;
    }

    // Starts the dialog's coroutine and settles so the dialog is shown and laid out. The returned
    // task finishes only once the dialog closes, so every test closes the manager and then waits
    // on the task.
    QCoro::Task<> openManager()
    {
        QCoro::Task<> task = showDocumentTemplateManagerDialog(window.get(), inputs());
        settle();
        return task;
    }

    // Only a visible frame counts. A closed frame that is not yet deleted is skipped, so after
    // closing `manager()` returns null, which the save test checks.
    DialogFrame *manager() const
    {
        for (auto *frame :
             window->findChildren<DialogFrame *>(QStringLiteral("template-manager-dialog"))) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }

    // Searches only inside the open manager. A missing widget records a failure naming it and
    // returns null, so callers that check for null do not crash.
    template<typename T = QAbstractButton> T *find(const QString &name) const
    {
        auto *found = manager() ? manager()->findChild<T *>(name) : nullptr;
        EXPECT_NE(found, nullptr) << qPrintable(name);
        return found;
    }

    void click(const QString &name)
    {
        // On a missing button nothing is clicked, but events are still settled.
        if (auto *button = find(name))
            QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    // The cards in their order: name, and what is written under it.
    QStringList cards() const
    {
        // Walks the card column in layout order. In each card, the button whose object name starts
        // with "template-card-" supplies its accessible name and description, joined by " | ",
        // e.g. "Договор с учеником | По умолчанию". The menu buttons are named "template-menu-…",
        // so they do not match. This needs an open manager and a widget in every layout item.
        QStringList shown;
        QLayout *column =
            manager()->findChild<QWidget *>(QStringLiteral("template-manager-cards"))->layout();
        for (int i = 0; i < column->count(); ++i) {
            const auto *card = column->itemAt(i)->widget();
            for (auto *surface : card->findChildren<QAbstractButton *>()) {
                if (surface->objectName().startsWith(QStringLiteral("template-card-")))
                    shown.append(surface->accessibleName() + QStringLiteral(" | ")
                                 + surface->accessibleDescription());
            }
        }
        return shown;
    }

    // The card's accessible description tells the template's kind. The tests see "Встроенный
    // шаблон", "Пользовательский шаблон" or "По умолчанию".
    QString kindOf(const QString &fileName) const
    {
        auto *surface = find(QStringLiteral("template-card-") + fileName);
        return surface ? surface->accessibleDescription() : QString();
    }

    // Opens the menu of the template's card and returns it.
    QWidget *openMenu(const QString &fileName)
    {
        // The popup is expected to be the active popup right after the click, without settling.
        // The tests then read it or click in it.
        auto *button = find<QToolButton>(QStringLiteral("template-menu-") + fileName);
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget *menu = QApplication::activePopupWidget();
        EXPECT_NE(menu, nullptr);
        return menu;
    }

    // Reads the entries through the accessibility interface, checking the popup's role and each
    // item's role, so the names are the ones assistive tools get. The menu is closed and events
    // settled, so the next `openMenu` starts with no popup.
    QStringList menuEntries(const QString &fileName)
    {
        QStringList entries;
        QWidget *menu = openMenu(fileName);
        if (!menu)
            return entries;
        QAccessibleInterface *popup = QAccessible::queryAccessibleInterface(menu);
        EXPECT_EQ(popup->role(), QAccessible::PopupMenu);
        for (int i = 0; i < popup->childCount(); ++i) {
            EXPECT_EQ(popup->child(i)->role(), QAccessible::MenuItem);
            entries.append(popup->child(i)->text(QAccessible::Name));
        }
        menu->close();
        settle();
        return entries;
    }

    // Menu items are buttons named "<menu button>-menu-<key>", e.g.
    // "template-menu-Договор.docx-menu-rename". A failed `ASSERT` returns only from this helper,
    // and the test goes on.
    void choose(const QString &fileName, const char *key)
    {
        QWidget *menu = openMenu(fileName);
        ASSERT_NE(menu, nullptr);
        auto *item =
            menu->findChild<QAbstractButton *>(QStringLiteral("template-menu-") + fileName
                                               + QStringLiteral("-menu-") + QLatin1StringView(key));
        ASSERT_NE(item, nullptr) << key;
        QTest::mouseClick(item, Qt::LeftButton);
        settle();
    }

    // The same from the keyboard: Space on the menu button, Down to the item, Enter.
    void chooseFromKeyboard(const QString &fileName, const char *key)
    {
        // Space opens the popup with the keyboard. Focus then moves by Down until it reaches the
        // item. The bound of eight presses stops the loop when the item is missing, and the
        // `ASSERT` that follows reports it.
        auto *button = find<QToolButton>(QStringLiteral("template-menu-") + fileName);
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QWidget *menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        const QString item =
            button->objectName() + QStringLiteral("-menu-") + QLatin1StringView(key);
        for (int i = 0; i < 8 && menu->focusWidget()->objectName() != item; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->focusWidget()->objectName(), item);
        QTest::keyClick(menu, Qt::Key_Return);
        settle();
    }

    // Answers the open file dialog with `path`.
    void answerFileDialog(const QString &path)
    {
        QFileDialog *files = openFileDialog();
        ASSERT_NE(files, nullptr);
        ASSERT_TRUE(chooseFile(files, path));
        settle();
    }

    // The import button opens the file dialog that `answerFileDialog` then answers.
    void import(const QString &path)
    {
        click(QStringLiteral("template-manager-import"));
        answerFileDialog(path);
    }

    // Like `manager()`: only a visible preview frame counts, so null means the preview is closed.
    DialogFrame *previewDialog() const
    {
        for (auto *frame :
             window->findChildren<DialogFrame *>(QStringLiteral("docx-preview-dialog"))) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }

    // Empty when no snack bar is shown or no manager is open. The tests therefore compare with ""
    // to say that no notice was shown.
    QString snack() const
    {
        const SnackBar *shown = manager() ? SnackBar::current(manager()) : nullptr;
        return shown ? shown->text() : QString();
    }

    // Removed together with the fixture. Every path the dialog or the helpers write lies under it.
    QTemporaryDir m_docs;
};

// On opening, every template of the folder has its card in file name order, a built-in file
// deleted by hand is back, damaged metadata is written afresh with an entry per template, and
// the default template reads "По умолчанию".
TEST_F(TemplateManagerTest, OpeningListsTheLibraryAndGivesEveryTemplateAnEntry)
{
    // The built-ins are written first, so that deleting the act file by hand leaves a gap that
    // opening the manager must fill.
    DocumentTemplateService(m_docs.path(), m_clock).ensureBuiltInTemplates();
    ASSERT_TRUE(QFile::remove(inFolder(actFile)));
    // Truncated JSON stands for damaged metadata. Opening must replace it with one entry per
    // template.
    controller->saveAppSetting(documentTemplateMetadataKey, QStringLiteral("{\"version\":1,"));
    // The default template is stored as the full path of its file.
    controller->saveAppSetting(documentDefaultTemplateKey, inFolder(contractFile));

    QCoro::Task<> task = openManager();
    ASSERT_NE(manager(), nullptr);
    EXPECT_EQ(manager()->windowTitle(), utf8("Шаблоны документов"));
    EXPECT_EQ(manager()->width(), 900);
    EXPECT_EQ(manager()->height(), window->height() - 160) << "the body scrolls";
    EXPECT_TRUE(QFileInfo::exists(inFolder(actFile)));
    // The order follows file names, not display names: akt_okazannyh_uslug, akt_zanyatiya,
    // dogovor_s_predstavitelem, dogovor_s_uchenikom, oplata_zanyatiya, podtverzhdenie_oplaty. That
    // is why "Подтверждение оплаты занятия" (oplata_zanyatiya.docx) comes before "Подтверждение
    // оплаты".
    EXPECT_EQ(cards(),
              QStringList({utf8("Акт оказанных услуг | Встроенный шаблон"),
                           utf8("Акт по занятию | Встроенный шаблон"),
                           utf8("Договор с представителем | Встроенный шаблон"),
                           utf8("Договор с учеником | По умолчанию"),
                           utf8("Подтверждение оплаты занятия | Встроенный шаблон"),
                           utf8("Подтверждение оплаты | Встроенный шаблон")}));

    QStringList entries;
    // A built-in id is "builtin_" plus the file name. For example, akt_zanyatiya.docx has the id
    // builtin_akt_zanyatiya.docx, so stripping the prefix must give back the entry's file name.
    // Entries written afresh carry no mappings.
    for (const DocumentTemplateMetadata &entry : storedMetadata()) {
        EXPECT_EQ(QFileInfo(entry.path).fileName(),
                  entry.id.mid(QStringLiteral("builtin_").size()));
        EXPECT_TRUE(entry.variableMappings.isEmpty());
        entries.append(entry.id + QStringLiteral(" ") + entry.displayName);
    }
    EXPECT_EQ(entries,
              QStringList({utf8("builtin_akt_okazannyh_uslug.docx Акт оказанных услуг"),
                           utf8("builtin_akt_zanyatiya.docx Акт по занятию"),
                           utf8("builtin_dogovor_s_predstavitelem.docx Договор с представителем"),
                           utf8("builtin_dogovor_s_uchenikom.docx Договор с учеником"),
                           utf8("builtin_oplata_zanyatiya.docx Подтверждение оплаты занятия"),
                           utf8("builtin_podtverzhdenie_oplaty.docx Подтверждение оплаты")}));

    // The catalogue starts folded, with the sample values; the contract text is the default one
    // while the tutor has none.
    auto *catalog =
        manager()->findChild<DocumentVariableCatalog *>(QStringLiteral("variable-catalog"));
    ASSERT_NE(catalog, nullptr);
    EXPECT_TRUE(catalog->isCollapsed());
    // A chip's object name is the token without braces. Its text is the token, " · ", then the
    // sample value.
    EXPECT_EQ(find(QStringLiteral("variable-chip-student_full_name"))->text(),
              utf8("{student_full_name} · Иванов Иван Сергеевич"));
    EXPECT_EQ(find<QPlainTextEdit>(QStringLiteral("template-manager-contract"))->toPlainText(),
              ContractDocumentService::defaultContractText());
    click(QStringLiteral("template-manager-close"));
    // Closing the dialog is what lets the task finish. Waiting here keeps the coroutine from
    // outliving the test.
    waitForTask(std::move(task));
}

// In a narrow window the open contract text shows whole, wrapped over more lines, up to twelve.
TEST_F(TemplateManagerTest, TheContractTextGrowsWithItsLines)
{
    // The narrow window makes the default contract text wrap over more lines.
    window->resize(600, 860);
    settle();
    QCoro::Task<> task = openManager();
    auto *text = find<QPlainTextEdit>(QStringLiteral("template-manager-contract"));
    // The contract text starts folded, and the toggle unfolds it before its height is measured.
    QTest::mouseClick(find(QStringLiteral("template-manager-contract-toggle")), Qt::LeftButton);
    settle();
    const int lineHeight = text->fontMetrics().lineSpacing();
    const int shown = text->height();
    // A scroll maximum of zero means the whole default text is shown without scrolling.
    EXPECT_EQ(text->verticalScrollBar()->maximum(), 0);
    text->setPlainText(QString());
    settle();
    // The height of the empty text is the smallest the field takes.
    const int least = text->height();
    EXPECT_GT(shown, least) << "the default text takes more than six lines here";
    // Twenty newlines make 21 lines, more than the field grows to. Its height stops six line
    // spacings above the smallest height, and the remaining lines scroll.
    text->setPlainText(QString(20, QLatin1Char('\n')));
    settle();
    EXPECT_EQ(text->height(), least + 6 * lineHeight);
    EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));
}

// Every control the keyboard reaches is named, and Tab goes through them in reading order: the
// catalogue and its chips, each card and its menu, the contract text, the buttons.
TEST_F(TemplateManagerTest, ControlsAreNamedAndReachedInReadingOrder)
{
    // An imported user template puts a user card, and its menu, into the keyboard order as well.
    const QString source = wordFile(utf8("Свой.docx"), "<w:p/>");
    QCoro::Task<> task = openManager();
    import(source);
    // Both sections are unfolded so their chips and the contract text can take the keyboard.
    click(QStringLiteral("variable-catalog-toggle"));
    click(QStringLiteral("template-manager-contract-toggle"));

    QStringList expected {utf8("variable-catalog-toggle: Каталог переменных")};
    // The expected chip name strips the token's braces. For example, "{student_full_name}" becomes
    // "variable-chip-student_full_name", with the name "{student_full_name} · Иванов Иван
    // Сергеевич".
    for (const DocumentVariableValue &value : documentVariableSampleValues())
        expected.append(QStringLiteral("variable-chip-") + value.variable.mid(1).chopped(1)
                        + QStringLiteral(": ") + value.variable + QStringLiteral(" · ")
                        + value.value);
    // Cards are taken in shown order. Each card's display name is matched against the service's
    // listing to find its file name, because object names use file names.
    for (const QString &card : cards()) {
        const QString name = card.section(QStringLiteral(" | "), 0, 0);
        for (const DocumentTemplateInfo &info :
             DocumentTemplateService(m_docs.path(), m_clock).listTemplates()) {
            if (info.displayName == name)
                expected << QStringLiteral("template-card-") + QFileInfo(info.path).fileName()
                        + QStringLiteral(": ") + name
                         << QStringLiteral("template-menu-") + QFileInfo(info.path).fileName()
                        + utf8(": Действия");
        }
    }
    // The contract toggle and the contract text share one accessible name. The frame's own close
    // button comes last.
    expected << utf8("template-manager-contract-toggle: Текст быстрого PDF-договора")
             << utf8("template-manager-contract: Текст быстрого PDF-договора")
             << utf8("template-manager-import: Загрузить DOCX")
             << utf8("template-manager-close: Закрыть") << utf8("template-manager-save: Сохранить")
             << utf8("dialog-close: Закрыть");

    // The file dialog had the keyboard; the manager has it again.
    manager()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(manager()));
    QWidget *start = find(QStringLiteral("variable-catalog-toggle"));
    start->setFocus(Qt::TabFocusReason);
    QStringList reached;
    // Follows the Tab chain from the catalogue toggle until focus comes back to it. The size bound
    // stops the walk just past the expected length, so a chain that never returns still ends, and
    // it shows up as a mismatch.
    for (QWidget *at = start; at && reached.size() <= expected.size();) {
        // The frame's scroll area takes the keyboard to scroll; it is no control of the manager.
        if (!qobject_cast<QScrollArea *>(at))
            reached.append(at->objectName() + QStringLiteral(": ")
                           + QAccessible::queryAccessibleInterface(at)->text(QAccessible::Name));
        QTest::keyClick(at, Qt::Key_Tab);
        // The next widget is whatever the application reports as focused after the key, which may
        // lie outside the manager.
        at = QApplication::focusWidget();
        if (at == start)
            break;
    }
    EXPECT_EQ(reached, expected);
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));
}

// A Word file chosen in the file dialog is copied into the library and listed; the same name
// again gets a free one; a file that is not Word is refused and nothing is copied.
TEST_F(TemplateManagerTest, ImportingCopiesTheChosenFileIntoTheLibrary)
{
    // A Word file with one run of text, imported twice from the same path.
    const QString source = wordFile(utf8("Договор.docx"), "<w:p><w:r><w:t>Текст</w:t></w:r></w:p>");
    QCoro::Task<> task = openManager();
    import(source);
    import(source);
    EXPECT_EQ(fileBytes(inFolder(utf8("Договор.docx"))), fileBytes(source));
    // Both copies are byte for byte the chosen file.
    EXPECT_EQ(fileBytes(inFolder(utf8("Договор_2.docx"))), fileBytes(source));
    const QStringList listed = cards();
    // Six built-in cards plus two imports. The imports are the last two cards.
    ASSERT_EQ(listed.size(), 8);
    EXPECT_EQ(listed.mid(6),
              QStringList({utf8("Договор | Пользовательский шаблон"),
                           utf8("Договор 2 | Пользовательский шаблон")}));
    // Each has its entry; a user template's id is made of the moment and the entries before it.
    const QList<DocumentTemplateMetadata> stored = storedMetadata();
    ASSERT_EQ(stored.size(), 8);
    EXPECT_EQ(stored[6].path, inFolder(utf8("Договор.docx")));
    // Six entries come before this one, so its id ends in "_6". The check relies on the fixture's
    // clock giving the same moment here as it did during the import.
    EXPECT_EQ(stored[6].id, QStringLiteral("user_%1_6").arg(m_clock->nowMicroseconds()));
    EXPECT_EQ(stored[7].displayName, utf8("Договор 2"));

    import(plainFile(utf8("Заметки.docx")));
    EXPECT_EQ(snack(), utf8("Не удалось прочитать DOCX. Выберите исправный файл Word."));
    EXPECT_FALSE(QFileInfo::exists(inFolder(utf8("Заметки.docx"))));
    EXPECT_EQ(cards().size(), 8);
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));
}

// A built-in template cannot be renamed, replaced or deleted: its menu does not offer it. A
// user template cannot be restored.
TEST_F(TemplateManagerTest, TheMenuOffersWhatFitsTheTemplate)
{
    const QString source = wordFile(utf8("Свой.docx"), "<w:p/>");
    QCoro::Task<> task = openManager();
    import(source);
    // Entries every template's menu offers, in this order, before the entries that depend on the
    // template's kind.
    const QStringList common = {utf8("Предпросмотр"), utf8("Сохранить DOCX для правки"),
                                utf8("Использовать по умолчанию"), utf8("Создать копию")};
    // A built-in adds only restore. A user template adds replace, rename and delete instead.
    EXPECT_EQ(menuEntries(contractFile), common + QStringList {utf8("Вернуть встроенный шаблон")});
    EXPECT_EQ(menuEntries(utf8("Свой.docx")),
              common
                  + QStringList({utf8("Заменить DOCX"), utf8("Переименовать"), utf8("Удалить")}));
    // Every menu button has the same name, "Действия". The description carries the template's
    // display name, so assistive tools can tell the menus apart.
    auto *menuButton = find(QStringLiteral("template-menu-") + contractFile);
    QAccessibleInterface *opener = QAccessible::queryAccessibleInterface(menuButton);
    EXPECT_EQ(opener->text(QAccessible::Name), utf8("Действия"));
    EXPECT_EQ(opener->text(QAccessible::Description), utf8("Договор с учеником"));
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));
}

// "Вернуть встроенный шаблон" writes the shipped content over a damaged built-in file.
TEST_F(TemplateManagerTest, RestoreBringsBackTheShippedContent)
{
    // A separate documents folder receives untouched built-ins, and gives the shipped main
    // document to compare against.
    QTemporaryDir pristine;
    DocumentTemplateService(pristine.path(), m_clock).ensureBuiltInTemplates();
    const QString shipped = documentXml(
        QDir(pristine.path()).filePath(QStringLiteral("document_templates/") + contractFile));
    QCoro::Task<> task = openManager();
    {
        QFile damaged(inFolder(contractFile));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // These bytes are not a zip, so the file is no longer a readable Word package.
        damaged.write("испорчено");
    }
    choose(contractFile, "restore");
    EXPECT_EQ(snack(), utf8("Встроенный шаблон восстановлен"));
    // Only the main document text is compared, which is enough to show that the shipped content is
    // back.
    EXPECT_EQ(documentXml(inFolder(contractFile)), shipped);
    EXPECT_EQ(kindOf(contractFile), utf8("Встроенный шаблон"));
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));
}

// A user template put into the library with a stored entry (id "user_1", one mapping), as the
// default template.
class StoredUserTemplateTest : public TemplateManagerTest
{
protected:
    // Copies a Word file whose text holds the token {client_name} into the library, stores exactly
    // one metadata entry for it, and makes it the default template. Opening the manager later adds
    // the six built-in entries after it.
    void SetUp() override
    {
        TemplateManagerTest::SetUp();
        DocumentTemplateService(m_docs.path(), m_clock).ensureBuiltInTemplates();
        ASSERT_TRUE(QFile::copy(wordFile(utf8("Договор.docx"),
                                         "<w:p><w:r><w:t>Клиент: {client_name}</w:t></w:r></w:p>"),
                                inFolder(utf8("Договор.docx"))));
        // `mine` holds the display name and path shared by the stored entry, the default setting
        // and the mapping lookup.
        mine = {utf8("Договор"), inFolder(utf8("Договор.docx")), false, {}};
        controller->saveAppSetting(
            documentTemplateMetadataKey,
            DocumentTemplateMetadataCodec::encode(
                {{QStringLiteral("user_1"), mine.path, mine.displayName, mapping}}));
        controller->saveAppSetting(documentDefaultTemplateKey, mine.path);
    }

    // Fills the template's {client_name} token from the {student_full_name} variable.
    const DocumentVariableMappings mapping {
        {QStringLiteral("{client_name}"), QStringLiteral("{student_full_name}")}};
    DocumentTemplateInfo mine;
};

// Renaming moves the file, its entry (id and mappings kept) and the default template with it.
TEST_F(StoredUserTemplateTest, RenameMovesTheEntryAndTheDefaultTemplate)
{
    QCoro::Task<> task = openManager();
    // The rename dialog is looked up after `choose` returns, which has already settled the events.
    choose(utf8("Договор.docx"), "rename");
    auto *dialog = window->findChild<QDialog *>(QStringLiteral("template-rename-dialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), utf8("Переименовать шаблон"));
    QLineEdit *name = edit(dialog, "template-rename-name");
    EXPECT_EQ(name->text(), utf8("Договор"));
    EXPECT_EQ(name->accessibleName(), utf8("Название"));
    // The name field has the keyboard as soon as the dialog opens, so retyping needs no click on
    // it first.
    EXPECT_EQ(QApplication::focusWidget(), name);
    retype(name, utf8("Договор ученика"));
    // Enter in the only field saves, as a click on "Сохранить" does.
    QTest::keyClick(name, Qt::Key_Return);
    settle();

    // The new file name is the display name with spaces turned into underscores: "Договор ученика"
    // becomes "Договор_ученика.docx".
    const QString renamed = inFolder(utf8("Договор_ученика.docx"));
    EXPECT_FALSE(QFileInfo::exists(mine.path));
    EXPECT_TRUE(QFileInfo::exists(renamed));
    const QList<DocumentTemplateMetadata> stored = storedMetadata();
    // Seven entries: this one, still first, and the six built-ins.
    ASSERT_EQ(stored.size(), 7);
    EXPECT_EQ(stored.front(),
              (DocumentTemplateMetadata {QStringLiteral("user_1"), renamed, utf8("Договор ученика"),
                                         mapping}));
    // The default template setting follows the file to its new path.
    EXPECT_EQ(setting(documentDefaultTemplateKey), renamed);
    EXPECT_EQ(kindOf(utf8("Договор_ученика.docx")), utf8("По умолчанию"));
    EXPECT_EQ(cards().size(), 7);
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));
}

// A refused rename says why and changes nothing; cancelling changes nothing either.
TEST_F(StoredUserTemplateTest, ARefusedRenameChangesNothing)
{
    const struct Case
    {
        const char *name;
        const char *typed; // none: cancelled
        const char *notice;
    } cases[] = {
        {"name taken by a built-in", "dogovor s uchenikom", "Шаблон с таким названием уже есть."},
        {"blank name", "   ", "Введите название шаблона."},
        {"cancelled", nullptr, ""},
    };
    QCoro::Task<> task = openManager();
    // The snapshot is taken after opening, which has already added the built-in entries, so only a
    // refused rename's effect is compared.
    const QString before = setting(documentTemplateMetadataKey).value_or(QString());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        choose(utf8("Договор.docx"), "rename");
        auto *dialog = window->findChild<QDialog *>(QStringLiteral("template-rename-dialog"));
        ASSERT_NE(dialog, nullptr);
        if (c.typed) {
            retype(edit(dialog, "template-rename-name"), utf8(c.typed));
            QTest::mouseClick(child<QPushButton>(dialog, "template-rename-save"), Qt::LeftButton);
        } else {
            QTest::mouseClick(child<QPushButton>(dialog, "template-rename-cancel"), Qt::LeftButton);
        }
        settle();
        EXPECT_EQ(snack(), utf8(c.notice));
        EXPECT_TRUE(QFileInfo::exists(mine.path));
        EXPECT_EQ(setting(documentTemplateMetadataKey), before);
        EXPECT_EQ(setting(documentDefaultTemplateKey), mine.path);
        // Closing the snack bar keeps one case's notice from showing up in the next case's check.
        if (SnackBar *shown = SnackBar::current(manager()))
            shown->close();
        settle();
    }
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));
}

// Deleting the default template removes its file and entry and leaves no default template.
TEST_F(StoredUserTemplateTest, DeletingTheDefaultTemplateClearsTheDefault)
{
    // The default label shows on the user card before the deletion.
    QCoro::Task<> task = openManager();
    EXPECT_EQ(kindOf(utf8("Договор.docx")), utf8("По умолчанию"));
    choose(utf8("Договор.docx"), "delete");
    EXPECT_FALSE(QFileInfo::exists(mine.path));
    // The default is saved as an empty string rather than removed, so the setting holds a value
    // that is empty.
    EXPECT_EQ(setting(documentDefaultTemplateKey), QString());
    const QList<DocumentTemplateMetadata> stored = storedMetadata();
    // Only the six built-in entries remain.
    EXPECT_EQ(stored.size(), 6);
    for (const DocumentTemplateMetadata &entry : stored)
        EXPECT_NE(entry.path, mine.path);
    EXPECT_EQ(cards().size(), 6);
    // With the default cleared, no card carries the default label.
    EXPECT_FALSE(cards().join(QLatin1Char('\n')).contains(utf8("По умолчанию")));
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));
}

// A copy is a user template with an entry of its own that maps the tokens as the source does.
TEST_F(StoredUserTemplateTest, ACopyKeepsTheSourcesMappings)
{
    QCoro::Task<> task = openManager();
    choose(utf8("Договор.docx"), "copy");
    // The copy's display name is the source's plus " — копия". Its file name turns spaces into
    // underscores, giving "Договор_—_копия.docx".
    EXPECT_EQ(snack(), utf8("Создана копия «Договор — копия»"));
    const QString copied = inFolder(utf8("Договор_—_копия.docx"));
    EXPECT_EQ(kindOf(utf8("Договор_—_копия.docx")), utf8("Пользовательский шаблон"));
    const QList<DocumentTemplateMetadata> stored = storedMetadata();
    ASSERT_EQ(stored.size(), 8);
    // The copy's entry is appended last. Its id is "user_" and the moment, with no index suffix,
    // unlike an import's id. It carries the source's mapping.
    EXPECT_EQ(stored.back(),
              (DocumentTemplateMetadata {QStringLiteral("user_%1").arg(m_clock->nowMicroseconds()),
                                         copied, utf8("Договор — копия"), mapping}));
    // "Использовать по умолчанию" moves the default to it.
    choose(utf8("Договор_—_копия.docx"), "default");
    EXPECT_EQ(setting(documentDefaultTemplateKey), copied);
    EXPECT_EQ(kindOf(utf8("Договор.docx")), utf8("Пользовательский шаблон"));
    EXPECT_EQ(kindOf(utf8("Договор_—_копия.docx")), utf8("По умолчанию"));
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));
}

// "Заменить DOCX" puts the chosen file's content in place; a file that is not Word is refused
// and the old content stays.
TEST_F(StoredUserTemplateTest, ReplaceTakesTheChosenContentOrKeepsTheOld)
{
    QCoro::Task<> task = openManager();
    const QByteArray old = fileBytes(mine.path);
    choose(utf8("Договор.docx"), "replace");
    // The refused file goes first, so the content must still be the original.
    answerFileDialog(plainFile(utf8("Не Word.docx")));
    EXPECT_EQ(snack(), utf8("Не удалось прочитать DOCX. Выберите исправный файл Word."));
    EXPECT_EQ(fileBytes(mine.path), old);

    const QString source =
        wordFile(utf8("Новый.docx"), "<w:p><w:r><w:t>Новый текст</w:t></w:r></w:p>");
    choose(utf8("Договор.docx"), "replace");
    answerFileDialog(source);
    EXPECT_EQ(snack(), utf8("Файл шаблона заменён"));
    // The library path stays the same, and its content becomes the chosen file's bytes.
    EXPECT_EQ(fileBytes(mine.path), fileBytes(source));
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));
}

// "Сохранить DOCX для правки" proposes the display name, writes a copy where the user chose (a
// file there only once the dialog asked) and says where.
TEST_F(StoredUserTemplateTest, SaveForEditingWritesACopyWhereChosen)
{
    QCoro::Task<> task = openManager();
    const QString target = QDir(incoming()).filePath(utf8("Правка.docx"));
    // The first pass writes to a new file. The second pass finds a file with other bytes at the
    // target, which the dialog must ask about before overwriting.
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        if (existing) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("старое");
        }
        choose(utf8("Договор.docx"), "export");
        QFileDialog *files = openFileDialog();
        ASSERT_NE(files, nullptr);
        // The dialog proposes the display name "Договор" with the .docx extension, filtered to
        // Word documents only.
        EXPECT_EQ(QFileInfo(files->selectedFiles().value(0)).fileName(), utf8("Договор.docx"));
        EXPECT_EQ(files->nameFilters(), QStringList {QStringLiteral("Word Document (*.docx)")});
        bool asked = false;
        if (existing) {
            // The dialog asks before it hands back a file that is there; the user agrees.
            QTimer::singleShot(0, [&asked] {
                auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                ASSERT_NE(question, nullptr);
                asked = true;
                question->button(QMessageBox::Yes)->click();
            });
        }
        ASSERT_TRUE(chooseFile(files, target));
        settle();
        // The question appears only when the target already exists.
        EXPECT_EQ(asked, existing);
        // The written file is the library template byte for byte, and the snack bar names the full
        // target path.
        EXPECT_EQ(fileBytes(target), fileBytes(mine.path));
        EXPECT_EQ(snack(), utf8("DOCX сохранён для правки: ") + target);
    }
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));
}

// An action leaves the list where it was: the scroll position stays, and the keyboard stays with
// the template acted on, or goes to the card that took the place of a deleted one.
TEST_F(StoredUserTemplateTest, ActionsKeepTheScrollPositionAndTheKeyboard)
{
    // A second user template makes the list long enough to scroll, and leaves a card to follow the
    // deleted one.
    ASSERT_TRUE(QFile::copy(mine.path, inFolder(utf8("Ещё.docx"))));
    // The short window makes the card list scroll inside the frame.
    window->resize(1000, 640);
    settle();
    QCoro::Task<> task = openManager();
    QScrollBar *scroll = manager()->findChild<QScrollArea *>()->verticalScrollBar();
    // The list is scrolled to the bottom, so the checks show that an action keeps a position other
    // than the top.
    scroll->setValue(scroll->maximum());
    settle();
    const int position = scroll->value();
    ASSERT_GT(position, 0);

    // The copy's menu button takes the keyboard, while the scroll position stays where it was.
    chooseFromKeyboard(utf8("Договор.docx"), "copy");
    EXPECT_EQ(scroll->value(), position);
    EXPECT_EQ(manager()->focusWidget(),
              find(QStringLiteral("template-menu-") + utf8("Договор_—_копия.docx")));

    chooseFromKeyboard(utf8("Договор.docx"), "delete");
    // Deleting shortens the list, so the maximum may shrink below the old position, and the
    // position is then clamped to it.
    EXPECT_EQ(scroll->value(), std::min(position, scroll->maximum()));
    // "Договор_—_копия.docx" comes right after "Договор.docx", since '.' sorts before '_'. It also
    // comes before "Ещё.docx", since 'Д' sorts before 'Е'.
    EXPECT_EQ(manager()->focusWidget(),
              find(QStringLiteral("template-menu-") + utf8("Договор_—_копия.docx")))
        << "the next card in the list";
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));
}

// A press on the card opens the preview of the template with the sample values and without
// generation; a mapping made there replaces the entry's mappings (found by its id), is stored,
// is given to the preview when it opens again, and fills the template's token from then on.
TEST_F(StoredUserTemplateTest, AMappingMadeInThePreviewIsStoredAndFillsTheTemplate)
{
    // The entry is stored without mappings, so the preview lists {client_name} as a token it
    // cannot fill.
    controller->saveAppSetting(documentTemplateMetadataKey,
                               DocumentTemplateMetadataCodec::encode(
                                   {{QStringLiteral("user_1"), mine.path, mine.displayName, {}}}));
    QCoro::Task<> task = openManager();
    click(QStringLiteral("template-card-") + utf8("Договор.docx"));
    DialogFrame *preview = previewDialog();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), utf8("Предпросмотр · Договор"));
    // The preview opened from the manager only shows the document: it has no generate button.
    EXPECT_EQ(preview->findChild<QPushButton *>(QStringLiteral("docx-preview-generate")), nullptr);
    auto *unknown = child<QWidget>(preview, "docx-preview-unknown");
    ASSERT_TRUE(unknown->isVisible());
    // The section of unknown tokens starts folded, and its header unfolds it before the select
    // field is used.
    QTest::mouseClick(unknown->findChild<CollapsibleHeader *>(), Qt::LeftButton);
    // There is one select field per unknown token, named after the token without braces. Its items
    // read "label · {variable}".
    chooseItem(child<SelectField>(preview, "docx-preview-map-client_name"),
               utf8("ФИО ученика · {student_full_name}"));
    settle();
    // The choice is stored at once, while the preview is still open.
    const std::optional<QString> stored = setting(documentTemplateMetadataKey);
    EXPECT_EQ(DocumentTemplateMetadataCodec::decode(stored).front(),
              (DocumentTemplateMetadata {QStringLiteral("user_1"), mine.path, mine.displayName,
                                         mapping}));
    QTest::mouseClick(child<QPushButton>(preview, "docx-preview-close"), Qt::LeftButton);
    settle();
    EXPECT_EQ(previewDialog(), nullptr);

    choose(utf8("Договор.docx"), "preview");
    ASSERT_NE(previewDialog(), nullptr);
    // The reopened preview gets the stored mapping, so no token is left in the unknown section.
    EXPECT_FALSE(child<QWidget>(previewDialog(), "docx-preview-unknown")->isVisible())
        << "nothing is left to map";
    QTest::mouseClick(child<QPushButton>(previewDialog(), "docx-preview-close"), Qt::LeftButton);
    settle();
    click(QStringLiteral("template-manager-close"));
    waitForTask(std::move(task));

    // With the dialog closed, a document is built from the raw stored setting. This shows the
    // mapping fills the token for any later generation, here with the student's full name.
    const QString studentId = controller->addStudent(studentNamed("Анна Орлова"));
    DocxGenerationRequest request;
    request.outputPath = QDir(incoming()).filePath(QStringLiteral("filled.docx"));
    request.templatePath = mine.path;
    request.student = controller->workspace()->studentById(studentId);
    // Picks out the mappings of the entry that belongs to `mine` from the stored metadata.
    request.mappings = documentMappingsForTemplate(stored, mine);
    DocumentTemplateService(m_docs.path(), m_clock).buildDocxFromTemplate(request);
    const QString filled = documentXml(*request.outputPath);
    EXPECT_TRUE(filled.contains(utf8("Клиент: Анна Орлова"))) << qPrintable(filled);
    EXPECT_FALSE(filled.contains(QStringLiteral("{client_name}")));
}

// "Сохранить" stores the contract text and closes; "Закрыть" stores nothing.
TEST_F(TemplateManagerTest, TheContractTextIsStoredOnSave)
{
    controller->saveAppSetting(ContractDocumentService::contractTextKey, utf8("Старый текст"));
    // "Закрыть" keeps the old text. "Сохранить" stores the typed one.
    const std::pair<const char *, const char *> cases[] = {
        {"template-manager-close", "Старый текст"}, {"template-manager-save", "Новый текст"}};
    for (const auto &[button, stored] : cases) {
        SCOPED_TRACE(button);
        QCoro::Task<> task = openManager();
        auto *text = find<QPlainTextEdit>(QStringLiteral("template-manager-contract"));
        EXPECT_EQ(text->toPlainText(), utf8("Старый текст"));
        // The contract text starts folded, and must be unfolded before typing into it.
        EXPECT_FALSE(text->isVisible());
        QTest::mouseClick(find(QStringLiteral("template-manager-contract-toggle")), Qt::LeftButton);
        EXPECT_TRUE(text->isVisible());
        text->setFocus();
        // Selecting everything makes the typing replace the old text instead of adding to it.
        text->selectAll();
        typeText(text, utf8("Новый текст"));
        click(QLatin1StringView(button));
        waitForTask(std::move(task));
        // Both buttons close the manager, which is why the task could finish.
        EXPECT_EQ(manager(), nullptr);
        EXPECT_EQ(setting(ContractDocumentService::contractTextKey), utf8(stored));
    }
}

} // namespace
} // namespace kalinor::test
