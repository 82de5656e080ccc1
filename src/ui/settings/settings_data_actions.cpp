#include "settings_data_actions.h"

namespace kalinor {

// Placeholder bodies, replaced by the operations.
SettingsDataActions::SettingsDataActions(SettingsInputs inputs, QWidget *anchor)
    : m_inputs(std::move(inputs))
    , m_anchor(anchor)
{ }

SettingsDataActions::~SettingsDataActions() = default;

void SettingsDataActions::exportBackup()
{ }
void SettingsDataActions::restoreLatestBackup()
{ }
void SettingsDataActions::chooseBackup()
{ }
void SettingsDataActions::exportFinancePdf()
{ }
void SettingsDataActions::exportCsv()
{ }
void SettingsDataActions::openExportsFolder()
{ }
void SettingsDataActions::deleteAllData()
{ }

} // namespace kalinor
