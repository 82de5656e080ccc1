#include "student_services_editor.h"

namespace kalinor {

QCoro::Task<> showStudentServicesEditor(QWidget *, SaveStudentServices, QString,
                                        std::shared_ptr<const TutorWorkspace>)
{
    co_return;
}

} // namespace kalinor
