#include "student_profile.h"

#include "tutor_workspace.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <vector>

namespace kalinor {

namespace {

// A moment as a number that orders like its local date and time: the snapshot holds local
// times, whose calendar parts need no conversion, while one to milliseconds since the epoch
// asks the time zone each time.
qint64 momentKey(const QDateTime &moment)
{
    constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;
    return moment.date().toJulianDay() * msecsPerDay + moment.time().msecsSinceStartOfDay();
}

// The records, newest first: each record's key is computed once, and records of the same moment
// keep their order.
template<typename T> QList<T> newestFirst(const QList<const T *> &records, QDateTime T::*moment)
{
    std::vector<std::pair<qint64, const T *>> keyed;
    keyed.reserve(std::size_t(records.size()));
    for (const T *record : records)
        keyed.emplace_back(momentKey(record->*moment), record);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<T> sorted;
    sorted.reserve(records.size());
    for (const auto &[key, record] : keyed)
        sorted.append(*record);
    return sorted;
}

} // namespace

StudentProfileData studentProfileData(const TutorWorkspace &workspace, const QString &studentId)
{
    // The snapshot holds neither archived lessons, payments and homework nor deleted packages:
    // the store leaves them out when it loads.
    StudentProfileData data;
    QList<const Lesson *> lessons;
    // The store loads lessons oldest first: taken from the end, they are mostly in order.
    const QList<Lesson> &allLessons = workspace.lessons();
    for (auto it = allLessons.crbegin(); it != allLessons.crend(); ++it) {
        if (it->studentId != studentId)
            continue;
        lessons.append(&*it);
        if (it->status == LessonStatus::completed)
            ++data.completedLessons;
    }
    data.lessons = newestFirst(lessons, &Lesson::startsAt);

    QList<const Payment *> payments;
    for (const Payment &payment : workspace.payments()) {
        if (payment.studentId == studentId)
            payments.append(&payment);
    }
    data.payments = newestFirst(payments, &Payment::paidAt);

    for (const Homework &homework : workspace.homeworks()) {
        if (homework.studentId == studentId)
            data.homeworks.append(homework);
    }
    std::stable_sort(data.homeworks.begin(), data.homeworks.end(),
                     [](const Homework &a, const Homework &b) { return a.dueDate < b.dueDate; });

    QList<const LessonPackage *> packages;
    for (const LessonPackage &package : workspace.lessonPackages()) {
        if (package.studentId != studentId)
            continue;
        packages.append(&package);
        if (package.status == LessonPackageStatus::active)
            data.lessonsLeftInPackages += package.remainingLessons();
    }
    data.packages = newestFirst(packages, &LessonPackage::paidAt);
    return data;
}

} // namespace kalinor
