#pragma once

#include "ui/kit/info_card.h"
#include "ui/kit/row_button.h"

#include <QString>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace kalinor {

class BusyRing;

// One row of the settings: an icon, the title and the subtitle below it, and a chevron. The whole
// row is the button that runs its action; its accessible name is the title, its description the
// subtitle. A tile without an action only shows (no chevron, no focus, no clicks). While busy, a
// small turning ring stands in place of the chevron and the description says the work is under
// way. Object name "settings-tile-<key>".
class SettingsTile : public RowButton
{
    Q_OBJECT

public:
    SettingsTile(const QString &key, const QString &icon, const QString &title,
                 const QString &subtitle, std::function<void()> action, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setSubtitle(const QString &subtitle);
    QString subtitle() const;
    void setIcon(const QString &icon);
    QString iconName() const { return m_iconName; }

    void setBusy(bool busy);
    bool isBusy() const;

private:
    void describe();

    QString m_iconName;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_chevron = nullptr;
    BusyRing *m_ring = nullptr;
};

// A card of the settings: its title in bold and its items below, 8 apart.
class SettingsSection : public InfoCard
{
    Q_OBJECT

public:
    explicit SettingsSection(const QString &title, QWidget *parent = nullptr);

    SettingsTile *addTile(SettingsTile *tile);
    void addItem(QWidget *item);

private:
    QVBoxLayout *m_column;
};

} // namespace kalinor
