#pragma once

#include "domain/tutor_models.h"

#include <QString>

#include <functional>

class QToolButton;
class QWidget;

namespace kalinor {

// What the header's controls call.
struct ProfileHeaderActions
{
    std::function<void()> edit; // "Править"
    std::function<void(StudentStatus)> setStatus; // an item of the status menu
};

// The profile's first row: the full name (large, bold) over `details` (at most 2 lines), then
// "Править", the status menu "Статус ученика" ("Восстановить" for an archived student, else
// "Активен", "Пауза" and "В архив"; item keys "active", "paused", "archived") and `closeButton`
// ("Закрыть"), which the header takes in. When the name and the buttons do not fit side by side
// in `width` (the room the header will have), the buttons go on a row above the name.
// Object names: "profile-name", "profile-details", "profile-edit", "profile-status",
// "profile-close".
QWidget *profileHeader(const Student &student, const QString &details, QToolButton *closeButton,
                       ProfileHeaderActions actions, int width, QWidget *parent);

} // namespace kalinor
