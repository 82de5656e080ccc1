#include "tutor_profile_dialog.h"

namespace kalinor {

QCoro::Task<bool> showTutorProfileDialog(QWidget *, TutorProfile,
                                         std::function<void(const QString &, const QString &)>)
{
    co_return false;
}

QString tutorProfileSummary(const TutorProfile &)
{
    return {};
}

} // namespace kalinor
