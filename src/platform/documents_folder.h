#pragma once

#include <QString>

namespace kalinor {

// The user's documents folder, where the database file and the program's folders live.
QString documentsFolder();

} // namespace kalinor
