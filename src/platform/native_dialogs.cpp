#include "native_dialogs.h"

#include "documents_folder.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroSignal>

namespace kalinor {

QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        if (description.contains(QLatin1Char('(')) || patterns.isEmpty())
            filters.append(description);
        else
            filters.append(description + QStringLiteral(" (")
                           + patterns.split(QLatin1Char(';')).join(QLatin1Char(' '))
                           + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

// Shows the dialog without a nested event loop and yields the first chosen path.
QCoro::Task<std::optional<QString>> chosenPath(QFileDialog *dialog)
{
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    const QStringList chosen = dialog->selectedFiles();
    // Resumed from inside the dialog's own signal: it may only go once that has returned.
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.front().trimmed().isEmpty())
        co_return std::nullopt;
    co_return chosen.front();
}

} // namespace

QCoro::Task<std::optional<QString>> showSaveFileDialog(QString defaultName, QString filter,
                                                       QWidget *parent)
{
    // The dialog starts where the program keeps the user's files, not in the folder the program
    // happened to be started from.
    auto *dialog = new QFileDialog(parent, QString(), documentsFolder(), qtFileFilter(filter));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(defaultName);
    co_return co_await chosenPath(dialog);
}

QCoro::Task<std::optional<QString>> pickDocxPath(QWidget *parent)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Выберите файл Word"), documentsFolder(),
                                   qtFileFilter(QStringLiteral("Word Document (*.docx)|*.docx")));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    co_return co_await chosenPath(dialog);
}

QCoro::Task<std::optional<QString>> showFolderBrowserDialog(QWidget *parent)
{
    auto *dialog =
        new QFileDialog(parent, QStringLiteral("Выберите папку для сохранения CSV-файлов"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    co_return co_await chosenPath(dialog);
}

void openFolder(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace {

// A "mailto:" address. Every character outside the unreserved set is percent-encoded, spaces as
// %20 and line breaks as %0A: mail programs read the address literally.
bool openMail(const QString &recipient, const QString &subject, const QString &body)
{
    QByteArray address = QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(recipient, "@")
        + QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(subject);
    if (!body.isEmpty())
        address += QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(body);
    return QDesktopServices::openUrl(QUrl::fromEncoded(address, QUrl::StrictMode));
}

} // namespace

bool shareText(const QString &subject, const QString &text)
{
    return openMail({}, subject, text);
}

bool openWebAddress(const QUrl &address)
{
    return address.isValid() && QDesktopServices::openUrl(address);
}

bool writeMail(const QString &address, const QString &subject)
{
    return openMail(address, subject, {});
}

} // namespace kalinor
