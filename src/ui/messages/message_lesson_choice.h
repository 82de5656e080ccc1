#pragma once

#include "domain/tutor_workspace.h"

#include <optional>

namespace kalinor {

class SelectField;

// Lists the lessons a message can be filled with in `field`: "Без занятия" first, then the
// student's lessons, the latest start first, each as its date (dd.MM.yyyy), " · " and its topic
// on one line. Chooses "Без занятия".
void fillMessageLessons(SelectField *field, const TutorWorkspace &workspace,
                        const QString &studentId);

// Chooses `lesson` in such a field, or "Без занятия" for none (or a lesson it does not list).
void chooseMessageLesson(SelectField *field, const std::optional<Lesson> &lesson);

// The lesson chosen in such a field; none for "Без занятия".
std::optional<Lesson> chosenMessageLesson(const SelectField *field,
                                          const TutorWorkspace &workspace);

} // namespace kalinor
