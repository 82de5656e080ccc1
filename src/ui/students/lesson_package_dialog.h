#pragma once

#include "domain/clock.h"
#include "domain/tutor_models.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>

#include <functional>
#include <memory>

class QWidget;

namespace kalinor {

// Stores a sold package with its payment; raises kalinor::Error on refusal.
using AddLessonPackage =
    std::function<void(const QString &studentId, const QString &title, qint64 totalLessons,
                       qint64 price, const QDateTime &paidAt, QDate validUntil)>;

// "Новый абонемент": title, number of lessons, price (the student's default price × 4), "Оплата: "
// (now) and "До: " (now + 60 days). Completes when it closes.
// Object names: "package-dialog", "package-title", "package-count", "package-price",
// "package-paid", "package-valid", "package-error", "package-cancel", "package-save".
QCoro::Task<> showAddLessonPackageDialog(QWidget *parent, AddLessonPackage addLessonPackage,
                                         Student student, std::shared_ptr<const Clock> clock);

} // namespace kalinor
