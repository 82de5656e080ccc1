#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace kalinor {

// The dialog "Переименовать шаблон": the field "Название" filled with `currentName` and focused,
// "Отмена" and "Сохранить". Yields the name typed (as typed; the library checks it) or none
// when cancelled.
// Object names: "template-rename-dialog", "template-rename-name", "template-rename-cancel",
// "template-rename-save".
QCoro::Task<std::optional<QString>> askTemplateName(QWidget *parent, const QString &currentName);

} // namespace kalinor
