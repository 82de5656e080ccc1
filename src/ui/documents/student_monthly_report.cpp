#include "student_monthly_report.h"

namespace kalinor {

QCoro::Task<> saveStudentMonthlyReport(QWidget *, DocumentInputs, Student,
                                       std::shared_ptr<const TutorWorkspace>)
{
    co_return;
}

} // namespace kalinor
