/*
 * Fills a select field with one student's lessons, moves its choice to a given lesson, and reads
 * the choice back as a copy of the workspace's lesson. Every item carries the lesson id as its
 * data, so the three functions meet only through that id.
 */
#include "message_lesson_choice.h"

#include "domain/formatters.h"
#include "ui/kit/select_field.h"

#include <algorithm>

namespace kalinor {

void fillMessageLessons(SelectField *field, const TutorWorkspace &workspace,
                        const QString &studentId)
{
    QList<const Lesson *> lessons;
    for (const Lesson &lesson : workspace.lessons()) {
        if (lesson.studentId == studentId)
            lessons.append(&lesson);
    }
    // Newest start first; the stable sort keeps workspace order for lessons that start at the same
    // moment.
    std::stable_sort(lessons.begin(), lessons.end(),
                     [](const Lesson *a, const Lesson *b) { return a->startsAt > b->startsAt; });
    field->clear();
    field->addItem(QStringLiteral("Без занятия"), QString());
    for (const Lesson *lesson : std::as_const(lessons)) {
        const QString topic = lesson->topic.simplified();
        field->addItem(dateText(lesson->startsAt.date()) + QStringLiteral(" · ")
                           + (topic.isEmpty() ? QStringLiteral("Без темы") : topic),
                       lesson->id);
    }
    field->setCurrentIndex(0);
}

void chooseMessageLesson(SelectField *field, const std::optional<Lesson> &lesson)
{
    // findData gives -1 for an absent id, and std::max turns that into 0, the leading "Без
    // занятия" item.
    field->setCurrentIndex(lesson ? std::max(0, field->findData(lesson->id)) : 0);
}

std::optional<Lesson> chosenMessageLesson(const SelectField *field, const TutorWorkspace &workspace)
{
    const Lesson *lesson = workspace.findLesson(field->currentData().toString());
    if (!lesson)
        return std::nullopt;
    return *lesson;
}

} // namespace kalinor
