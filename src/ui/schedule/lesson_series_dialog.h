#pragma once

#include "domain/clock.h"
#include "domain/lesson_series.h"
#include "domain/student_search.h"
#include "domain/tutor_workspace.h"
#include "store/workspace_controller.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kalinor {

// What the series dialog needs from its caller.
struct LessonSeriesDialogInputs
{
    std::shared_ptr<const TutorWorkspace> workspace;
    std::shared_ptr<const Clock> clock; // the period ends 30 days after today
    QDate date; // the first day of the period
    // Stores the series; raises kalinor::Error on refusal.
    std::function<LessonSeriesMutationResult(const LessonSeriesDraft &)> createSeries;
    std::optional<QString> initialStudentId;
    std::function<QString(const QuickStudentDraft &)> createStudent; // optional; the new id
    std::function<void()> openServices; // optional
};

// Shows the dialog "Серия занятий" (the form and the live preview of every lesson it will
// create) and completes when it closes.
// Object names: "lesson-series-dialog", "series-student-search", "series-service",
// "series-no-services", "series-open-services", "series-start-date", "series-end-date",
// "weekday-N" and "weekday-N-time" (N the weekday 1...7), "series-duration", "series-topic",
// "series-price", "series-discount-choice", "series-discount-value", "series-preview",
// "series-preview-<YYYY-MM-DD>-<HH>-<MM>" (a preview row's check box), "series-error",
// "series-confirm-conflicts", "series-cancel", "series-save".
QCoro::Task<> showLessonSeriesDialog(QWidget *parent, LessonSeriesDialogInputs inputs);

} // namespace kalinor
