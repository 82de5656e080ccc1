#pragma once

#include <QString>

class QWidget;

namespace kalinor {

// The version line of "О приложении": "Версия " and the program's version (with its build
// number), or "Версия недоступна" while the program does not know it.
QString versionText(const QString &applicationVersion);

// Opens a web address in the browser; when the desktop cannot, says so in a snack over the window
// of `anchor`: "Не удалось открыть ссылку: " and the address.
void openLink(QWidget *anchor, const QString &address);

// Starts a letter to support with the subject "Kalinor"; without a mail program the address goes
// to the clipboard instead, with "Email поддержки скопирован".
void writeToSupport(QWidget *anchor, const QString &address);

} // namespace kalinor
