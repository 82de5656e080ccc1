#include "lesson_package_dialog.h"

namespace kalinor {

QCoro::Task<> showAddLessonPackageDialog(QWidget *, AddLessonPackage, Student,
                                         std::shared_ptr<const Clock>)
{
    co_return;
}

} // namespace kalinor
