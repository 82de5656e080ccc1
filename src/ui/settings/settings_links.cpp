/*
 * Small helpers for the "О приложении" tiles: the version line, opening a web address with a snack
 * on failure, and starting a support letter that falls back to the clipboard.
 */
#include "settings_links.h"

#include "platform/native_dialogs.h"
#include "ui/kit/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace kalinor {

QString versionText(const QString &applicationVersion)
{
    // An empty version yields the fixed "Версия недоступна"; otherwise the version is appended
    // after "Версия ".
    if (applicationVersion.isEmpty())
        return QStringLiteral("Версия недоступна");
    return QStringLiteral("Версия ") + applicationVersion;
}

void openLink(QWidget *anchor, const QString &address)
{
    if (!openWebAddress(QUrl(address)))
        SnackBar::show(anchor, QStringLiteral("Не удалось открыть ссылку: ") + address);
}

void writeToSupport(QWidget *anchor, const QString &address)
{
    if (writeMail(address, QStringLiteral("Kalinor")))
        return;
    // Copying the address means the user still has it when no mail program opens.
    QGuiApplication::clipboard()->setText(address);
    SnackBar::show(anchor, QStringLiteral("Email поддержки скопирован"));
}

} // namespace kalinor
