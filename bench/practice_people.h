#pragma once

#include "practice_plan.h"
#include "practice_random.h"

namespace kalinor::bench {

// Fills in who the student is: names, contact, the contact person (for most of them) and a note.
// `number` makes the contacts without a phone distinct.
void describePerson(PlannedStudent &student, Dice &dice, int number);

} // namespace kalinor::bench
