/*
 * Works out, per service id, how many distinct students hold terms for the service and whether any
 * terms, lesson or series names it. It makes one pass over each collection of the snapshot.
 */
#include "service_usage.h"

#include <QSet>

namespace kalinor {

QHash<QString, ServiceUsage> serviceUsage(const TutorWorkspace &workspace)
{
    QHash<QString, ServiceUsage> usage;
    // There is a set per service, so a student with two terms for the same service counts once.
    // Set sizes go into the result only after all three loops.
    QHash<QString, QSet<QString>> students;
    for (const StudentService &terms : workspace.studentServices()) {
        usage[terms.serviceId].used = true;
        students[terms.serviceId].insert(terms.studentId);
    }
    for (const Lesson &lesson : workspace.lessons()) {
        if (lesson.serviceId)
            usage[*lesson.serviceId].used = true;
    }
    for (const LessonSeries &series : workspace.lessonSeries())
        usage[series.serviceId].used = true;
    for (auto it = students.cbegin(); it != students.cend(); ++it)
        usage[it.key()].assignedStudents = int(it.value().size());
    return usage;
}

} // namespace kalinor
