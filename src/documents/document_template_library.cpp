/*
 * Manages the folder of DOCX templates: it lists, imports, copies, renames, replaces, restores
 * built-ins and deletes. A source file is read as Word XML before it is copied, and writes go
 * through writeFileAtomically. Rename, replace and delete refuse built-in templates and pass user
 * paths through libraryFile. libraryFile accepts only a .docx file that sits directly in the
 * templates folder. Failures the user must see are thrown as DocumentTemplateException.
 */
#include "document_template_service.h"

#include "documents/built_in_document_templates.h"
#include "documents/docx_archive.h"
#include "exchange/export_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kalinor {

namespace {

[[noreturn]] void refuse(const char *message)
{
    throw DocumentTemplateException(QString::fromUtf8(message));
}

const char *const notFound = "Файл шаблона не найден.";

bool hasDocxExtension(const QString &fileName)
{
    // The check ignores case, so .DOCX and .Docx also count.
    return fileName.toLower().endsWith(QLatin1StringView(".docx"));
}

// Writes the bytes back over a template after a failed replacement. The atomic write leaves
// the old file in place when it fails itself, so a second failure changes nothing.
void putBack(const QString &path, const QByteArray &bytes)
{
    // Errors from this write are swallowed, so the caller's original exception is the one that
    // propagates.
    try {
        writeFileAtomically(path, bytes);
    } catch (const Error &) { }
}

} // namespace

QList<DocumentTemplateInfo> DocumentTemplateService::listTemplates() const
{
    // Built-ins are ensured before the folder is read, so a built-in deleted by hand appears again
    // in the listing.
    ensureBuiltInTemplates();
    const QDir folder(templatesFolder());
    // Hidden files are included. The filter keeps only .docx names. The stable case-insensitive
    // sort keeps names that differ only by case in the folder's own order.
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    names.removeIf([](const QString &name) { return !hasDocxExtension(name); });
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    QList<DocumentTemplateInfo> templates;
    for (const QString &name : std::as_const(names))
        templates.append({displayName(name), folder.filePath(name), isBuiltIn(name), {}});
    return templates;
}

std::optional<DocumentTemplateInfo>
DocumentTemplateService::importTemplate(const QString &sourcePath) const
{
    // An empty path means nothing was chosen; it gives no template rather than an error.
    if (sourcePath.isEmpty())
        return std::nullopt;
    readWordXml(sourcePath);
    const std::optional<QByteArray> bytes = readFileBytes(sourcePath);
    if (!bytes)
        refuse("Не удалось прочитать DOCX. Выберите исправный файл Word.");
    ensureBuiltInTemplates();
    const QString name = uniqueFileName(templatesFolder(), QFileInfo(sourcePath).fileName());
    const QString path = QDir(templatesFolder()).filePath(name);
    writeFileAtomically(path, *bytes);
    return DocumentTemplateInfo {displayName(name), path, false, {}};
}

DocumentTemplateInfo DocumentTemplateService::copyTemplate(const DocumentTemplateInfo &source) const
{
    if (!QFileInfo(source.path).isFile())
        refuse(notFound);
    readWordXml(source.path);
    const std::optional<QByteArray> bytes = readFileBytes(source.path);
    if (!bytes)
        refuse("Не удалось прочитать DOCX. Выберите исправный файл Word.");
    const QString folder = ensureTemplatesDirectory();
    const QString name = uniqueFileName(
        folder,
        safeFileName(source.displayName + QStringLiteral(" — копия")) + QStringLiteral(".docx"));
    const QString path = QDir(templatesFolder()).filePath(name);
    writeFileAtomically(path, *bytes);
    // The copy's explicit id is user_ followed by the clock in microseconds, for example user_1700
    // at time 1700.
    return {displayName(name), path, false,
            QStringLiteral("user_") + QString::number(m_clock->nowMicroseconds())};
}

DocumentTemplateInfo
DocumentTemplateService::renameTemplate(const QString &newName,
                                        const DocumentTemplateInfo &source) const
{
    if (source.isBuiltIn || isBuiltIn(source.path))
        refuse("Встроенный шаблон нельзя переименовать.");
    if (newName.trimmed().isEmpty())
        refuse("Введите название шаблона.");
    // A path outside the templates folder is refused before anything is renamed.
    const QString path = libraryFile(source.path);
    const QString targetName = safeFileName(newName) + QStringLiteral(".docx");
    // Renaming to the current file name changes nothing and returns the source unchanged.
    if (targetName == QFileInfo(path).fileName())
        return source;
    const QString target = QDir(templatesFolder()).filePath(targetName);
    // A user template never takes the file name of a built-in one, even when that file was
    // deleted by hand: the next listing would write the built-in beside it.
    if (QFileInfo::exists(target) || isBuiltIn(targetName))
        refuse("Шаблон с таким названием уже есть.");
    if (!QFile::rename(path, target))
        throw Error(QStringLiteral("Не удалось переименовать файл ")
                    + QDir::toNativeSeparators(path));
    // The result has no explicit id, so its id becomes the new file name in lower case.
    return userTemplateAt(target);
}

