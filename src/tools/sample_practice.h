#pragma once

#include <QDate>

namespace kalinor {

class LocalTutorDatabase;

// Fills an empty database with a small, plausible practice around `today` (students with their
// services and terms, this week's lessons, payments, a package, homework, reminders, expenses),
// for looking at the screens. Never used on the user's own data.
void writeSamplePractice(LocalTutorDatabase &db, QDate today);

} // namespace kalinor
