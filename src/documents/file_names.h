#pragma once

#include <QString>

namespace kalinor {

// A name for use in a file name: every run of characters other than Latin and Russian letters
// and digits becomes "_".
QString fileNamePart(const QString &name);

} // namespace kalinor