DocumentTemplateInfo
DocumentTemplateService::replaceTemplate(const QString &sourcePath,
                                         const DocumentTemplateInfo &target) const
{
    if (target.isBuiltIn || isBuiltIn(target.path))
        refuse("Сначала создайте копию встроенного шаблона.");
    const QString path = libraryFile(target.path);
    if (!QFileInfo(sourcePath).isFile())
        refuse(notFound);
    readWordXml(sourcePath);
    const std::optional<QByteArray> replacement = readFileBytes(sourcePath);
    // The current bytes are read before any write, so putBack can restore them if the replacement
    // fails.
    const std::optional<QByteArray> previous = readFileBytes(path);
    if (!replacement)
        refuse("Не удалось прочитать DOCX. Выберите исправный файл Word.");
    if (!previous)
        refuse(notFound);

    // The new bytes are first written to a side file and read back as Word XML. Only bytes that
    // pass that round trip are written over the template, which is then read once more.
    const QString sideFile = path + QStringLiteral(".replacement");
    const auto removeSideFile = [&sideFile] {
        if (QFileInfo(sideFile).isFile())
            QFile::remove(sideFile);
    };
    try {
        writeFileAtomically(sideFile, *replacement);
        readWordXml(sideFile);
        const std::optional<QByteArray> written = readFileBytes(sideFile);
        if (!written)
            throw Error(QStringLiteral("не удалось прочитать ")
                        + QDir::toNativeSeparators(sideFile));
        writeFileAtomically(path, *written);
        readWordXml(path);
    } catch (const DocumentTemplateException &) {
        putBack(path, *previous);
        removeSideFile();
        throw;
    } catch (const Error &error) {
        putBack(path, *previous);
        removeSideFile();
        throw DocumentTemplateException(QStringLiteral("Не удалось заменить шаблон: ")
                                        + error.message());
    } catch (const std::exception &error) {
        putBack(path, *previous);
        removeSideFile();
        throw DocumentTemplateException(QStringLiteral("Не удалось заменить шаблон: ")
                                        + QString::fromUtf8(error.what()));
    }
    removeSideFile();
    return target;
}

DocumentTemplateInfo
DocumentTemplateService::restoreBuiltInTemplate(const DocumentTemplateInfo &builtIn) const
{
    if (!builtIn.isBuiltIn)
        refuse("Восстановить можно только встроенный шаблон.");
    const QFileInfo file(builtIn.path);
    const auto &records = builtInDocumentTemplates();
    const auto record = std::find_if(records.cbegin(), records.cend(),
                                     [&file](const BuiltInDocumentTemplate &candidate) {
                                         return candidate.fileName == file.fileName();
                                     });
    // Only the templates folder's own copy is restored; a path elsewhere is not a built-in.
    if (record == records.cend()
        || file.absoluteDir().canonicalPath() != QDir(ensureTemplatesDirectory()).canonicalPath())
        refuse("Встроенный шаблон не найден.");
    const QString path = QDir(templatesFolder()).filePath(record->fileName);
    // The built-in is regenerated from its recorded body and title, overwriting whatever file has
    // that name in the folder.
    writeFileAtomically(path, createDocxBytes(record->body, record->title));
    return {record->title, path, true, QStringLiteral("builtin_") + record->fileName};
}

void DocumentTemplateService::deleteTemplate(const DocumentTemplateInfo &userTemplate) const
{
    if (userTemplate.isBuiltIn || isBuiltIn(userTemplate.path))
        refuse("Встроенный шаблон нельзя удалить.");
    // The existence check uses the raw path, so deleting a file that is already gone succeeds
    // without error.
    if (!QFileInfo::exists(userTemplate.path))
        return;
    const QString path = libraryFile(userTemplate.path);
    if (!QFile::remove(path))
        throw Error(QStringLiteral("Не удалось удалить файл ") + QDir::toNativeSeparators(path));
}

// Accepts only an existing .docx file whose resolved folder is the templates folder itself.
// Symlinked or relative spellings of the folder pass; subfolders and other places do not. A
// missing templates folder has an empty canonical path and refuses every file.
QString DocumentTemplateService::libraryFile(const QString &path) const
{
    const QFileInfo file(path);
    const QString folder = QDir(templatesFolder()).canonicalPath();
    if (path.isEmpty() || !file.isFile() || !hasDocxExtension(file.fileName()) || folder.isEmpty()
        || file.absoluteDir().canonicalPath() != folder)
        refuse(notFound);
    return QDir(templatesFolder()).filePath(file.fileName());
}

DocumentTemplateInfo DocumentTemplateService::userTemplateAt(const QString &path) const
{
    const QString name = QFileInfo(path).fileName();
    return {displayName(name), path, false, {}};
}

} // namespace kalinor
