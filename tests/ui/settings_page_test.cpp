/*
 * Drives the settings page built by the fixture's inputs and checks what a person sees and what
 * each press stores or calls. SettingsPageTest opens the page inside the fixture's window, finds
 * tiles by the object name "settings-tile-" plus a key, and finds dialogs and the snack bar among
 * the window's children. Each test changes stored settings or services through the controller,
 * calls settle so the page can react, and then compares titles, subtitles, accessibility texts,
 * focus and the fixture's counters. The reminder rules are also checked directly through the free
 * functions at the test clock's moment.
 */
#include "exchange/cloud_sync.h"
#include "exchange/tutor_backup_service.h"
#include "file_dialogs.h"
#include "settings_fixture.h"
#include "store/stored_time.h"
#include "store/workspace_controller.h"
#include "support/url_recorder.h"
#include "ui/kit/choice_chips.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/switch_toggle.h"
#include "ui/messages/message_templates_page.h"
#include "ui/settings/build_info.h"
#include "ui/settings/database_diagnostics_page.h"
#include "ui/settings/settings_backup_reminder.h"
#include "ui/settings/settings_links.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/settings_tiles.h"
#include "widget_input.h"

#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <optional>

namespace kalinor::test {
namespace {

// Clicks the button `name` inside `root`.
void click(QWidget *root, const char *name)
{
    // A missing button is passed over without a click, so the caller's later checks are what fail.
    if (auto *button = child<QAbstractButton>(root, name))
        QTest::mouseClick(button, Qt::LeftButton);
}

// Adds a page on top of the fixture's window; openPage must run before any helper that reads
// `page`.
class SettingsPageTest : public SettingsScreenTest
{
protected:
    // A test that stops early can leave a save dialog or a dialog frame open; both are closed and
    // the event loop settled before the base teardown releases the window.
    void TearDown() override
    {
        if (QFileDialog *files = openFileDialog())
            files->reject();
        closeOpenDialogs();
        settle();
        SettingsScreenTest::TearDown();
    }

    // The page is a child of the window and takes its size, so the width given here is the width
    // the layout gets; 360 is used for the narrow check.
    void openPage(int width = 1000)
    {
        window->resize(width, window->height());
        page = new SettingsPage(inputs(), window.get());
        page->resize(window->size());
        page->show();
        settle();
    }

    // Returns null when no tile carries that key, which the tests check with ASSERT_NE before use.
    SettingsTile *tile(const char *key) const
    {
        return page->findChild<SettingsTile *>(QStringLiteral("settings-tile-")
                                               + QLatin1StringView(key));
    }

    // The visible tiles of the page whose title reads `title`.
    QList<SettingsTile *> tilesTitled(const QString &title) const
    {
        // Hidden tiles are left out, so tiles under an open sub-page do not count.
        QList<SettingsTile *> found;
        for (SettingsTile *each : page->findChildren<SettingsTile *>()) {
            if (each->isVisible() && each->title() == title)
                found.append(each);
        }
        return found;
    }

