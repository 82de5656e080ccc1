#pragma once

#include "domain/student_search.h"
#include "domain/tutor_workspace.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace kalinor {

// A new lesson as the editor hands it over.
struct NewLesson
{
    QString studentId;
    QDateTime startsAt;
    qint64 durationMinutes = 0;
    QString topic;
    qint64 price = 0;
};

// What the lesson editor needs from its caller.
struct LessonEditorInputs
{
    std::shared_ptr<const TutorWorkspace> workspace;
    QDateTime moment; // the day, and the time when it is not midnight
    std::function<void(const NewLesson &)> addLesson; // raises kalinor::Error on failure
    std::optional<QString> initialStudentId;
    std::function<QString(const QuickStudentDraft &)> createStudent; // optional; the new id
    std::function<void()> openServices; // optional
};

// The full-screen editor of one new lesson: student, service, date and time, duration, discount
// and price with its explanation, topic, and a warning about overlapping lessons.
// Object names: "lesson-student" (the search field), "lesson-service", "lesson-date",
// "lesson-time", "lesson-duration", "lesson-discount-choice", "lesson-discount", "lesson-price",
// "lesson-price-explanation", "lesson-topic", "lesson-conflicts", "lesson-save", "lesson-cancel",
// "lesson-no-services" (the card shown when the student has no service).
class LessonEditorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LessonEditorDialog(LessonEditorInputs inputs, QWidget *parent = nullptr);
    ~LessonEditorDialog() override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Shows the editor and completes when it closes.
QCoro::Task<> showLessonEditorDialog(QWidget *parent, LessonEditorInputs inputs);

} // namespace kalinor
