/*
 * Decides whether a backup reminder is due and draws the settings tile that controls it. The free
 * functions turn the stored setting texts into BackupReminderSettings, read the last-backup time,
 * and derive the overdue flag and the subtitle from those and the clock's now; the tile calls them
 * in refresh. The tile is first drawn with default settings and reads the stored switch and
 * interval once, on its first show. On each switch or chip click it updates its in-memory
 * settings, redraws, then writes the one changed key through the controller.
 */
#include "settings_backup_reminder.h"

#include "domain/clock.h"
#include "domain/errors.h"
#include "exchange/tutor_backup_service.h"
#include "store/stored_time.h"
#include "store/workspace_controller.h"
#include "ui/kit/buttons.h"
#include "ui/kit/choice_chips.h"
#include "ui/kit/icons.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/switch_toggle.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace kalinor {

namespace {

// The keys under which load reads and save writes the switch and the interval; the switch is
// stored as "true" or "false", the interval as its number of days.
const QString enabledKey = QStringLiteral("backup_reminder_enabled");
const QString intervalKey = QStringLiteral("backup_reminder_interval_days");
// The only intervals accepted; their order matches the three chip labels, so a chip index is an
// index into this array, e.g. index 1 is 14 days.
constexpr std::array<int, 3> intervals {7, 14, 30};
constexpr int defaultInterval = intervals[0];
// One day in milliseconds (86 400 000), used both to count whole days since the last backup and to
// add the interval to it.
constexpr qint64 dayMs = 24 * 60 * 60 * 1000;
constexpr int iconSize = 24;
constexpr int optionsIndent = 56;

QString dateLabel(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

BackupReminderSettings backupReminderSettings(const std::optional<QString> &enabled,
                                              const std::optional<QString> &intervalDays)
{
    BackupReminderSettings settings;
    // Compared as an optional, so an absent setting gives false, just like any text other than
    // exactly "true".
    settings.enabled = enabled == QStringLiteral("true");
    bool isNumber = false;
    // An absent text leaves isNumber false; a present one is trimmed first, so " 14 " gives 14,
    // while "21" or "abc" fails the check below and the struct's 7 days stay.
    const int stored = intervalDays ? intervalDays->trimmed().toInt(&isNumber) : 0;
    if (isNumber && std::find(intervals.cbegin(), intervals.cend(), stored) != intervals.cend())
        settings.intervalDays = stored;
    return settings;
}

std::optional<QDateTime> lastBackupTime(const std::optional<QString> &stored)
{
    // Blank or whitespace-only text counts as no backup rather than being handed to the parser.
    if (!stored || stored->trimmed().isEmpty())
        return std::nullopt;
    return parseStoredDateTime(stored->trimmed());
}

bool backupOverdue(const BackupReminderSettings &settings, const std::optional<QDateTime> &last,
                   const QDateTime &now)
{
    if (!settings.enabled)
        return false;
    if (!last)
        return true;
    // Integer division truncates, so only whole days count: 6 days 23 hours after the last backup
    // with a 7-day interval gives 6, not overdue; exactly 7 days gives 7, overdue. A last time
    // after now gives a negative count and is not overdue.
    return last->msecsTo(now) / dayMs >= settings.intervalDays;
}

QString backupReminderSubtitle(const BackupReminderSettings &settings,
                               const std::optional<QDateTime> &last, const QDateTime &now)
{
    const QString lastText = last ? QStringLiteral("последний бэкап ") + dateLabel(*last)
                                  : QStringLiteral("последний бэкап не отмечен");
    if (!settings.enabled)
        return QStringLiteral("Выключено, ") + lastText + QLatin1Char('.');
    if (backupOverdue(settings, last, now))
        return QStringLiteral("Пора создать JSON-бэкап, ") + lastText + QLatin1Char('.');
    // Reached only when the reminder is on and not overdue, and an enabled reminder without a last
    // backup is always overdue, so last is present here; e.g. a backup on day 10 with 14 days
    // gives day 24.
    const QDateTime next = last->addMSecs(settings.intervalDays * dayMs);
    return QStringLiteral("Каждые %1 дней, следующий контроль %2.")
        .arg(settings.intervalDays)
        .arg(dateLabel(next));
}

BackupReminderTile::BackupReminderTile(WorkspaceController &controller,
                                       std::shared_ptr<const Clock> clock,
                                       std::function<void()> backupNow, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_clock(std::move(clock))
    , m_icon(new QLabel(this))
    , m_switch(new SwitchToggle(QStringLiteral("Напоминать о резервной копии"), this))
    , m_options(new QWidget(this))
    , m_intervals(new ChoiceChips(
          {QStringLiteral("7 дн."), QStringLiteral("14 дн."), QStringLiteral("30 дн.")}, m_options))
{
    setObjectName(QStringLiteral("settings-backup-reminder"));
    m_icon->setObjectName(QStringLiteral("backup-reminder-icon"));
    m_switch->setObjectName(QStringLiteral("backup-reminder-switch"));
    m_intervals->setObjectName(QStringLiteral("backup-reminder-interval"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 10, 6, 10);
    column->setSpacing(8);
    auto *line = new QHBoxLayout;
    line->setSpacing(14);
    line->addWidget(m_icon, 0, Qt::AlignTop);
    line->addWidget(m_switch, 1);
    column->addLayout(line);

    // One row that wraps when narrow: the caption, the chips and the button.
    auto *options = new QVBoxLayout(m_options);
    // The column already has a left margin of 8, so subtracting it here puts the options row
    // optionsIndent (56) from the tile's edge.
    options->setContentsMargins(optionsIndent - 8, 0, 0, 0);
    auto *row = new FlowRow(8, 8, m_options);
    row->setOneLineMinimum(true);
    QLabel *caption = roleLabel(QStringLiteral("Интервал:"), "caption", row);
    // Level with the chips' labels.
    caption->setMinimumHeight(m_intervals->sizeHint().height());
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(caption);
    row->addWidget(m_intervals);
    QPushButton *now =
        outlinedButton(QStringLiteral("Создать сейчас"), QStringLiteral("backup"), row);
    now->setObjectName(QStringLiteral("backup-reminder-now"));
    // Keeps the button from acting as a dialog's default button, so Enter in a surrounding dialog
    // does not start a backup.
    now->setAutoDefault(false);
    row->addWidget(now);
    options->addWidget(row);
    column->addWidget(m_options);

    connect(m_switch, &QAbstractButton::clicked, this, &BackupReminderTile::switchTo);
    connect(m_intervals, &ChoiceChips::chipClicked, this, &BackupReminderTile::chooseInterval);
    connect(now, &QPushButton::clicked, this, [backupNow = std::move(backupNow)] { backupNow(); });
    // Draws the tile with the default settings (off, 7 days) and the stored last backup; the
    // stored switch and interval are read only when the tile is first shown.
    refresh();
}

void BackupReminderTile::showEvent(QShowEvent *event)
{
    // m_loaded makes the stored settings load on the first show only; later shows keep the
    // in-memory values.
    if (!m_loaded)
        load();
    QWidget::showEvent(event);
}

void BackupReminderTile::load()
{
    m_loaded = true;
    m_settings = backupReminderSettings(m_controller.getAppSetting(enabledKey),
                                        m_controller.getAppSetting(intervalKey));
    refresh();
}

void BackupReminderTile::refresh()
{
    // The last backup time is read from the controller on every refresh, so a backup made since
    // shows after the next refresh call.
    const std::optional<QDateTime> last =
        lastBackupTime(m_controller.getAppSetting(QString(backupLastCreatedAtSettingKey)));
    const QDateTime now = m_clock->now();
    const bool overdue = backupOverdue(m_settings, last, now);
    const ThemePalette &theme = Theme::palette();
    m_icon->setPixmap(overdue ? materialPixmap(QStringLiteral("warning"), theme.error, iconSize)
                              : materialPixmap(QStringLiteral("notifications_active"),
                                               theme.onSurfaceVariant, iconSize));
    m_icon->setProperty("overdue", overdue);
    m_switch->setChecked(m_settings.enabled);
    m_switch->setSupportingText(backupReminderSubtitle(m_settings, last, now));
    // intervalDays only ever holds a value from intervals (the default 7, a checked stored value,
    // or a chip's value), so the search always finds it and the index is 0, 1 or 2.
    const auto chosen = std::find(intervals.cbegin(), intervals.cend(), m_settings.intervalDays);
    m_intervals->setCurrentIndex(int(chosen - intervals.cbegin()));
    m_options->setVisible(m_settings.enabled);
}

void BackupReminderTile::save(const QString &key, const QString &value)
{
    try {
        // Errors of type Error become a snack and are not rethrown; m_settings and the screen
        // already show the new value and keep it even when saving failed.
        m_controller.saveAppSetting(key, value);
    } catch (const Error &error) {
        SnackBar::show(this, error.message());
    }
}

void BackupReminderTile::switchTo(bool enabled)
{
    m_settings.enabled = enabled;
    // Redrawn before saving, so the switch, icon and subtitle change at once, whatever the outcome
    // of the save.
    refresh();
    save(enabledKey, enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

void BackupReminderTile::chooseInterval(int index)
{
    // at() throws std::out_of_range for an index outside 0..2 instead of reading past the array.
    m_settings.intervalDays = intervals.at(std::size_t(index));
    refresh();
    save(intervalKey, QString::number(m_settings.intervalDays));
}

} // namespace kalinor