    DialogFrame *openDialog(const char *name) const
    {
        // Only a visible frame counts, so a closed frame that still exists as a child gives
        // nullptr here.
        for (auto *dialog : window->findChildren<DialogFrame *>(QLatin1StringView(name))) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    QString snack() const
    {
        SnackBar *current = SnackBar::current(window.get());
        // An empty string means no snack bar is showing, which lets tests wait for the text to
        // appear.
        return current ? current->text() : QString();
    }

    std::optional<QString> setting(const QString &key) const
    {
        // nullopt means the key was never stored.
        return controller->getAppSetting(key);
    }

    SettingsPage *page = nullptr;
};

// Every tile stands in its section in order, reached by its title with its subtitle and icon; the
// services count leaves out the archived one, and a profile with only the INN reads as that.
TEST_F(SettingsPageTest, TilesShowTheirTitlesSubtitlesAndIconsInOrder)
{
    // Two active services plus an archived third one, so the services subtitle must count 2, not
    // 3.
    for (const char *name : {"Математика", "Физика"})
        controller->createService(
            TeachingServiceDraft {utf8(name), 60, {LessonPricingMode::fixed, 1800}});
    controller->archiveService(controller->createService(
        TeachingServiceDraft {utf8("Химия"), 45, {LessonPricingMode::fixed, 900}}));
    // Only the INN is stored, so the tutor subtitle reads just "ИНН 123" with no name part.
    controller->saveAppSetting(QStringLiteral("tutor_inn"), QStringLiteral("123"));
    openPage();

    struct Case
    {
        const char *key;
        const char *icon;
        const char *title;
        QString subtitle;
    };
    // The array order is also the expected reading order down the page.
    const Case cases[] = {
        {"services", "school", "Услуги и цены",
         utf8("2 активные услуги · длительность, ставка и архив")},
        {"storage", "folder_copy", "Где хранятся данные",
         utf8("ПК и Android используют разные локальные базы. Перед переустановкой нужен "
              "JSON-бэкап.")},
        {"theme", "contrast", "Тема приложения", utf8("Светлая")},
        {"cloud", "cloud_off", "Синхронизация выключена",
         utf8("Облако включается только по явному согласию.")},
        {"privacy", "description", "Политика конфиденциальности",
         utf8("Правила сбора, хранения и защиты персональных данных.")},
        {"messages", "message", "Шаблоны сообщений",
         utf8("Редактирование шаблонов напоминаний об оплате и занятиях.")},
        {"documents", "article", "Шаблоны документов",
         utf8("DOCX: предпросмотр, переменные, копии и замена файлов.")},
        {"tutor", "badge", "Реквизиты преподавателя", utf8("ИНН 123")},
        {"backup", "backup", "Резервная копия JSON",
         utf8("Сохраняет учеников, занятия, оплаты, задания и напоминания в файл.")},
        {"migration", "system_update", "Переход на Kalinor 2.0",
         utf8("Новая версия использует другую подпись Android. Создайте JSON-бэкап перед "
              "установкой и восстановите его после.")},
        {"restore-latest", "restore", "Восстановить последний бэкап",
         utf8("Заменяет текущие локальные данные последним JSON-файлом из папки backups.")},
        {"choose-backup", "file_open", "Выбрать JSON-бэкап",
         utf8("Показывает список доступных резервных копий для восстановления.")},
        {"diagnostics", "health_and_safety", "Диагностика базы",
         utf8("Проверить файл базы, таблицы, связи и счетчики данных.")},
        {"wipe", "delete", "Полное удаление данных",
         utf8("Удаляет локальные карточки, занятия, задания и оплаты.")},
        {"finance-pdf", "picture_as_pdf", "PDF-финансы за месяц",
         utf8("Доход, долги, предоплаты, НПД 4%/6% и список оплат.")},
        {"csv", "table_chart", "CSV",
         utf8("Экспорт учеников, занятий, оплат, заданий, абонементов и напоминаний.")},
        {"exports-folder", "folder_open", "Открыть папку экспорта",
         utf8("Папка с PDF, CSV и резервными копиями приложения.")},
        {"about", "info", "Kalinor", utf8("Версия недоступна")},
        {"privacy-link", "privacy_tip", "Политика конфиденциальности",
         QString::fromUtf8(buildInfo::privacyPolicyAddress)},
        {"offer-link", "gavel", "Публичная оферта",
         QString::fromUtf8(buildInfo::publicOfferAddress)},
        {"support", "support_agent", "Поддержка", QString::fromUtf8(buildInfo::supportEmail)},
    };
    // Collects the keys in array order, to be compared against the on-screen order later.
    QStringList expectedOrder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        expectedOrder.append(QLatin1StringView(c.key));
        // The "privacy" and "privacy-link" tiles share one title, so the title alone is not enough
        // and the match is narrowed by object name.
        const QList<SettingsTile *> titled = tilesTitled(utf8(c.title));
        const auto match = std::find_if(titled.cbegin(), titled.cend(), [&](SettingsTile *each) {
            return each->objectName()
                == QStringLiteral("settings-tile-") + QLatin1StringView(c.key);
        });
        ASSERT_NE(match, titled.cend()) << "no tile titled " << c.title;
        EXPECT_EQ((*match)->subtitle(), c.subtitle);
        EXPECT_EQ((*match)->iconName(), QLatin1StringView(c.icon));
        // The accessible name and description mirror the title and subtitle for screen readers.
        EXPECT_EQ((*match)->accessibleName(), utf8(c.title));
        EXPECT_EQ((*match)->accessibleDescription(), c.subtitle);
    }

