#include "student_profile.h"

#include "tutor_workspace.h"

namespace kalinor {
} // namespace kalinor
