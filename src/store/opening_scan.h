#pragma once

// What opening the store reads of the payments and the lessons, each in one pass: the lessons'
// payment statuses to correct, the legacy data to bring up to date, and the long lists' sizes.

#include "sums_by_text.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace SQLite {
class Database;
}

namespace kalinor {

// Each named lesson's paid sum as the status check counts it (paid lesson payments not in a
// package and not archived; other payments count 0), whether a paid payment still waits to be
// linked, and how many payments are not archived. SQLite evaluates every condition, so the
// values are its own.
struct PaymentScan
{
    SumsByText paidByLesson;
    bool waitingForLink = false;
    qsizetype activeRows = 0;
    // False when a value is not of the kind the schema stores (an id that is not text, an amount
    // that is not an integer) or a sum overflows: then SQLite's grouped query decides instead.
    bool exact = true;
};

// A lesson whose stored payment status differs from the one its paid sum gives.
struct StatusCorrection
{
    QString lessonId;
    QString status;
};

struct LessonScan
{
    // None when a value is not of the kind the schema stores: SQLite's grouped query decides.
    std::optional<QList<StatusCorrection>> corrections;
    qsizetype activeRows = 0; // lessons not archived
    bool basePriceMissing = false; // a lesson with a price but no base price (older layouts)
    QSet<QString> studentsWithUnassignedLessons; // students with lessons without a service
};

struct OpeningScan
{
    PaymentScan payments;
    LessonScan lessons;
};

PaymentScan scanPayments(SQLite::Database &db);
// The lessons, with the statuses their sums in `payments` give.
LessonScan scanLessons(SQLite::Database &db, const PaymentScan &payments);

} // namespace kalinor
