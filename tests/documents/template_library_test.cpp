/*
 * Tests the library of Word templates that DocumentTemplateService keeps in a temporary folder:
 * listing, importing, copying, renaming, replacing, restoring and deleting. Source files are
 * written to an incoming folder beside the library. The library, document_templates, holds the
 * built-in templates next to the user ones. The service is expected to refuse protected built-ins
 * and paths outside the library with exceptions carrying fixed Russian messages, and to leave the
 * files as they were when it refuses. The fixed clock makes the id of a copied template
 * predictable.
 */
#include "documents/document_template_service.h"

#include "document_fixtures.h"
#include "docx_test_support.h"
#include "support/printers.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kalinor::test {
namespace {

// Reads a whole file, or gives an empty array when it does not open.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TemplateLibraryTest : public ::testing::Test
{
protected:
    // Only the source folder is made here; creating the library folder is left to the service.
    TemplateLibraryTest() { QDir().mkpath(incoming()); }

    QString incoming() const { return dir.filePath(u("incoming")); }
    QString folder() const { return dir.filePath(u("document_templates")); }
    QString inFolder(const QString &name) const { return QDir(folder()).filePath(name); }

    // A Word file outside the library, holding one paragraph.
    QString wordFile(const QString &name, const char *text = "Текст шаблона")
    {
        const QString path = QDir(incoming()).filePath(name);
        // The text goes into the XML unescaped, so it must hold no markup characters.
        const QByteArray body = QByteArray("<w:p><w:r><w:t>") + text + "</w:t></w:r></w:p>";
        writeZip(path, minimalPackage(body.constData()));
        return path;
    }

    // Plain text that is no zip package. It is used under .docx names to show that the service
    // checks the content rather than the extension.
    QString plainFile(const QString &name)
    {
        const QString path = QDir(incoming()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("обычный текст");
        return path;
    }

    // Finds a built-in through the listing by its file name. When none matches, the test fails and
    // gets an empty info.
    DocumentTemplateInfo builtIn(const char *fileName)
    {
        for (const DocumentTemplateInfo &info : service.listTemplates()) {
            if (QFileInfo(info.path).fileName() == QLatin1StringView(fileName))
                return info;
        }
        ADD_FAILURE() << "no built-in " << fileName;
        return {};
    }

    DocumentTemplateInfo imported(const char *name)
    {
        // Each call writes a fresh source file under this name, so importing the same name twice
        // goes through the rules for clashing names.
        const std::optional<DocumentTemplateInfo> info = service.importTemplate(wordFile(u(name)));
        EXPECT_TRUE(info.has_value());
        return info.value_or(DocumentTemplateInfo {});
    }

    QStringList folderFiles() const
    {
        // Hidden files count too, so a leftover side file would change the list.
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
    std::shared_ptr<FixedClock> clock = fixtureClock();
    // Built after dir and clock, which it takes, because members are initialised in declaration
    // order.
    DocumentTemplateService service {dir.path(), clock};
};

TEST_F(TemplateLibraryTest, ListingSortsByFileNameAndNamesBuiltInsByTitle)
{
    imported("Договор.docx");
    // Files put into the folder directly count as templates when they end in .docx in any case,
    // while notes.txt is not listed.
    ASSERT_TRUE(QFile::copy(wordFile(u("upper.docx")), inFolder(u("ZETA.DOCX"))));
    ASSERT_TRUE(QFile::copy(plainFile(u("notes.txt")), inFolder(u("notes.txt"))));
    // A built-in removed from disk still appears with its file in the listing below, so listing
    // brings missing built-ins back.
    ASSERT_TRUE(QFile::remove(inFolder(u("akt_zanyatiya.docx"))));

    QStringList listed;
    for (const DocumentTemplateInfo &info : service.listTemplates()) {
        listed.append(QFileInfo(info.path).fileName() + u(" | ") + info.displayName
                      + (info.isBuiltIn ? u(" | built-in") : QString()));
        EXPECT_EQ(QFileInfo(info.path).absolutePath(), QFileInfo(folder()).absoluteFilePath());
    }
    // Sorting ignores case. ZETA.DOCX falls after podtverzhdenie_oplaty.docx, where a plain
    // code-unit order would put "Z" before every lower-case letter. Cyrillic names come after the
    // Latin ones. A user template is named by its file name without the extension, a built-in by
    // its title.
    EXPECT_EQ(listed.join(QLatin1Char('\n')),
              u("akt_okazannyh_uslug.docx | Акт оказанных услуг | built-in\n"
                "akt_zanyatiya.docx | Акт по занятию | built-in\n"
                "dogovor_s_predstavitelem.docx | Договор с представителем | built-in\n"
                "dogovor_s_uchenikom.docx | Договор с учеником | built-in\n"
                "oplata_zanyatiya.docx | Подтверждение оплаты занятия | built-in\n"
                "podtverzhdenie_oplaty.docx | Подтверждение оплаты | built-in\n"
                "ZETA.DOCX | ZETA\n"
                "Договор.docx | Договор"));
}

TEST_F(TemplateLibraryTest, ImportingTheSameNameTwiceAddsASuffix)
{
    const QString source = wordFile(u("Договор.docx"));
    const std::optional<DocumentTemplateInfo> first = service.importTemplate(source);
    const std::optional<DocumentTemplateInfo> second = service.importTemplate(source);
    // The second import of Договор.docx becomes Договор_2.docx, named "Договор 2": the counter is
    // joined with an underscore in the file name and a space in the display name. A source without
    // an extension is stored with .docx added.
    const std::optional<DocumentTemplateInfo> noExtension =
        service.importTemplate(wordFile(u("Шаблон")));
    const std::optional<DocumentTemplateInfo> builtInName =
        service.importTemplate(wordFile(u("dogovor_s_uchenikom.docx")));

    ASSERT_TRUE(first && second && noExtension && builtInName);
    EXPECT_EQ(*first,
              (DocumentTemplateInfo {u("Договор"), inFolder(u("Договор.docx")), false, {}}));
    EXPECT_EQ(*second,
              (DocumentTemplateInfo {u("Договор 2"), inFolder(u("Договор_2.docx")), false, {}}));
    EXPECT_EQ(noExtension->path, inFolder(u("Шаблон.docx")));
    // A user file never takes the name of a built-in template.
    EXPECT_EQ(builtInName->path, inFolder(u("dogovor_s_uchenikom_2.docx")));
    EXPECT_FALSE(builtInName->isBuiltIn);
    // The imported file is a byte-for-byte copy of its source.
    EXPECT_EQ(fileBytes(second->path), fileBytes(source));
    // An empty path yields no template rather than an exception.
    EXPECT_EQ(service.importTemplate(QString()), std::nullopt);
}

TEST_F(TemplateLibraryTest, ImportingAFileThatIsNotWordCopiesNothing)
{
    // Listing first makes the folder hold what listing alone writes, so the snapshot can show only
    // what the failed import would add.
    service.listTemplates();
    const QStringList before = folderFiles();

    expectError<DocumentTemplateException>(
        [&] { service.importTemplate(plainFile(u("Договор.docx"))); },
        "Не удалось прочитать DOCX. Выберите исправный файл Word.");
    // Nothing is copied when the content is found not to be Word.
    EXPECT_EQ(folderFiles(), before);
}

TEST_F(TemplateLibraryTest, CopyOfABuiltInIsAUserTemplate)
{
    const DocumentTemplateInfo source = builtIn("dogovor_s_uchenikom.docx");

    const DocumentTemplateInfo copy = service.copyTemplate(source);
    const DocumentTemplateInfo secondCopy = service.copyTemplate(source);

    // The copy's title appends " — копия" to the built-in's title, and its file name uses the same
    // text with underscores for spaces. A second copy gets _2, as an import does.
    EXPECT_EQ(copy.path, inFolder(u("Договор_с_учеником_—_копия.docx")));
    EXPECT_EQ(copy.displayName, u("Договор с учеником — копия"));
    EXPECT_FALSE(copy.isBuiltIn);
    // The id joins "user_" and the fixed clock's microseconds, so it is known in advance.
    EXPECT_EQ(copy.id(), u("user_") + QString::number(clock->nowMicroseconds()));
    EXPECT_EQ(fileBytes(copy.path), fileBytes(source.path));
    EXPECT_EQ(secondCopy.path, inFolder(u("Договор_с_учеником_—_копия_2.docx")));

    DocumentTemplateInfo missing = copy;
    missing.path = inFolder(u("нет_такого.docx"));
    // A source file that is gone is refused with the not-found message.
    expectError<DocumentTemplateException>([&] { service.copyTemplate(missing); },
                                           "Файл шаблона не найден.");
}

TEST_F(TemplateLibraryTest, RenameMovesTheFileUnderItsSafeName)
{
    const DocumentTemplateInfo original = imported("Шаблон.docx");

    // Surrounding spaces are trimmed and ":" and "?" are dropped, leaving "Договор копия" and the
    // file Договор_копия.docx. The old file is moved, not copied.
    const DocumentTemplateInfo renamed = service.renameTemplate(u("  Договор: копия? "), original);

    EXPECT_EQ(
        renamed,
        (DocumentTemplateInfo {u("Договор копия"), inFolder(u("Договор_копия.docx")), false, {}}));
    EXPECT_FALSE(QFile::exists(original.path));
    EXPECT_TRUE(QFile::exists(renamed.path));
    // A name that differs only in what the safe form removes leaves the template as it is.
    EXPECT_EQ(service.renameTemplate(u("Договор  копия"), renamed), renamed);
    // A name with nothing left after the safe form falls back to document_template.docx.
    EXPECT_EQ(service.renameTemplate(u("///"), renamed).path,
              inFolder(u("document_template.docx")));
}

TEST_F(TemplateLibraryTest, RenameRefusals)
{
    const DocumentTemplateInfo mine = imported("Мой.docx");
    imported("Занято.docx");
    DocumentTemplateInfo missing = mine;
    missing.path = inFolder(u("Пропал.docx"));
    DocumentTemplateInfo outside = mine;
    outside.path = wordFile(u("Снаружи.docx"));

    struct Case
    {
        const char *name;
        QString newName;
        DocumentTemplateInfo info;
        const char *message;
    };
    // The refused cases are: a built-in; a blank name; a file that is gone; a file outside the
    // library, which gets the same not-found message; a name another user template holds; and
    // "dogovor s uchenikom", whose safe form matches a built-in's file name.
    const Case cases[] = {
        {"built-in", u("Новое"), builtIn("akt_zanyatiya.docx"),
         "Встроенный шаблон нельзя переименовать."},
        {"blank name", u("   "), mine, "Введите название шаблона."},
        {"missing file", u("Новое"), missing, "Файл шаблона не найден."},
        {"file outside the library", u("Новое"), outside, "Файл шаблона не найден."},
        {"name taken", u("Занято"), mine, "Шаблон с таким названием уже есть."},
        {"name of a built-in", u("dogovor s uchenikom"), mine,
         "Шаблон с таким названием уже есть."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectError<DocumentTemplateException>([&] { service.renameTemplate(c.newName, c.info); },
                                               c.message);
    }
    // Every refusal leaves both files in place.
    EXPECT_TRUE(QFile::exists(mine.path));
    EXPECT_TRUE(QFile::exists(outside.path));
}

TEST_F(TemplateLibraryTest, ReplaceSwapsTheContentAndLeavesNoSideFile)
{
    const DocumentTemplateInfo mine = imported("Мой.docx");
    const QString source = wordFile(u("Новый.docx"), "Новое содержание");

    // Replacing keeps the template's info and takes the source's bytes. The side file, named after
    // the template with ".replacement" added, must be gone afterwards.
    EXPECT_EQ(service.replaceTemplate(source, mine), mine);
    EXPECT_EQ(fileBytes(mine.path), fileBytes(source));
    EXPECT_FALSE(QFile::exists(mine.path + u(".replacement")));
}

TEST_F(TemplateLibraryTest, FailedReplaceKeepsTheOldContent)
{
    const DocumentTemplateInfo mine = imported("Мой.docx");
    const QByteArray before = fileBytes(mine.path);
    const QString good = wordFile(u("Новый.docx"), "Новое содержание");
    const QString notWord = plainFile(u("Сломанный.docx"));

    // A source that is not Word is refused, and the template's content stays as before.
    expectError<DocumentTemplateException>(
        [&] { service.replaceTemplate(notWord, mine); },
        "Не удалось прочитать DOCX. Выберите исправный файл Word.");
    EXPECT_EQ(fileBytes(mine.path), before);

    // The side file cannot be written when a folder stands in its place.
    ASSERT_TRUE(QDir().mkpath(mine.path + u(".replacement")));
    // Only the start of this message is fixed, so the exception is caught here and its prefix
    // checked instead of the whole text.
    try {
        service.replaceTemplate(good, mine);
        ADD_FAILURE() << "the replacement did not fail";
    } catch (const DocumentTemplateException &error) {
        EXPECT_TRUE(error.message().startsWith(u("Не удалось заменить шаблон: "))) << error.what();
    }
    // The failed write of the side file leaves the old content unchanged.
    EXPECT_EQ(fileBytes(mine.path), before);
}

TEST_F(TemplateLibraryTest, ReplaceRefusals)
{
    const DocumentTemplateInfo mine = imported("Мой.docx");
    const QString source = wordFile(u("Новый.docx"), "Новое содержание");
    DocumentTemplateInfo missing = mine;
    missing.path = inFolder(u("Пропал.docx"));
    DocumentTemplateInfo outside = mine;
    outside.path = wordFile(u("Снаружи.docx"), "Чужой файл");

    struct Case
    {
        const char *name;
        QString source;
        DocumentTemplateInfo info;
        const char *message;
    };
    // A built-in must be copied before it can be replaced. A missing template, a template outside
    // the library and a missing source all share the not-found message.
    const Case cases[] = {
        {"built-in", source, builtIn("dogovor_s_uchenikom.docx"),
         "Сначала создайте копию встроенного шаблона."},
        {"missing template", source, missing, "Файл шаблона не найден."},
        {"template outside the library", source, outside, "Файл шаблона не найден."},
        {"missing source", QDir(incoming()).filePath(u("нет.docx")), mine,
         "Файл шаблона не найден."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectError<DocumentTemplateException>([&] { service.replaceTemplate(c.source, c.info); },
                                               c.message);
    }
    // The refused file outside the library keeps its own content.
    EXPECT_NE(fileBytes(outside.path), fileBytes(source));
}

TEST_F(TemplateLibraryTest, RestoreWritesTheShippedContentBack)
{
    const DocumentTemplateInfo contract = builtIn("dogovor_s_uchenikom.docx");
    const QByteArray shipped = fileBytes(contract.path);
    {
        // Overwrites the built-in's file directly, outside the service.
        QFile file(contract.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("changed by hand");
    }

    // Restoring writes the shipped bytes back and returns the built-in's info, whose id is
    // "builtin_" followed by the file name.
    const DocumentTemplateInfo restored = service.restoreBuiltInTemplate(contract);

    EXPECT_EQ(fileBytes(contract.path), shipped);
    EXPECT_EQ(restored,
              (DocumentTemplateInfo {u("Договор с учеником"), contract.path, true,
                                     u("builtin_dogovor_s_uchenikom.docx")}));

    DocumentTemplateInfo unknown = contract;
    unknown.path = inFolder(u("svoj_shablon.docx"));
    // A library file that matches no built-in is refused, and so is a user template, with a
    // different message.
    expectError<DocumentTemplateException>([&] { service.restoreBuiltInTemplate(unknown); },
                                           "Встроенный шаблон не найден.");
    expectError<DocumentTemplateException>(
        [&] { service.restoreBuiltInTemplate(imported("Мой.docx")); },
        "Восстановить можно только встроенный шаблон.");
}

TEST_F(TemplateLibraryTest, DeleteRemovesOnlyUserTemplatesOfTheLibrary)
{
    const DocumentTemplateInfo mine = imported("Мой.docx");
    DocumentTemplateInfo outside = mine;
    outside.path = wordFile(u("Снаружи.docx"));

    // The service refuses to delete a built-in.
    expectError<DocumentTemplateException>(
        [&] { service.deleteTemplate(builtIn("akt_okazannyh_uslug.docx")); },
        "Встроенный шаблон нельзя удалить.");
    // A path outside the library counts as not found even though the file exists, and the file is
    // not removed.
    expectError<DocumentTemplateException>([&] { service.deleteTemplate(outside); },
                                           "Файл шаблона не найден.");
    EXPECT_TRUE(QFile::exists(outside.path));

    service.deleteTemplate(mine);
    EXPECT_FALSE(QFile::exists(mine.path));
    // Deleting a user template that is already gone raises nothing.
    EXPECT_NO_THROW(service.deleteTemplate(mine));
}

} // namespace
} // namespace kalinor::test
