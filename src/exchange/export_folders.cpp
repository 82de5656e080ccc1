/*
 * Small file-system helpers for the export code: making a folder with its parents, writing a file
 * in one piece through AtomicFileOutput, and a digits-only timestamp for file names. A folder that
 * cannot be created raises Error with its path in native separators.
 */
#include "export_folders.h"

#include "domain/errors.h"
#include "exchange/atomic_file_output.h"

#include <QDir>

namespace kalinor {

void ensureFolder(const QString &folder)
{
    // mkpath also returns true when the folder already exists, so only a real failure throws.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Не удалось создать папку %1. Проверьте, что это место "
                                   "доступно для записи, или выберите другую папку.")
                        .arg(QDir::toNativeSeparators(folder)));
}

QString ensureExportDirectory(const QString &documentsFolder, const QString &name)
{
    const QString folder = QDir(documentsFolder).filePath(name);
    ensureFolder(folder);
    return folder;
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    AtomicFileOutput file(path);
    file.put(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    // Nothing reaches path until commit; an exception from put leaves the file as it was.
    file.commit();
}

QString fileTimestamp(const QDateTime &moment)
{
    // Taken in local time so the name follows the user's clock: 5 March 2026, 14:30:00 local gives
    // 20260305143000. The year is written without padding.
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
