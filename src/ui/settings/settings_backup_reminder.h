#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace kalinor {

class ChoiceChips;
class Clock;
class SwitchToggle;
class WorkspaceController;

// The settings of the backup reminder as stored: the switch and the interval in days.
struct BackupReminderSettings
{
    bool enabled = false;
    int intervalDays = 7;
};

// The reminder's settings from the stored texts: on exactly for "true"; an interval of 7, 14 or 30
// days, anything else (absent, not a number, another number) counting as 7.
BackupReminderSettings backupReminderSettings(const std::optional<QString> &enabled,
                                              const std::optional<QString> &intervalDays);

// The last backup from its stored UTC text, in local time; none when absent or unreadable.
std::optional<QDateTime> lastBackupTime(const std::optional<QString> &stored);

// A switched-on reminder is overdue without any backup, or when the whole days since the last one
// reach the interval.
bool backupOverdue(const BackupReminderSettings &settings, const std::optional<QDateTime> &last,
                   const QDateTime &now);

// The line under the reminder's title: off, overdue, or the date of the next check.
QString backupReminderSubtitle(const BackupReminderSettings &settings,
                               const std::optional<QDateTime> &last, const QDateTime &now);

// The reminder on the settings page: the switch "Напоминать о резервной копии" with a bell (a
// warning sign in the error colour when a backup is overdue) and, while on, the interval chips
// and "Создать сейчас". The switch and the interval are read when the tile is first shown and
// saved at every change; the last backup is read again at every refresh.
// Object names: "settings-backup-reminder", "backup-reminder-switch",
// "backup-reminder-interval", "backup-reminder-now", the icon "backup-reminder-icon".
class BackupReminderTile : public QWidget
{
    Q_OBJECT

public:
    BackupReminderTile(WorkspaceController &controller, std::shared_ptr<const Clock> clock,
                       std::function<void()> backupNow, QWidget *parent = nullptr);

    // Reads the last backup again and redraws.
    void refresh();

    BackupReminderSettings settings() const { return m_settings; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void save(const QString &key, const QString &value);
    void switchTo(bool enabled);
    void chooseInterval(int index);

    WorkspaceController &m_controller;
    std::shared_ptr<const Clock> m_clock;
    BackupReminderSettings m_settings;
    bool m_loaded = false;
    QLabel *m_icon;
    SwitchToggle *m_switch;
    QWidget *m_options;
    ChoiceChips *m_intervals;
};

} // namespace kalinor
