#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

class QUrl;

namespace kalinor {

// The desktop's own file dialogs and file manager, for the places where the user picks a file or
// a folder. The dialogs are window-modal and awaited; each yields none when the user cancels.

// A save dialog in the documents folder proposing `defaultName`. `filter` is written as
// "Description (*.ext)|*.ext", pairs separated by "|"; Qt's form "Description (*.ext)" is derived
// from it.
QCoro::Task<std::optional<QString>> showSaveFileDialog(QString defaultName, QString filter,
                                                       QWidget *parent = nullptr);

// An open dialog in the documents folder for one existing Word file ("*.docx").
QCoro::Task<std::optional<QString>> pickDocxPath(QWidget *parent = nullptr);

// A folder dialog for the CSV export.
QCoro::Task<std::optional<QString>> showFolderBrowserDialog(QWidget *parent = nullptr);

// Opens the folder in the desktop's file manager.
void openFolder(const QString &path);

// Hands a ready text to the desktop's mail program (a "mailto:" address with the subject and the
// body), from which the user sends it or copies it on; nothing is sent by the program itself.
// False when the desktop has no program for it.
bool shareText(const QString &subject, const QString &text);

// Opens a web address in the desktop's browser. False when the desktop could not open it.
bool openWebAddress(const QUrl &address);

// Starts a letter to `address` with `subject` in the desktop's mail program. False when the
// desktop has no program for it.
bool writeMail(const QString &address, const QString &subject);

// "JSON backup (*.json)|*.json" -> "JSON backup (*.json)"; several pairs are joined by ";;".
QString qtFileFilter(const QString &filter);

} // namespace kalinor
