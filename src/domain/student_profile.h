#pragma once

#include "tutor_models.h"

#include <QList>
#include <QString>

namespace kalinor {

class TutorWorkspace;

// What the student's profile shows, computed once from a snapshot.
struct StudentProfileData
{
    QList<Lesson> lessons; // newest start first
    QList<Payment> payments; // not archived, newest payment first
    QList<Homework> homeworks; // earliest due date first
    QList<LessonPackage> packages; // newest purchase first
    qint64 completedLessons = 0; // lessons with status completed
    qint64 lessonsLeftInPackages = 0; // over the active packages, total − used where not negative
};

StudentProfileData studentProfileData(const TutorWorkspace &workspace, const QString &studentId);

} // namespace kalinor
