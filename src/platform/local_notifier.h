#pragma once

#include <QDateTime>
#include <QString>

namespace kalinor {

// The desktop's facility for notifications shown at a later moment. Each call may throw when
// the desktop cannot do it; callers decide whether that matters.
class LocalNotifier
{
public:
    virtual ~LocalNotifier() = default;

    virtual void initialize() = 0;
    // Shows `text` at `moment`; a notification pending under the same id is replaced.
    virtual void schedule(int id, const QString &text, const QDateTime &moment) = 0;
    // Drops the notification pending under `id`, if any.
    virtual void cancel(int id) = 0;
};

} // namespace kalinor
