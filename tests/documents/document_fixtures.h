#pragma once

#include "documents/tutor_profile.h"
#include "domain/tutor_models.h"
#include "support/fixed_clock.h"

#include <memory>

namespace kalinor::test {

// The moment the document tests run at: 18 September 2026, 12:00 local time.
QDateTime fixtureNow();
std::shared_ptr<FixedClock> fixtureClock();

// Анна Игоревна Смирнова: English, default price 1800, balance -500, her mother Ольга Петровна
// as the contract party.
Student fixtureStudent();

// A lesson of that student on 21 September 2026 at 16:00, priced 2000.
Lesson fixtureLesson();

// Every field of the tutor's profile filled.
TutorProfile fixtureProfile();

} // namespace kalinor::test
