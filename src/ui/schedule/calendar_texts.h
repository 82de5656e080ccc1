#pragma once

#include "domain/tutor_workspace.h"

#include <QString>

namespace kalinor {

// Hours of `minutes` with exactly one decimal and a decimal point: 90 -> "1.5", 120 -> "2.0".
QString hoursOneDecimal(qint64 minutes);
// Hours of `minutes` followed by " ч": whole when they divide by 60 ("2 ч"), else with one
// decimal ("1.5 ч").
QString hoursWithUnit(qint64 minutes);

// The full name of the lesson's student, or "Ученик" when the student is not loaded.
QString lessonStudentName(const TutorWorkspace &workspace, const Lesson &lesson);
// The lesson's duration and price: "60 мин · 1 500 ₽".
QString lessonDurationAndPrice(const Lesson &lesson);

} // namespace kalinor
