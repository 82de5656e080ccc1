/*
 * Returns Qt's writable documents location, or the home folder when Qt reports none.
 */
#include "documents_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace kalinor {

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace kalinor
