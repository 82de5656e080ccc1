#include "export_folders.h"

#include "domain/errors.h"

#include <QDir>

namespace kalinor {

QString ensureExportDirectory(const QString &documentsFolder, const QString &name)
{
    const QString folder = QDir(documentsFolder).filePath(name);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Не удалось создать папку ") + folder);
    return folder;
}

QString fileTimestamp(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    return QString::number(date.year())
        + QStringLiteral("%1%2%3%4%5")
              .arg(date.month(), 2, 10, QLatin1Char('0'))
              .arg(date.day(), 2, 10, QLatin1Char('0'))
              .arg(time.hour(), 2, 10, QLatin1Char('0'))
              .arg(time.minute(), 2, 10, QLatin1Char('0'))
              .arg(time.second(), 2, 10, QLatin1Char('0'));
}

} // namespace kalinor
