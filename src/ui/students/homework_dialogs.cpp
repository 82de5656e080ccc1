#include "homework_dialogs.h"

namespace kalinor {

QCoro::Task<> showAddHomeworkDialog(QWidget *, AddHomework, Student, std::shared_ptr<const Clock>)
{
    co_return;
}

QCoro::Task<> showEditHomeworkDialog(QWidget *, Homework, UpdateHomework)
{
    co_return;
}

} // namespace kalinor
