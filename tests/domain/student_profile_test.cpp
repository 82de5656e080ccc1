/*
 * Checks studentProfileData, which takes a TutorWorkspace built from a Data value and a student
 * id. It returns that student's lessons, payments, homework and packages, each sorted its own way,
 * plus a count of completed lessons and the lessons still left in active packages. Each test fills
 * only the Data lists it needs through the builders below and moves the Data into the workspace.
 * It then compares record ids in result order, so both membership and order are checked.
 */
#include "domain/student_profile.h"
#include "domain/tutor_workspace.h"

#include "support/printers.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kalinor {
namespace {

const QString me = QStringLiteral("st-me");
const QString other = QStringLiteral("st-other");

// Builds a local date-time from calendar parts; the minute defaults to 0 so whole-hour times stay
// short.
QDateTime at(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

Lesson lesson(const char *id, const QString &studentId, const QDateTime &startsAt,
              LessonStatus status = LessonStatus::planned)
{
    Lesson l;
    l.id = QString::fromLatin1(id);
    l.studentId = studentId;
    l.startsAt = startsAt;
    l.status = status;
    return l;
}

// The amount is fixed at 1000 because only the owner and the time matter to the profile's
// ordering.
Payment payment(const char *id, const QString &studentId, const QDateTime &paidAt)
{
    Payment p;
    p.id = QString::fromLatin1(id);
    p.studentId = studentId;
    p.paidAt = paidAt;
    p.amount = 1000;
    return p;
}

Homework homework(const char *id, const QString &studentId, QDate due)
{
    Homework h;
    h.id = QString::fromLatin1(id);
    h.studentId = studentId;
    h.dueDate = due;
    return h;
}

// By default this is an active package of 8 lessons with none used; the lessons-left test
// overrides status and both counts.
LessonPackage package(const char *id, const QString &studentId, const QDateTime &paidAt,
                      LessonPackageStatus status = LessonPackageStatus::active, qint64 total = 8,
                      qint64 used = 0)
{
    LessonPackage p;
    p.id = QString::fromLatin1(id);
    p.studentId = studentId;
    p.paidAt = paidAt;
    p.status = status;
    p.totalLessons = total;
    p.usedLessons = used;
    return p;
}

// Keeps the records' order, so comparing with an expected list also checks the sorting.
template<typename T> QStringList ids(const QList<T> &records)
{
    QStringList result;
    for (const T &record : records)
        result.append(record.id);
    return result;
}

QStringList list(std::initializer_list<const char *> names)
{
    QStringList result;
    for (const char *name : names)
        result.append(QString::fromLatin1(name));
    return result;
}

TEST(StudentProfileData, ListsTheStudentsOwnRowsInTheirOrders)
{
    TutorWorkspace::Data data;
    // In no particular order, with another student's rows between them; same days at other
    // times and a later day at an earlier time, so that the date and the time both count.
    data.lessons = {
        lesson("l-mid", me, at(2026, 3, 10, 15)),       lesson("x-1", other, at(2027, 1, 1, 10)),
        lesson("l-old", me, at(2025, 12, 31, 23, 30)),  lesson("l-late", me, at(2026, 3, 11, 9)),
        lesson("l-morning", me, at(2026, 3, 10, 9, 5)),
    };
    data.payments = {
        payment("p-old", me, at(2026, 1, 5, 12)),
        payment("x-2", other, at(2026, 6, 1, 12)),
        payment("p-new", me, at(2026, 2, 1, 8)),
        payment("p-same-day", me, at(2026, 2, 1, 7, 59)),
    };
    data.homeworks = {
        homework("h-late", me, QDate(2026, 4, 1)),
        homework("h-early", me, QDate(2026, 3, 1)),
        homework("x-3", other, QDate(2026, 1, 1)),
        homework("h-mid", me, QDate(2026, 3, 15)),
    };
    data.lessonPackages = {
        package("k-old", me, at(2025, 9, 1, 10)),
        package("k-new", me, at(2026, 2, 1, 10)),
        package("x-4", other, at(2026, 5, 1, 10)),
    };
    const TutorWorkspace workspace(std::move(data));

    // Lessons run newest first: l-late (11 March 09:00), l-mid (10 March 15:00), l-morning (10
    // March 09:05), l-old (31 December 2025). x-1 is newer than all of them but belongs to another
    // student and is dropped. Payments are also newest first, with p-new one minute after
    // p-same-day. Homework runs from the earliest due date, and packages run from the newest paid.
    const StudentProfileData profile = studentProfileData(workspace, me);
    EXPECT_EQ(ids(profile.lessons), list({"l-late", "l-mid", "l-morning", "l-old"}));
    EXPECT_EQ(ids(profile.payments), list({"p-new", "p-same-day", "p-old"}));
    EXPECT_EQ(ids(profile.homeworks), list({"h-early", "h-mid", "h-late"}));
    EXPECT_EQ(ids(profile.packages), list({"k-new", "k-old"}));

    // An id with no rows yields four empty lists rather than an error.
    const StudentProfileData nobody = studentProfileData(workspace, QStringLiteral("st-none"));
    EXPECT_TRUE(nobody.lessons.isEmpty());
    EXPECT_TRUE(nobody.payments.isEmpty());
    EXPECT_TRUE(nobody.homeworks.isEmpty());
    EXPECT_TRUE(nobody.packages.isEmpty());
}

TEST(StudentProfileData, CountsCompletedLessonsOfTheStudentOnly)
{
    TutorWorkspace::Data data;
    data.lessons = {
        lesson("l-1", me, at(2026, 3, 1, 10), LessonStatus::completed),
        lesson("l-2", me, at(2026, 3, 2, 10), LessonStatus::planned),
        lesson("l-3", me, at(2026, 3, 3, 10), LessonStatus::completed),
        lesson("l-4", me, at(2026, 3, 4, 10), LessonStatus::canceled),
        lesson("l-5", me, at(2026, 3, 5, 10), LessonStatus::moved),
        lesson("x-1", other, at(2026, 3, 6, 10), LessonStatus::completed),
    };
    const TutorWorkspace workspace(std::move(data));

    const StudentProfileData profile = studentProfileData(workspace, me);
    // All five of the student's lessons are listed whatever their status. Only the two completed
    // ones are counted, and the other student's completed lesson counts nowhere.
    EXPECT_EQ(profile.lessons.size(), 5);
    EXPECT_EQ(profile.completedLessons, 2);
}

TEST(StudentProfileData, LessonsLeftCountOnlyWhatActivePackagesStillHold)
{
    struct Case
    {
        const char *name;
        LessonPackageStatus status;
        qint64 total, used, left;
    };
    const Case cases[] = {
        {"active, 3 of 8 used", LessonPackageStatus::active, 8, 3, 5},
        {"active, all used", LessonPackageStatus::active, 4, 4, 0},
        {"active, more used than bought", LessonPackageStatus::active, 4, 6, 0},
        {"finished", LessonPackageStatus::finished, 8, 3, 0},
        {"expired", LessonPackageStatus::expired, 8, 3, 0},
    };
    TutorWorkspace::Data all;
    qint64 sum = 0;
    // Each case is checked in a workspace holding just its own package. It is then added to one
    // shared workspace to check that the field sums over all of the student's packages.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TutorWorkspace::Data data;
        data.lessonPackages = {package("k", me, at(2026, 1, 1, 10), c.status, c.total, c.used)};
        const TutorWorkspace workspace(std::move(data));
        // An active package gives total minus used, floored at zero, so 4 bought and 6 used gives
        // 0. Finished and expired packages give 0 even with 5 lessons unused.
        EXPECT_EQ(studentProfileData(workspace, me).lessonsLeftInPackages, c.left);
        // The case name serves as the package id, so the ids in the shared workspace all differ.
        all.lessonPackages.append(
            package(c.name, me, at(2026, 1, 1, 10), c.status, c.total, c.used));
        sum += c.left;
    }
    // Another student's active package adds nothing.
    all.lessonPackages.append(
        package("x", other, at(2026, 1, 1, 10), LessonPackageStatus::active, 10, 0));
    const TutorWorkspace workspace(std::move(all));
    EXPECT_EQ(studentProfileData(workspace, me).lessonsLeftInPackages, sum);
    // Pins the total at 5, which comes from the single active 8-minus-3 package, so the summed
    // check cannot pass on an all-zero sum.
    EXPECT_EQ(sum, 5);
}

} // namespace
} // namespace kalinor
