#include "student_profile_dialog.h"

namespace kalinor {

QCoro::Task<> showStudentProfileDialog(QWidget *, StudentProfileInputs)
{
    co_return;
}

} // namespace kalinor
