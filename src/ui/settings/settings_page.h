#pragma once

#include "settings_inputs.h"

#include <QWidget>

#include <memory>

namespace kalinor {

// The page "Настройки": the services entry ("Услуги и цены") and the templates and the tutor's
// details ("Шаблоны сообщений", "Шаблоны документов", "Реквизиты преподавателя"). The message
// templates open in place of the settings, with "Назад" to return. The page follows the
// controller's changes in place.
// Object names: "settings-page", its tiles "settings-tile-<services|messages|documents|tutor>",
// "settings-messages" (the templates page's place) with "settings-back".
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPage(SettingsInputs inputs, QWidget *parent = nullptr);
    ~SettingsPage() override;

    // Shows the controller's current snapshot.
    void refresh();

    // The message templates in place of the settings, and back.
    void openMessageTemplates();
    void closeMessageTemplates();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor
