/*
 * Turns a name into a file-name fragment; each run of other characters becomes a single
 * underscore.
 */
#include "file_names.h"

#include <QRegularExpression>

namespace kalinor {

QString fileNamePart(const QString &name)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-zА-Яа-я0-9]+"));
    QString part = name;
    part.replace(other, QStringLiteral("_"));
    return part;
}

} // namespace kalinor
