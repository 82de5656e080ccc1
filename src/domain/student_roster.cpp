#include "student_roster.h"

#include "tutor_workspace.h"

namespace kalinor {
} // namespace kalinor