    // Reading order down the page, the reminder right after the backup tile.
    QList<QWidget *> rows;
    // Every tile plus the reminder row, to be ordered by where each appears.
    for (SettingsTile *each : page->findChildren<SettingsTile *>())
        rows.append(each);
    rows.append(page->findChild<BackupReminderTile *>(QStringLiteral("settings-backup-reminder")));
    // Sorts by the top edge in page coordinates, which is the order a reader meets the rows going
    // down.
    std::sort(rows.begin(), rows.end(), [this](QWidget *a, QWidget *b) {
        return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y();
    });
    QStringList order;
    // Removing the prefix turns tile names into keys; the reminder's name lacks that prefix and
    // stays whole.
    for (QWidget *row : rows)
        order.append(row->objectName().remove(QStringLiteral("settings-tile-")));
    // The reminder is expected directly after the backup tile.
    expectedOrder.insert(expectedOrder.indexOf(QStringLiteral("backup")) + 1,
                         QStringLiteral("settings-backup-reminder"));
    EXPECT_EQ(order, expectedOrder);

    QStringList sections;
    // Section headers are labels with the dynamic property role set to "section".
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->property("role").toString() == QStringLiteral("section"))
            sections.append(label->text());
    }
    EXPECT_EQ(sections,
              (QStringList {utf8("Практика"), utf8("Приватность"), utf8("Экспорт"),
                            utf8("О приложении")}));
    // No visible tile carries this title.
    EXPECT_EQ(tilesTitled(utf8("Документы и сообщения")).size(), 0);
}

TEST_F(SettingsPageTest, VersionText)
{
    // An empty version gives the "not available" text; any other string is shown after "Версия ".
    EXPECT_EQ(versionText(QString()), utf8("Версия недоступна"));
    EXPECT_EQ(versionText(QStringLiteral("2.0.1+57")), utf8("Версия 2.0.1+57"));
}

// The tiles read the stored data and follow a change: the active services and the tutor's
// details as stored.
TEST_F(SettingsPageTest, TilesFollowTheStoredData)
{
    // The page opens with no services and no tutor details, so both tiles show their fallback
    // texts.
    openPage();
    ASSERT_NE(tile("services"), nullptr);
    EXPECT_EQ(tile("services")->subtitle(),
              utf8("0 активные услуги · длительность, ставка и архив"));
    EXPECT_EQ(tile("tutor")->subtitle(),
              utf8("ФИО, ИНН, статус, контакты и реквизиты для договоров."));

    // The data changes after the page is open; settle lets the page update without reopening it.
    controller->createService(
        TeachingServiceDraft {utf8("Математика"), 60, {LessonPricingMode::fixed, 1800}});
    controller->saveAppSetting(QStringLiteral("tutor_full_name"), utf8("Петрова Анна"));
    controller->saveAppSetting(QStringLiteral("tutor_inn"), QStringLiteral("123456789012"));
    settle();
    EXPECT_EQ(tile("services")->subtitle(),
              utf8("1 активные услуги · длительность, ставка и архив"));
    // Name and INN are joined with " · " once both are stored.
    EXPECT_EQ(tile("tutor")->subtitle(), utf8("Петрова Анна · ИНН 123456789012"));
    EXPECT_EQ(tile("tutor")->accessibleDescription(), tile("tutor")->subtitle());

    // The services tile calls the fixture's openServices callback, which only counts.
    QTest::mouseClick(tile("services"), Qt::LeftButton);
    EXPECT_EQ(servicesOpened, 1);
}

// The cloud tile shows whether the cloud is connected, and follows a change in place: the page
// keeps its scroll position and the focus.
TEST_F(SettingsPageTest, CloudTileFollowsTheConnectionInPlace)
{
    openPage();
    // A 500 high window makes the page taller than its view, so scrolling is possible.
    window->resize(1000, 500);
    page->resize(window->size());
    settle();
    SettingsTile *cloud = tile("cloud");
    auto *scroll = page->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // Scrolls down to the wipe tile so the scroll position is above zero and a reset would show.
    scroll->ensureWidgetVisible(tile("wipe"));
    cloud->setFocus();
    settle();
    const int scrolled = scroll->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    struct Case
    {
        const char *enabled;
        const char *title;
        const char *subtitle;
        const char *icon;
    };
    const Case cases[] = {
        {"true", "Облако: Яндекс.Диск", "Подключено к аккаунту anna.petrova.", "cloud_done"},
        {"false", "Синхронизация выключена", "Облако включается только по явному согласию.",
         "cloud_off"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enabled);
        // The username is stored in both cases; only the enabled flag decides the connected or off
        // texts.
        controller->saveAppSetting(QString(cloudUsernameSettingKey),
                                   QStringLiteral("anna.petrova"));
        controller->saveAppSetting(QString(cloudEnabledSettingKey), QLatin1StringView(c.enabled));
        settle();
        // The tile is updated in place, not rebuilt, which is why scroll position and focus must
        // survive.
        EXPECT_EQ(tile("cloud"), cloud) << "the tile is the same widget";
        EXPECT_EQ(cloud->title(), utf8(c.title));
        EXPECT_EQ(cloud->subtitle(), utf8(c.subtitle));
        EXPECT_EQ(cloud->iconName(), QLatin1StringView(c.icon));
        EXPECT_EQ(cloud->accessibleName(), utf8(c.title));
        EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(QApplication::focusWidget(), cloud);
    }
}

