#pragma once

#include "domain/clock.h"
#include "domain/lesson_series.h"
#include "domain/tutor_workspace.h"
#include "store/workspace_controller.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QWidget;

namespace kalinor {

// What the series update dialog needs from its caller.
struct LessonSeriesUpdateInputs
{
    std::shared_ptr<const TutorWorkspace> workspace;
    Lesson lesson; // the edited lesson; it must belong to a series
    // Raises kalinor::Error on refusal (nothing is changed then).
    std::function<LessonSeriesMutationResult(const BulkLessonSeriesUpdate &)> updateSeries;
    std::shared_ptr<const Clock> clock; // "now" for the protection of past lessons
};

// Shows "Изменить будущие занятия серии" and completes when it closes: the series' weekly slots
// to choose with their times, the duration and the topic, and every lesson of the series with
// why it may not be changed. Raises InvalidArgument "Занятие не входит в серию" for a lesson
// outside a series.
// Object names: "series-update-dialog", "update-weekday-N" and "update-weekday-N-time" (N the
// weekday 1...7), "update-series-duration", "update-series-topic", "series-lesson-<id>" (a
// lesson's row, its check box "series-lesson-<id>-check"), "series-update-error",
// "series-update-cancel", "series-update-save".
QCoro::Task<> showLessonSeriesUpdateDialog(QWidget *parent, LessonSeriesUpdateInputs inputs);

// The noun after a count: "занятие" (1, 21), "занятия" (2-4, 22), "занятий" (0, 5-20, 11-14).
QString lessonCountNoun(qint64 count);

} // namespace kalinor
