#pragma once

#include "ui/kit/info_card.h"
#include "ui/kit/row_button.h"

#include <QString>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace kalinor {

// One row of the settings: an icon, the title and the subtitle below it, and a chevron. The whole
// row is the button that runs its action; its accessible name is the title, its description the
// subtitle. Object name "settings-tile-<key>".
class SettingsTile : public RowButton
{
    Q_OBJECT

public:
    SettingsTile(const QString &key, const QString &icon, const QString &title,
                 const QString &subtitle, std::function<void()> action, QWidget *parent = nullptr);

    void setSubtitle(const QString &subtitle);
    QString subtitle() const;

private:
    QLabel *m_subtitle;
};

// A card of the settings: its title in bold and its tiles below, 8 apart.
class SettingsSection : public InfoCard
{
    Q_OBJECT

public:
    explicit SettingsSection(const QString &title, QWidget *parent = nullptr);

    SettingsTile *addTile(SettingsTile *tile);

private:
    QVBoxLayout *m_column;
};

} // namespace kalinor