// The theme dialog starts on the current mode; a choice counts only with "Применить".
TEST_F(SettingsPageTest, ThemeDialogAppliesOnlyTheAppliedChoice)
{
    struct Case
    {
        const char *option;
        const char *button;
        QList<ThemeMode> changes;
    };
    // Cancel after picking the current light mode changes nothing; Apply after picking dark
    // reports dark once.
    const Case cases[] = {
        {"theme-option-light", "theme-cancel", {}},
        {"theme-option-dark", "theme-apply", {ThemeMode::dark}},
    };
    openPage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Cleared each round so only this round's callbacks are compared.
        themeChanges.clear();
        QTest::mouseClick(tile("theme"), Qt::LeftButton);
        settle();
        DialogFrame *dialog = openDialog("theme-dialog");
        ASSERT_NE(dialog, nullptr);
        // The fixture never stores a theme, so light is the current mode in both rounds.
        auto *current = dialog->findChild<QAbstractButton *>(QStringLiteral("theme-option-light"));
        ASSERT_NE(current, nullptr);
        EXPECT_TRUE(current->isChecked()) << "starts on the current mode";
        EXPECT_EQ(QApplication::focusWidget(), current) << "with the keyboard on it";
        // The option must read to screen readers as a radio button named after its mode.
        QAccessibleInterface *radio = QAccessible::queryAccessibleInterface(current);
        EXPECT_EQ(radio->role(), QAccessible::RadioButton);
        EXPECT_EQ(radio->text(QAccessible::Name), utf8("Светлая"));

        auto *option = dialog->findChild<QAbstractButton *>(QLatin1StringView(c.option));
        QTest::mouseClick(option, Qt::LeftButton);
        EXPECT_TRUE(option->isChecked());
        // Picking an option inside the dialog does not call changeThemeMode yet.
        EXPECT_TRUE(themeChanges.isEmpty()) << "a choice stays inside the dialog";
        QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1StringView(c.button)),
                          Qt::LeftButton);
        settle();
        // Both Cancel and Apply close the dialog.
        EXPECT_EQ(openDialog("theme-dialog"), nullptr);
        EXPECT_EQ(themeChanges, c.changes);
    }
}

