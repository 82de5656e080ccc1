/*
 * Gathers the inputs for a lesson's documents and messages from an immutable workspace snapshot
 * and opens the matching dialog. The lesson paths look the lesson's student up in the snapshot.
 * When the student is missing they return an already finished task instead of opening anything.
 * `studentMessageInputs` needs no lookup because it is given the student.
 */
#include "lesson_documents.h"

#include <utility>

namespace kalinor {

namespace {

// An already finished task, so the show functions can return a task on the no-student path without
// being coroutines themselves.
QCoro::Task<> nothingToShow()
{
    co_return;
}

} // namespace

std::optional<Lesson> nextLessonOf(const TutorWorkspace &workspace, const QString &studentId,
                                   const QDateTime &now)
{
    const Lesson *next = nullptr;
    for (const Lesson &lesson : workspace.lessons()) {
        // The strict comparisons keep the first lesson met among equal starts. A lesson starting
        // exactly at `now` is not counted as ahead.
        if (lesson.studentId == studentId && lesson.startsAt > now
            && (!next || lesson.startsAt < next->startsAt))
            next = &lesson;
    }
    // The lesson is copied into the optional, so no pointer into the snapshot's list leaves the
    // function.
    return next ? std::optional<Lesson>(*next) : std::nullopt;
}

std::optional<Homework> latestHomeworkOf(const TutorWorkspace &workspace, const QString &studentId)
{
    const Homework *latest = nullptr;
    for (const Homework &homework : workspace.homeworks()) {
        // The strict `>` keeps the first homework met when several share the latest due date.
        if (homework.studentId == studentId && (!latest || homework.dueDate > latest->dueDate))
            latest = &homework;
    }
    return latest ? std::optional<Homework>(*latest) : std::nullopt;
}

std::optional<DocumentExportInputs>
lessonDocumentInputs(DocumentInputs documents, const Lesson &lesson,
                     std::shared_ptr<const TutorWorkspace> workspace)
{
    const Student *student = workspace->findStudent(lesson.studentId);
    if (!student)
        return std::nullopt;
    // `documents` and `workspace` are moved into the result, which is why both arrive by value.
    return DocumentExportInputs {std::move(documents), *student, lesson, std::move(workspace)};
}

std::optional<MessagePreviewInputs>
lessonMessageInputs(const DocumentInputs &documents, const Lesson &lesson,
                    std::shared_ptr<const TutorWorkspace> workspace)
{
    const Student *student = workspace->findStudent(lesson.studentId);
    if (!student)
        return std::nullopt;
    MessagePreviewInputs inputs;
    inputs.student = *student;
    inputs.profile = documents.tutorProfile();
    inputs.clock = documents.clock;
    inputs.homework = latestHomeworkOf(*workspace, student->id);
    inputs.lesson = lesson;
    inputs.workspace = std::move(workspace);
    return inputs;
}

MessagePreviewInputs studentMessageInputs(const DocumentInputs &documents, const Student &student,
                                          std::shared_ptr<const TutorWorkspace> workspace)
{
    MessagePreviewInputs inputs;
    inputs.student = student;
    inputs.profile = documents.tutorProfile();
    inputs.clock = documents.clock;
    inputs.homework = latestHomeworkOf(*workspace, student.id);
    // The clock of `documents` sets "now". With a clock reading 10:00, a lesson starting at 10:00
    // is not the next one, but one at 10:01 is.
    inputs.lesson = nextLessonOf(*workspace, student.id, documents.clock->now());
    inputs.workspace = std::move(workspace);
    return inputs;
}

QCoro::Task<> showLessonDocuments(QWidget *parent, DocumentInputs documents, Lesson lesson,
                                  std::shared_ptr<const TutorWorkspace> workspace)
{
    std::optional<DocumentExportInputs> inputs =
        lessonDocumentInputs(std::move(documents), lesson, std::move(workspace));
    // `lessonDocumentInputs` has already taken `documents` and `workspace`, so neither moved-from
    // value is read on this path.
    if (!inputs)
        return nothingToShow();
    return showDocumentExportDialog(parent, std::move(*inputs));
}

QCoro::Task<> showLessonMessage(QWidget *parent, DocumentInputs documents, Lesson lesson,
                                std::shared_ptr<const TutorWorkspace> workspace)
{
    // `documents` is passed by reference here because `lessonMessageInputs` only reads it.
    std::optional<MessagePreviewInputs> inputs =
        lessonMessageInputs(documents, lesson, std::move(workspace));
    if (!inputs)
        return nothingToShow();
    return showMessagePreviewDialog(parent, std::move(*inputs));
}

} // namespace kalinor
