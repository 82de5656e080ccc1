#pragma once

#include "domain/tutor_workspace.h"
#include "ui/documents/document_export_dialog.h"
#include "ui/documents/document_inputs.h"
#include "ui/messages/message_preview_dialog.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <memory>
#include <optional>

class QWidget;

namespace kalinor {

// The student's next lesson: the earliest of its lessons that starts after `now` (the first of
// the snapshot among equal starts); none when nothing is ahead.
std::optional<Lesson> nextLessonOf(const TutorWorkspace &workspace, const QString &studentId,
                                   const QDateTime &now);

// The student's homework with the latest due date (the first of the snapshot among equal dates);
// none without homework.
std::optional<Homework> latestHomeworkOf(const TutorWorkspace &workspace, const QString &studentId);

// The documents of a lesson: its student (as stored in `workspace`), the lesson and the snapshot.
// None when the lesson's student is not in the snapshot.
std::optional<DocumentExportInputs>
lessonDocumentInputs(DocumentInputs documents, const Lesson &lesson,
                     std::shared_ptr<const TutorWorkspace> workspace);

// A message about a lesson: its student, the lesson, and the student's homework with the latest
// due date; the tutor's details read now. None when the lesson's student is not in the snapshot.
std::optional<MessagePreviewInputs>
lessonMessageInputs(const DocumentInputs &documents, const Lesson &lesson,
                    std::shared_ptr<const TutorWorkspace> workspace);

// A message to a student: the student's next lesson (after the clock's now) and homework with the
// latest due date; the tutor's details read now.
MessagePreviewInputs studentMessageInputs(const DocumentInputs &documents, const Student &student,
                                          std::shared_ptr<const TutorWorkspace> workspace);

// The schedule's lesson actions: the dialog "Создать документ" and the message preview for the
// lesson, over `parent`. Nothing opens when the lesson's student is not in the snapshot.
QCoro::Task<> showLessonDocuments(QWidget *parent, DocumentInputs documents, Lesson lesson,
                                  std::shared_ptr<const TutorWorkspace> workspace);
QCoro::Task<> showLessonMessage(QWidget *parent, DocumentInputs documents, Lesson lesson,
                                std::shared_ptr<const TutorWorkspace> workspace);

} // namespace kalinor
