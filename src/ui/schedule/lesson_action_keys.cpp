/*
 * Maps each lesson action to a stable string key for object names, and builds a lesson's action
 * menu with the payment entry's label depending on how much of the lesson is paid.
 */
#include "lesson_action_keys.h"

namespace kalinor {

QString lessonActionKey(LessonAction action)
{
    switch (action) {
    case LessonAction::documents:
        return QStringLiteral("documents");
    case LessonAction::message:
        return QStringLiteral("message");
    case LessonAction::edit:
        return QStringLiteral("edit");
    case LessonAction::done:
        return QStringLiteral("done");
    case LessonAction::move:
        return QStringLiteral("move");
    case LessonAction::payment:
        return QStringLiteral("payment");
    case LessonAction::cancel:
        return QStringLiteral("cancel");
    case LessonAction::archive:
        return QStringLiteral("archive");
    }
    // Reached only for a value outside the enum, giving an empty key.
    return {};
}

QList<LessonMenuEntry> lessonMenuEntries(const Lesson &lesson, const TutorWorkspace &workspace,
                                         bool documentsAvailable, bool messageAvailable)
{
    QList<LessonMenuEntry> entries;
    if (documentsAvailable)
        entries.append({LessonAction::documents, QStringLiteral("Документы")});
    if (messageAvailable)
        entries.append({LessonAction::message, QStringLiteral("Сообщение")});
    // Example: 500 paid and 1000 still due shows "Доплатить"; nothing paid, or nothing left, shows
    // "Оплата".
    const bool partlyPaid = workspace.lessonPaidAmount(lesson.id) >= 1
        && workspace.lessonRemainingAmount(lesson) >= 1;
    // The six fixed entries always follow the optional two, in this order.
    entries.append({
        {LessonAction::edit, QStringLiteral("Редактировать")},
        {LessonAction::done, QStringLiteral("Проведено")},
        {LessonAction::move, QStringLiteral("Перенести")},
        {LessonAction::payment,
         partlyPaid ? QStringLiteral("Доплатить") : QStringLiteral("Оплата")},
        {LessonAction::cancel, QStringLiteral("Отменить")},
        {LessonAction::archive, QStringLiteral("В архив")},
    });
    return entries;
}

} // namespace kalinor
