#pragma once

#include "domain/tutor_models.h"

#include <functional>

class QWidget;

namespace kalinor {

// The rows of the profile's sections, named "profile-<lesson|payment|package|homework>-<id>".
// They only show their record; the homework row's menu reports the key of the chosen item
// ("edit", "done", "skipped", "assigned", "archive"). Each is made in its parent, the card of its
// section: a widget moved into another parent has its style worked out again.

// The start as dd.mm.yyyy HH:MM in a narrow column, the topic (or "Без темы"), the status and
// the price.
QWidget *profileLessonItem(const Lesson &lesson, QWidget *parent);
// The paid date, the purpose and the amount.
QWidget *profilePaymentItem(const Payment &payment, QWidget *parent);
// The title with the status chip, the share used as a bar, "Осталось N из M" with the price, and
// "Действует до " with the last day.
QWidget *profilePackageItem(const LessonPackage &package, QWidget *parent);
// The due date, the text, the status and the menu "Действия с заданием" (object name
// "profile-homework-menu-<id>").
QWidget *profileHomeworkItem(const Homework &homework, QWidget *parent,
                             std::function<void(const QString &key)> chosen);

} // namespace kalinor