// The reminder's rules at the test clock's moment.
TEST_F(SettingsPageTest, BackupReminderRules)
{
    // All cases are judged at the same fixed clock moment.
    const QDateTime now = m_clock->now();
    // Formats the instant `hours` before now the way it is stored, so cases can place the last
    // backup exactly.
    const auto ago = [&](qint64 hours) {
        return instantText(now.addSecs(-hours * 3600));
    };
    struct Case
    {
        const char *name;
        std::optional<QString> enabled;
        std::optional<QString> interval;
        std::optional<QString> last;
        bool expectEnabled;
        int expectInterval;
        bool overdue;
        QString subtitle;
    };
    // With nothing stored the reminder is off with 7 days; "yes" is not "true", and a wordy
    // interval or an unknown number such as 10 falls back to 7.
    const Case cases[] = {
        {"no settings",
         {},
         {},
         {},
         false,
         7,
         false,
         utf8("Выключено, последний бэкап не отмечен.")},
        {"off with a backup", QStringLiteral("false"), QStringLiteral("30"),
         QStringLiteral("2026-12-01T08:00:00.000Z"), false, 30, false,
         utf8("Выключено, последний бэкап 01.12.2026.")},
        {"on without a backup",
         QStringLiteral("true"),
         {},
         {},
         true,
         7,
         true,
         utf8("Пора создать JSON-бэкап, последний бэкап не отмечен.")},
        {"unreadable backup", QStringLiteral("true"), QStringLiteral("7"), QStringLiteral("вчера"),
         true, 7, true, utf8("Пора создать JSON-бэкап, последний бэкап не отмечен.")},
        {"14 days, 13 d 23 h ago", QStringLiteral("true"), QStringLiteral("14"), ago(13 * 24 + 23),
         true, 14, false, utf8("Каждые 14 дней, следующий контроль 16.12.2026.")},
        {"14 days, exactly 14 d ago", QStringLiteral("true"), QStringLiteral("14"), ago(14 * 24),
         true, 14, true, utf8("Пора создать JSON-бэкап, последний бэкап 02.12.2026.")},
        {"stored 10 is 7, 6 d ago", QStringLiteral("true"), QStringLiteral("10"), ago(6 * 24), true,
         7, false, utf8("Каждые 7 дней, следующий контроль 17.12.2026.")},
        {"stored 10 is 7, 8 d ago", QStringLiteral("true"), QStringLiteral("10"), ago(8 * 24), true,
         7, true, utf8("Пора создать JSON-бэкап, последний бэкап 08.12.2026.")},
        {"not a number",
         QStringLiteral("yes"),
         QStringLiteral("две недели"),
         {},
         false,
         7,
         false,
         utf8("Выключено, последний бэкап не отмечен.")},
    };
    // Boundary: with 14 days, 13 d 23 h ago is not due but exactly 14 d ago is, so the reminder is
    // due once elapsed time reaches the interval. An unreadable stored time counts as no backup,
    // and an enabled reminder with no backup is due at once.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Parses the stored switch and interval into enabled flag and interval days.
        const BackupReminderSettings settings = backupReminderSettings(c.enabled, c.interval);
        EXPECT_EQ(settings.enabled, c.expectEnabled);
        EXPECT_EQ(settings.intervalDays, c.expectInterval);
        // Yields nullopt for a missing or unreadable stored time.
        const std::optional<QDateTime> last = lastBackupTime(c.last);
        EXPECT_EQ(backupOverdue(settings, last, now), c.overdue);
        // When not due, the subtitle names the next check, the last backup plus the interval: 6
        // days ago plus 7 days lands one day after now.
        EXPECT_EQ(backupReminderSubtitle(settings, last, now), c.subtitle);
    }
}

// The tile reads its settings when first shown, saves the switch and the interval at once, shows
// the warning while a backup is overdue, and reads the last backup again on every change.
TEST_F(SettingsPageTest, BackupReminderTileSavesAndFollowsTheLastBackup)
{
    // A stored 10 is not one of the offered intervals, so the tile must show the 7 chip.
    controller->saveAppSetting(QStringLiteral("backup_reminder_interval_days"),
                               QStringLiteral("10"));
    openPage();
    auto *reminder =
        page->findChild<BackupReminderTile *>(QStringLiteral("settings-backup-reminder"));
    ASSERT_NE(reminder, nullptr);
    auto *toggle = reminder->findChild<SwitchToggle *>(QStringLiteral("backup-reminder-switch"));
    auto *chips = reminder->findChild<ChoiceChips *>(QStringLiteral("backup-reminder-interval"));
    auto *icon = reminder->findChild<QLabel *>(QStringLiteral("backup-reminder-icon"));
    // Off at first: the interval chips are hidden and the icon is not marked overdue.
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggle->supportingText(), utf8("Выключено, последний бэкап не отмечен."));
    EXPECT_EQ(toggle->accessibleDescription(), toggle->supportingText());
    EXPECT_FALSE(chips->isVisible());
    EXPECT_FALSE(icon->property("overdue").toBool());

    // The switch saves "true" straight away, without another confirmation.
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_EQ(setting(QStringLiteral("backup_reminder_enabled")), QStringLiteral("true"));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(chips->isVisible());
    EXPECT_EQ(chips->currentIndex(), 0) << "a stored 10 shows as 7";
    // With no last backup stored an enabled reminder is overdue, so the icon is marked.
    EXPECT_TRUE(icon->property("overdue").toBool());
    EXPECT_EQ(toggle->supportingText(),
              utf8("Пора создать JSON-бэкап, последний бэкап не отмечен."));

    // A backup time stored from outside the tile; the tile reads it again and is no longer
    // overdue.
    controller->saveAppSetting(QString(backupLastCreatedAtSettingKey),
                               QStringLiteral("2026-12-10T07:00:00.000Z"));
    settle();
    EXPECT_FALSE(icon->property("overdue").toBool());
    EXPECT_EQ(toggle->supportingText(), utf8("Каждые 7 дней, следующий контроль 17.12.2026."));

    // The third chip stands for 30 days and is saved at once; the next check moves to last backup
    // plus 30.
    QTest::mouseClick(chips->chip(2), Qt::LeftButton);
    settle();
    EXPECT_EQ(setting(QStringLiteral("backup_reminder_interval_days")), QStringLiteral("30"));
    EXPECT_EQ(chips->currentIndex(), 2);
    EXPECT_EQ(toggle->supportingText(), utf8("Каждые 30 дней, следующий контроль 09.01.2027."));

    // Read once: a change stored elsewhere does not move the shown interval.
    controller->saveAppSetting(QStringLiteral("backup_reminder_interval_days"),
                               QStringLiteral("14"));
    settle();
    EXPECT_EQ(reminder->settings().intervalDays, 30);

    // Turning off saves "false", hides the chips and still names the last backup.
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_EQ(setting(QStringLiteral("backup_reminder_enabled")), QStringLiteral("false"));
    EXPECT_FALSE(chips->isVisible());
    EXPECT_EQ(toggle->supportingText(), utf8("Выключено, последний бэкап 10.12.2026."));
}

