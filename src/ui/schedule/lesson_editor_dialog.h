#pragma once

#include "domain/student_search.h"
#include "domain/tutor_workspace.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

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
    // Stores a service made in the editor's own service form and gives the snapshot that holds
    // it with its id; raises kalinor::Error on failure. Optional: without it the form is not
    // offered.
    std::function<std::pair<QString, std::shared_ptr<const TutorWorkspace>>(
        const TeachingServiceDraft &)>
        createService;
};

// The full-screen editor of one new lesson: student, service, date and time, duration, discount
// and price with its explanation, topic, and a warning about overlapping lessons.
// Object names: "lesson-student" (the search field), "lesson-service", "lesson-date",
// "lesson-time", "lesson-duration", "lesson-discount-choice", "lesson-discount", "lesson-price",
// "lesson-price-explanation", "lesson-topic", "lesson-conflicts", "lesson-save", "lesson-cancel",
// "lesson-no-services" (the card shown when the student has no service, with "lesson-add-service"
// that opens the service form over the editor and chooses the new service).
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
