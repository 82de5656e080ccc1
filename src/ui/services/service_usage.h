#pragma once

#include "domain/tutor_workspace.h"

#include <QHash>
#include <QString>

namespace kalinor {

// How one catalogue service is used, as the services page tells it.
struct ServiceUsage
{
    // Distinct students who have terms for the service.
    int assignedStudents = 0;
    // A student's terms, a lesson or a lesson series names the service.
    bool used = false;
};

// The usage of every service the snapshot's student terms, lessons and series name; a service
// that nothing names is absent (nobody assigned, not used).
QHash<QString, ServiceUsage> serviceUsage(const TutorWorkspace &workspace);

} // namespace kalinor