// "Создать бэкап" of the data storage dialog, the migration dialog and the reminder's "Создать
// сейчас" all run the backup: the save dialog comes, the backup tile turns busy and the other data
// tiles ignore presses meanwhile; the chosen file is written and the reminder learns of it.
TEST_F(SettingsPageTest, BackupOffersRunTheBackupExport)
{
    // The reminder is enabled so its subtitle shows the next check after a backup.
    controller->saveAppSetting(QStringLiteral("backup_reminder_enabled"), QStringLiteral("true"));
    openPage();
    struct Case
    {
        const char *name;
        std::function<void()> start;
    };
    // Three ways to start the same backup export; each must end in the save dialog.
    const Case cases[] = {
        {"data storage dialog",
         [&] {
             QTest::mouseClick(tile("storage"), Qt::LeftButton);
             settle();
             DialogFrame *dialog = openDialog("data-storage-dialog");
             ASSERT_NE(dialog, nullptr);
             click(dialog, "data-storage-backup");
         }},
        {"migration dialog",
         [&] {
             QTest::mouseClick(tile("migration"), Qt::LeftButton);
             settle();
             DialogFrame *dialog = openDialog("migration-dialog");
             ASSERT_NE(dialog, nullptr);
             click(dialog, "migration-backup");
         }},
        {"reminder",
         [&] {
             click(page, "backup-reminder-now");
         }},
    };
    int written = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        settle();
        // The offering dialog closes before the save dialog appears.
        EXPECT_EQ(openDialog("data-storage-dialog"), nullptr);
        EXPECT_EQ(openDialog("migration-dialog"), nullptr);
        QFileDialog *files = openFileDialog();
        ASSERT_NE(files, nullptr);
        // While the save dialog is open the backup tile is busy and its description says so.
        EXPECT_TRUE(tile("backup")->isBusy());
        EXPECT_TRUE(tile("backup")->accessibleDescription().startsWith(utf8("Выполняется")));
        // The CSV tile is not marked busy, yet its press is ignored: the same save dialog stays
        // the only one.
        EXPECT_FALSE(tile("csv")->isBusy());
        QTest::mouseClick(tile("csv"), Qt::LeftButton);
        settle();
        EXPECT_EQ(openFileDialog(), files) << "a press while busy opens nothing";

        // The counter gives each round its own file name, so a file left by an earlier round
        // cannot satisfy the check.
        const QString target = m_dir.filePath(QStringLiteral("saved-%1.json").arg(++written));
        ASSERT_TRUE(chooseFile(files, target));
        // The export finishes asynchronously; up to 30 seconds are allowed for the busy state to
        // clear.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tile("backup")->isBusy(); }, 30000));
        EXPECT_TRUE(QFileInfo::exists(target));
        // The backup records its time as the clock's now, which the reminder then reads.
        EXPECT_EQ(lastBackupTime(setting(QString(backupLastCreatedAtSettingKey))), m_clock->now());
        auto *toggle = page->findChild<SwitchToggle *>(QStringLiteral("backup-reminder-switch"));
        // The next check is now plus the 7 day default interval.
        EXPECT_EQ(toggle->supportingText(), utf8("Каждые 7 дней, следующий контроль 23.12.2026."));
        // After the busy state the description returns to the subtitle.
        EXPECT_EQ(tile("backup")->accessibleDescription(), tile("backup")->subtitle());
    }
}

