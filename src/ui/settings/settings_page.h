#pragma once

#include "settings_inputs.h"

#include <QWidget>

#include <memory>

namespace kalinor {

class SettingsDataActions;

// The page "Настройки" in four sections: "Практика" (the services), "Приватность" (where the data
// live, the theme, the cloud, the privacy policy, the templates, the tutor's details, backups and
// their reminder, the move to the new version, restores, diagnostics and the wipe), "Экспорт"
// (finance PDF, CSV, the exports folder) and "О приложении" (version, links, support). The data
// tiles run the settings' data actions, one at a time: the running one turns busy and the others
// ignore presses meanwhile. The message templates and the diagnostics open in place of the
// settings, with "Назад" to return. The page follows the controller's changes in place.
// Object names: "settings-page", its tiles "settings-tile-<key>" (services, storage, theme, cloud,
// privacy, messages, documents, tutor, backup, migration, restore-latest, choose-backup,
// diagnostics, wipe, finance-pdf, csv, exports-folder, about, privacy-link, offer-link, support),
// the backup reminder "settings-backup-reminder", the places of the pages opened over it
// "settings-messages" and "settings-diagnostics", each with "settings-back".
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPage(SettingsInputs inputs, QWidget *parent = nullptr);
    ~SettingsPage() override;

    // Shows the controller's current snapshot.
    void refresh();

    // The message templates or the diagnostics in place of the settings, and back.
    void openMessageTemplates();
    void openDiagnostics();
    void closeSubPage();

private:
    // Shows `content` in place of the settings, under "Назад"; `name` names its place.
    void openSubPage(const QString &name, QWidget *content);
    // Runs a data action unless one is under way.
    void runData(void (SettingsDataActions::*action)());

    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor
