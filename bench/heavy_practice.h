#pragma once

#include "domain/clock.h"
#include "domain/tutor_workspace.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kalinor::bench {

// What a snapshot of the heavy practice holds: the rows that are not deleted, and a few sums
// that show the file was read back as it was written.
struct HeavyPracticeCounts
{
    qsizetype students = 0;
    qsizetype lessons = 0;
    qsizetype homeworks = 0;
    qsizetype payments = 0;
    qsizetype expenses = 0;
    qsizetype lessonPackages = 0;
    qsizetype reminders = 0;
    qsizetype messageTemplates = 0;
    qsizetype services = 0;
    qsizetype studentServices = 0;
    qsizetype lessonSeries = 0;
    qsizetype lessonSeriesSlots = 0;
    qsizetype paidLessons = 0;
    qsizetype unpaidLessons = 0;
    qsizetype inPackageLessons = 0;
    qint64 balanceTotal = 0; // the students' balances added up
    TaxSettings taxSettings;
};

// The clock the practice is written and opened with; it stands at 2025-10-01 12:00 Moscow time.
std::shared_ptr<const Clock> heavyPracticeClock();

// Creates the database file at `path`, which must not exist yet, with eight years of a busy
// practice: 200 students, 30,000 lessons, 30,000 payments and the rest. The rows are the same on
// every run and on every machine.
HeavyPracticeCounts writeHeavyPractice(const QString &path);

// Writes the practice to the new file at `path` and reads it back through the store.
TutorWorkspace writeAndLoadHeavyPractice(const QString &path);

// Runs the benchmarks in the practice's time zone unless TZ names another.
void useMoscowTimeUnlessSet();

// How a loaded snapshot differs from the counts; empty when it agrees.
QStringList heavyPracticeMismatches(const TutorWorkspace &workspace,
                                    const HeavyPracticeCounts &expected);

} // namespace kalinor::bench