// "Восстановить" of the migration dialog leads to the choice of a backup; the privacy dialog only
// closes.
TEST_F(SettingsPageTest, MigrationRestoreChoosesABackupAndPrivacyCloses)
{
    openPage();
    QTest::mouseClick(tile("migration"), Qt::LeftButton);
    settle();
    DialogFrame *dialog = openDialog("migration-dialog");
    ASSERT_NE(dialog, nullptr);
    // Restore leads to choosing a backup; with an empty backups folder this ends in a snack bar
    // message, which may come asynchronously.
    click(dialog, "migration-restore");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snack().isEmpty(); }, 30000));
    EXPECT_EQ(snack(), utf8("Резервные копии не найдены в папке backups"));
    // The migration dialog is closed once the choice begins.
    EXPECT_EQ(openDialog("migration-dialog"), nullptr);

    QTest::mouseClick(tile("privacy"), Qt::LeftButton);
    settle();
    dialog = openDialog("privacy-dialog");
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    // The privacy dialog shows its policy text as labels, including the first heading.
    EXPECT_TRUE(texts.contains(utf8("1. Сбор данных")));
    click(dialog, "privacy-close");
    settle();
    EXPECT_EQ(openDialog("privacy-dialog"), nullptr);
}

// The links of "О приложении" go to the desktop: the web pages and a letter to support; without a
// mail program the support address goes to the clipboard.
TEST_F(SettingsPageTest, AboutLinksOpenTheAddresses)
{
    openPage();
    {
        // While both recorders live, the addresses opened by the tiles are collected in their
        // lists.
        UrlRecorder web {QStringLiteral("https")};
        UrlRecorder mail {QStringLiteral("mailto")};
        QTest::mouseClick(tile("privacy-link"), Qt::LeftButton);
        QTest::mouseClick(tile("offer-link"), Qt::LeftButton);
        QTest::mouseClick(tile("support"), Qt::LeftButton);
        EXPECT_EQ(web.urls,
                  (QList<QUrl> {QUrl(QString::fromUtf8(buildInfo::privacyPolicyAddress)),
                                QUrl(QString::fromUtf8(buildInfo::publicOfferAddress))}));
        // Exactly one mail address is opened: the path is the support email and the subject is
        // "Kalinor".
        ASSERT_EQ(mail.urls.size(), 1);
        EXPECT_EQ(mail.urls.front().path(), QString::fromUtf8(buildInfo::supportEmail));
        EXPECT_EQ(QUrlQuery(mail.urls.front()).queryItemValue(QStringLiteral("subject")),
                  QStringLiteral("Kalinor"));
        // A handled mail link shows no snack bar.
        EXPECT_TRUE(snack().isEmpty());
    }
    // With the recorders gone and no mailto handler set, the support tile falls back to copying
    // the address.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    // Cleared first so the check sees only the copied text.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(tile("support"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(buildInfo::supportEmail));
    EXPECT_EQ(snack(), utf8("Email поддержки скопирован"));

    // An address that cannot be opened is reported in a snack bar together with the address.
    openLink(page, QStringLiteral("not an address://"));
    EXPECT_EQ(snack(), utf8("Не удалось открыть ссылку: not an address://"));

    // The version tile only shows.
    EXPECT_EQ(tile("about")->focusPolicy(), Qt::NoFocus);
}

// The message templates and the diagnostics open in place of the settings and "Назад" brings the
// settings back, with the focus on the tile that opened them.
TEST_F(SettingsPageTest, SubPagesOpenInPlaceAndBack)
{
    openPage();
    struct Case
    {
        const char *tile;
        const char *place;
        std::function<QWidget *()> content;
    };
    const Case cases[] = {
        {"messages", "settings-messages",
         [&]() -> QWidget * {
             return page->findChild<MessageTemplatesPage *>();
         }},
        {"diagnostics", "settings-diagnostics",
         [&]() -> QWidget * {
             return page->findChild<DatabaseDiagnosticsPage *>();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tile);
        // Opening by Return on the focused tile checks keyboard activation, and gives focus a tile
        // to return to.
        tile(c.tile)->setFocus();
        QTest::keyClick(tile(c.tile), Qt::Key_Return);
        settle();
        // The sub-page sits in a named holder that also carries the back button.
        auto *place = page->findChild<QWidget *>(QLatin1StringView(c.place));
        ASSERT_NE(place, nullptr);
        ASSERT_NE(c.content(), nullptr);
        EXPECT_TRUE(c.content()->isVisible());
        EXPECT_FALSE(tile(c.tile)->isVisible());
        auto *back = place->findChild<QPushButton *>(QStringLiteral("settings-back"));
        ASSERT_NE(back, nullptr);
        // The back button may be named by accessible name or by text; either must read "Назад".
        EXPECT_EQ(back->accessibleName().isEmpty() ? back->text() : back->accessibleName(),
                  utf8("Назад"));
        QTest::mouseClick(back, Qt::LeftButton);
        settle();
        EXPECT_TRUE(tile(c.tile)->isVisible());
        // After going back the sub-page no longer exists as a child of the page.
        EXPECT_EQ(c.content(), nullptr);
        // Focus returns to the tile that opened the sub-page.
        EXPECT_EQ(QApplication::focusWidget(), tile(c.tile));
    }
}

// The message templates open in place of the settings and "Назад" brings the settings back; the
// templates page follows the controller meanwhile.
TEST_F(SettingsPageTest, MessageTemplatesOpenInPlaceAndBack)
{
    openPage();
    QTest::mouseClick(tile("messages"), Qt::LeftButton);
    settle();
    auto *templates = page->findChild<MessageTemplatesPage *>();
    ASSERT_NE(templates, nullptr);
    EXPECT_TRUE(templates->isVisible());
    EXPECT_FALSE(tile("messages")->isVisible());

    // The back button is searched on the whole page, since only one sub-page is open.
    auto *back = page->findChild<QPushButton *>(QStringLiteral("settings-back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->accessibleName().isEmpty() ? back->text() : back->accessibleName(),
              utf8("Назад"));
    QTest::mouseClick(back, Qt::LeftButton);
    settle();
    EXPECT_TRUE(tile("messages")->isVisible());
    // Going back removes the templates page rather than only hiding it.
    EXPECT_EQ(page->findChild<MessageTemplatesPage *>(), nullptr);
}

// Every control a person can reach on the page and in its dialogs has a name for screen readers,
// and on a 360 wide page no tile is cut.
TEST_F(SettingsPageTest, EveryControlIsNamedAndNothingIsCutWhenNarrow)
{
    // Enabled so the interval chips are visible and included in the naming check.
    controller->saveAppSetting(QStringLiteral("backup_reminder_enabled"), QStringLiteral("true"));
    openPage(360);
    // Only visible widgets reachable by Tab are checked; each must give screen readers a non-blank
    // name.
    const auto expectNamed = [](QWidget *root) {
        int checked = 0;
        for (QWidget *widget : root->findChildren<QWidget *>()) {
            if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(accessible, nullptr);
            EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
                << widget->metaObject()->className() << " " << qPrintable(widget->objectName());
            ++checked;
        }
        // At least two checked widgets, so a root with no reachable controls does not pass
        // unnoticed.
        EXPECT_GE(checked, 2);
    };
    expectNamed(page);
    for (SettingsTile *each : page->findChildren<SettingsTile *>()) {
        SCOPED_TRACE(qPrintable(each->objectName()));
        // The tile's right edge must stay within the 360 wide page.
        EXPECT_LE(each->mapTo(page, QPoint(each->width(), 0)).x(), 360);
        // A tile shorter than its heightForWidth would cut its wrapped text.
        EXPECT_GE(each->height(), each->heightForWidth(each->width()));
    }

    for (const char *key : {"theme", "storage", "migration", "privacy"}) {
        SCOPED_TRACE(key);
        QTest::mouseClick(tile(key), Qt::LeftButton);
        settle();
        DialogFrame *dialog = nullptr;
        // Takes the last visible frame in child order, which is the dialog just opened.
        for (DialogFrame *frame : window->findChildren<DialogFrame *>()) {
            if (frame->isVisible())
                dialog = frame;
        }
        ASSERT_NE(dialog, nullptr);
        expectNamed(dialog);
        // Each dialog is closed before the next tile is pressed, so only one frame is visible at a
        // time.
        dialog->reject();
        settle();
    }
}

} // namespace
} // namespace kalinor::test
