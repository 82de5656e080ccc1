// The cloud dialogs against a real WebDAV server, with the password kept in a real Secret
// Service. The program runs inside tests/support/with_secret_service.sh: a private session bus
// with gnome-keyring on it, in a throwaway HOME.

#include "exchange/tutor_backup_service.h"
#include "platform/keychain_secret_store.h"
#include "settings_fixture.h"
#include "store/blocking_wait.h"
#include "support/private_secret_service.h"
#include "support/webdav_test_server.h"
#include "ui/kit/snack_bar.h"
#include "ui/settings/cloud_dialogs.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>

namespace kalinor::test {
namespace {

const char *const connectionMessage =
    "Не удалось подключиться к Яндекс.Диску. Проверьте имя пользователя и пароль приложения.";
const QString cloudFile = QStringLiteral("kalinor_backup.json");

const QString keychainService = QStringLiteral("KalinorCloudUiTest");

class CloudDialogsTest : public SettingsScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(insidePrivateSecretService())
            << "run this program through tests/support/with_secret_service.sh, which gives it a "
               "keyring of its own";
        ASSERT_TRUE(server.isRunning()) << server.log().toStdString();
        fillSmallPractice(store());
        keychain = std::make_shared<KeychainSecretStore>(keychainService);
        secrets = keychain;
        SettingsScreenTest::SetUp();
        // The keyring lives as long as the session: nothing an earlier test stored stays.
        waitForTask(keychain->deleteSecret(QString(cloudPasswordSecretKey)));
        controller->saveAppSetting(QStringLiteral("yandex_webdav_url"), server.url().toString());
    }

    void TearDown() override
    {
        closeOpenDialogs();
        settle();
        SettingsScreenTest::TearDown();
    }

    // Opens the cloud dialog as the settings page does; it shows once the connection is read.
    QCoro::Task<> openDialog(const char *name)
    {
        QCoro::Task<> task = showCloudDialog(window.get(), *exchange, inputs().confirmRestore);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog(name) != nullptr; })) << name;
        settle();
        return task;
    }

    QWidget *dialog(const char *name) const
    {
        for (auto *frame : window->findChildren<DialogFrame *>(QLatin1StringView(name))) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }

    void connectDirectly()
    {
        waitForTask(exchange->cloud()->connectCloud(server.user(), server.password()));
    }

    std::optional<QString> storedPassword()
    {
        return waitForTask(keychain->readSecret(QString(cloudPasswordSecretKey)));
    }

    std::optional<QString> setting(QLatin1StringView key)
    {
        return controller->getAppSetting(QString(key));
    }

    QString snack() const
    {
        SnackBar *bar = SnackBar::current(window.get());
        return bar ? bar->text() : QString();
    }

    QStringList studentIds() const
    {
        QStringList ids;
        for (const Student &student : controller->workspace()->students())
            ids.append(student.id);
        return ids;
    }

    // Presses an action of the sync dialog and waits until its status line tells the outcome.
    QString runAction(const char *button, const QString &progress)
    {
        QWidget *sync = dialog("cloud-sync-dialog");
        QTest::mouseClick(child<QPushButton>(sync, button), Qt::LeftButton);
        auto *status = child<QLabel>(sync, "cloud-status");
        EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() != progress; }, 20000));
        return status->text();
    }

    WebDavTestServer server {QStringLiteral("tutor"), utf8("секрет-приложения-7f3k")};
    std::shared_ptr<KeychainSecretStore> keychain;
};

// Every control a person can reach has a name for screen readers.
void expectNamedControls(QWidget *dialog)
{
    const QList<QWidget *> controls = dialog->findChildren<QWidget *>();
    int named = 0;
    for (QWidget *control : controls) {
        if (!qobject_cast<QAbstractButton *>(control) && !qobject_cast<QLineEdit *>(control))
            continue;
        if (!control->isVisibleTo(dialog))
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty())
            << control->objectName().toStdString();
        ++named;
    }
    EXPECT_GE(named, 4);
}

// The connect form: its texts and names, the masked password with its show/hide button, the
// keyboard's way through it; the password shows in no name or description of the field.
TEST_F(CloudDialogsTest, ConnectFormNamesItsControlsAndMasksThePassword)
{
    QCoro::Task<> task = openDialog("cloud-connect-dialog");
    QWidget *form = dialog("cloud-connect-dialog");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), utf8("Подключить Яндекс.Диск"));
    EXPECT_LE(form->width(), 420);
    expectNamedControls(form);

    QLineEdit *login = edit(form, "cloud-login");
    QLineEdit *password = edit(form, "cloud-password");
    auto *toggle = child<QToolButton>(form, "cloud-password-visibility");
    auto *cancel = child<QPushButton>(form, "cloud-cancel");
    auto *connect = child<QPushButton>(form, "cloud-connect");
    EXPECT_EQ(login->accessibleName(), utf8("Логин Яндекс (email или имя)"));
    EXPECT_EQ(password->accessibleName(), utf8("Пароль приложения Yandex.Disk"));
    EXPECT_EQ(password->placeholderText(), QStringLiteral("xxxx-xxxx-xxxx-xxxx"));
    EXPECT_EQ(connect->text(), utf8("Подключить"));
    EXPECT_FALSE(connect->icon().isNull());

    const QList<QWidget *> order {login, password, toggle, cancel, connect};
    EXPECT_EQ(QApplication::focusWidget(), order.front());
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }

    password->setFocus();
    typeText(password, server.password());
    const struct
    {
        QLineEdit::EchoMode echo;
        const char *toggleName;
    } states[] = {
        {QLineEdit::Password, "Показать пароль"},
        {QLineEdit::Normal, "Скрыть пароль"},
        {QLineEdit::Password, "Показать пароль"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (i > 0)
            QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_EQ(password->echoMode(), states[i].echo);
        EXPECT_EQ(password->text(), server.password());
        EXPECT_EQ(toggle->toolTip(), utf8(states[i].toggleName));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(toggle)->text(QAccessible::Name),
                  utf8(states[i].toggleName));
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(password);
        EXPECT_FALSE(field->text(QAccessible::Name).contains(server.password()));
        EXPECT_FALSE(field->text(QAccessible::Description).contains(server.password()));
        if (states[i].echo == QLineEdit::Password) {
            EXPECT_FALSE(field->text(QAccessible::Value).contains(server.password()));
        }
    }

    QTest::mouseClick(cancel, Qt::LeftButton);
    waitForTask(std::move(task));
    EXPECT_EQ(dialog("cloud-connect-dialog"), nullptr);
    EXPECT_EQ(snack(), QString());
}

// A blank login or password (after trimming) is shown under its field, told to screen readers,
// and nothing is sent to the server.
TEST_F(CloudDialogsTest, BlankFieldsAreRefusedWithoutARequest)
{
    QCoro::Task<> task = openDialog("cloud-connect-dialog");
    QWidget *form = dialog("cloud-connect-dialog");
    QLineEdit *login = edit(form, "cloud-login");
    QLineEdit *password = edit(form, "cloud-password");
    auto *connect = child<QPushButton>(form, "cloud-connect");
    const struct Case
    {
        const char *login;
        const char *password;
        const char *loginError;
        const char *passwordError;
    } cases[] = {
        {"", "abcd-efgh", "Введите логин", ""},
        {"   ", " \t ", "Введите логин", "Введите пароль приложения"},
        {"tutor", "  ", "", "Введите пароль приложения"},
    };
    const QString before = dumpAllTables();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.password);
        retype(login, utf8(c.login));
        retype(password, utf8(c.password));
        QTest::mouseClick(connect, Qt::LeftButton);
        settle();
        for (const auto &[field, error] :
             {std::pair(login, c.loginError), std::pair(password, c.passwordError)}) {
            SCOPED_TRACE(field->objectName().toStdString());
            EXPECT_EQ(errorOf(field), utf8(error));
            // Without an error screen readers hear the field's hint.
            EXPECT_EQ(descriptionOf(field), *error ? utf8(error) : field->placeholderText());
        }
        EXPECT_TRUE(connect->isEnabled());
        EXPECT_EQ(dialog("cloud-connect-dialog"), form);
    }
    EXPECT_EQ(server.requestsWithCredentials(), QStringList());
    EXPECT_EQ(dumpAllTables(), before);
    EXPECT_EQ(storedPassword(), std::nullopt);
    closeOpenDialogs();
    waitForTask(std::move(task));
}

// A wrong password (sent with Enter from the password field) reaches the server, is refused:
// the red line tells it, the form is usable again, and nothing is stored anywhere.
TEST_F(CloudDialogsTest, WrongPasswordShowsTheConnectionMessageAndStoresNothing)
{
    QCoro::Task<> task = openDialog("cloud-connect-dialog");
    QWidget *form = dialog("cloud-connect-dialog");
    QLineEdit *password = edit(form, "cloud-password");
    auto *connect = child<QPushButton>(form, "cloud-connect");
    auto *cancel = child<QPushButton>(form, "cloud-cancel");
    auto *error = child<QLabel>(form, "cloud-error");
    EXPECT_TRUE(error->isHidden());
    const QString before = dumpAllTables();

    retype(edit(form, "cloud-login"), QStringLiteral("tutor"));
    retype(password, QStringLiteral("wrong-password"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_FALSE(connect->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return connect->isEnabled(); }, 20000));

    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), utf8(connectionMessage));
    EXPECT_EQ(descriptionOf(error), utf8(connectionMessage));
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(dialog("cloud-connect-dialog"), form);
    EXPECT_EQ(server.requestsWithCredentials().size(), 1);
    EXPECT_EQ(dumpAllTables(), before);
    EXPECT_EQ(storedPassword(), std::nullopt);
    QTest::mouseClick(cancel, Qt::LeftButton);
    waitForTask(std::move(task));
    EXPECT_EQ(snack(), QString());
}

// The right login and password, typed with spaces around them, connect: the dialog closes with
// the success message, the login and the switch are settings, the password lives in the Secret
// Service alone.
TEST_F(CloudDialogsTest, RightPasswordConnectsAndKeepsThePasswordInTheSecretServiceOnly)
{
    QCoro::Task<> task = openDialog("cloud-connect-dialog");
    QWidget *form = dialog("cloud-connect-dialog");
    retype(edit(form, "cloud-login"), QStringLiteral("  tutor "));
    retype(edit(form, "cloud-password"),
           QStringLiteral(" ") + server.password() + QStringLiteral(" "));
    QTest::mouseClick(child<QPushButton>(form, "cloud-connect"), Qt::LeftButton);
    waitForTask(std::move(task));

    EXPECT_EQ(dialog("cloud-connect-dialog"), nullptr);
    EXPECT_EQ(snack(), utf8("Успешно подключено к Яндекс.Диску!"));
    EXPECT_EQ(setting(cloudUsernameSettingKey), QStringLiteral("tutor"));
    EXPECT_EQ(setting(cloudEnabledSettingKey), QStringLiteral("true"));
    EXPECT_EQ(storedPassword(), server.password());
    EXPECT_FALSE(dumpAllTables().contains(server.password()));
    EXPECT_EQ(setting(legacyCloudPasswordSettingKey), std::nullopt);
}

// Connected, the dialog names the account; "Бэкап в облако" shows its progress with the actions
// disabled and "Закрыть" not, puts the backup of the current data on the server and remembers the
// moment of the backup.
TEST_F(CloudDialogsTest, UploadPutsTheBackupOnTheServer)
{
    connectDirectly();
    QCoro::Task<> task = openDialog("cloud-sync-dialog");
    QWidget *sync = dialog("cloud-sync-dialog");
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->windowTitle(), utf8("Яндекс.Диск синхронизация"));
    EXPECT_LE(sync->width(), 400);
    expectNamedControls(sync);
    EXPECT_EQ(child<QLabel>(sync, "cloud-account")->text(),
              utf8("Подключено под аккаунтом: tutor"));
    auto *status = child<QLabel>(sync, "cloud-status");
    EXPECT_TRUE(status->isHidden());
    EXPECT_EQ(setting(backupLastCreatedAtSettingKey), std::nullopt);
    const char *const order[] = {"cloud-upload", "cloud-restore", "cloud-disconnect",
                                 "cloud-close"};
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(sync, order[0]));
    for (const char *next : order) {
        if (next != order[0])
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(sync, next)) << next;
    }

    QTest::mouseClick(child<QPushButton>(sync, "cloud-upload"), Qt::LeftButton);
    EXPECT_EQ(status->text(), utf8("Выполняется загрузка..."));
    EXPECT_FALSE(status->isHidden());
    for (const char *action : {"cloud-upload", "cloud-restore", "cloud-disconnect"})
        EXPECT_FALSE(child<QPushButton>(sync, action)->isEnabled()) << action;
    EXPECT_TRUE(child<QPushButton>(sync, "cloud-close")->isEnabled());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return status->text() != utf8("Выполняется загрузка..."); }, 20000));

    EXPECT_EQ(status->text(), utf8("Успешно сохранено в облаке!"));
    EXPECT_EQ(descriptionOf(status), status->text());
    EXPECT_EQ(status->palette().color(QPalette::WindowText), Theme::palette().success);
    for (const char *action : {"cloud-upload", "cloud-restore", "cloud-disconnect"})
        EXPECT_TRUE(child<QPushButton>(sync, action)->isEnabled()) << action;
    ASSERT_TRUE(server.hasFile(cloudFile));
    const QJsonObject uploaded = QJsonDocument::fromJson(server.readFile(cloudFile)).object();
    EXPECT_FALSE(uploaded.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(server.readFile(cloudFile))
                    .contains(controller->workspace()->students().front().name));
    EXPECT_TRUE(setting(backupLastCreatedAtSettingKey).has_value());
    closeOpenDialogs();
    waitForTask(std::move(task));
    EXPECT_EQ(snack(), QString());
}

// "Восстановить" asks the confirmation with what the cloud file holds; confirmed, the data the
// upload saw come back; declined, it says so in red and nothing changes.
TEST_F(CloudDialogsTest, RestoreBringsTheUploadedDataBackOnlyWhenConfirmed)
{
    connectDirectly();
    const QStringList uploadedIds = studentIds();
    waitForTask(exchange->cloud()->uploadToCloud());
    controller->addStudent(studentNamed("Новый ученик"));
    const QStringList changedIds = studentIds();
    ASSERT_EQ(changedIds.size(), uploadedIds.size() + 1);

    const struct Case
    {
        bool confirm;
        const char *status;
        bool failed;
    } cases[] = {
        {false, "Восстановление отменено", true},
        {true, "Данные успешно восстановлены из облака!", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        confirmAnswer = c.confirm;
        shownPreviews.clear();
        const QString before = dumpAllTables();
        QCoro::Task<> task = openDialog("cloud-sync-dialog");
        const QString status = runAction("cloud-restore", utf8("Скачивание и восстановление..."));
        EXPECT_EQ(status, utf8(c.status));
        EXPECT_EQ(child<QLabel>(dialog("cloud-sync-dialog"), "cloud-status")
                      ->palette()
                      .color(QPalette::WindowText),
                  c.failed ? Theme::palette().error : Theme::palette().success);
        EXPECT_EQ(shownPreviews.size(), 1);
        if (c.confirm) {
            EXPECT_EQ(studentIds(), uploadedIds);
        } else {
            EXPECT_EQ(studentIds(), changedIds);
            EXPECT_EQ(dumpAllTables(), before);
        }
        closeOpenDialogs();
        waitForTask(std::move(task));
    }
}

// "Отключить" asks first; declined, the connection stays; confirmed, the login, the switch and
// the password are forgotten, the dialog closes and says so.
TEST_F(CloudDialogsTest, DisconnectForgetsLoginSwitchAndPasswordAfterTheConfirmation)
{
    connectDirectly();
    QCoro::Task<> task = openDialog("cloud-sync-dialog");
    QWidget *sync = dialog("cloud-sync-dialog");
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        QTest::mouseClick(child<QPushButton>(sync, "cloud-disconnect"), Qt::LeftButton);
        settle();
        QWidget *question = dialog("cloud-disconnect-confirm");
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->windowTitle(), utf8("Отключить облако?"));
        EXPECT_EQ(child<QLabel>(question, "cloud-disconnect-confirm-text")->text(),
                  utf8("Учетные данные будут удалены с устройства."));
        EXPECT_EQ(child<QPushButton>(question, "cloud-disconnect-confirm-confirm")->text(),
                  utf8("Отключить"));
        QTest::mouseClick(child<QPushButton>(question,
                                             confirm ? "cloud-disconnect-confirm-confirm"
                                                     : "cloud-disconnect-confirm-cancel"),
                          Qt::LeftButton);
        if (!confirm) {
            settle();
            EXPECT_EQ(dialog("cloud-sync-dialog"), sync);
            EXPECT_EQ(setting(cloudEnabledSettingKey), QStringLiteral("true"));
            EXPECT_EQ(storedPassword(), server.password());
        }
    }
    waitForTask(std::move(task));
    EXPECT_EQ(dialog("cloud-sync-dialog"), nullptr);
    EXPECT_EQ(snack(), utf8("Облако отключено."));
    EXPECT_EQ(setting(cloudUsernameSettingKey), std::nullopt);
    EXPECT_EQ(setting(cloudEnabledSettingKey), std::nullopt);
    EXPECT_EQ(storedPassword(), std::nullopt);
}

// A credential store that cannot be read is told in a message, and no dialog opens.
TEST_F(CloudDialogsTest, UnreadableCredentialStoreIsToldAndOpensNoDialog)
{
    connectDirectly();
    keychain =
        std::make_shared<KeychainSecretStore>(keychainService, std::chrono::milliseconds(300));
    secrets = keychain;
    openExchange();
    const QDBusReply<uint> daemon = QDBusConnection::sessionBus().interface()->servicePid(
        QStringLiteral("org.freedesktop.secrets"));
    ASSERT_TRUE(daemon.isValid()) << daemon.error().message().toStdString();
    {
        const StoppedProcess stopped(static_cast<pid_t>(daemon.value()));
        waitForTask(showCloudDialog(window.get(), *exchange, inputs().confirmRestore));
    }
    EXPECT_EQ(snack(),
              utf8("Не удалось прочитать пароль из хранилища паролей: хранилище паролей не "
                   "ответило вовремя. Возможно, оно заблокировано — разблокируйте его и "
                   "повторите попытку."));
    EXPECT_EQ(dialog("cloud-sync-dialog"), nullptr);
    EXPECT_EQ(dialog("cloud-connect-dialog"), nullptr);
}

// "Закрыть" while an upload runs closes the dialog at once; the upload goes on to its end.
TEST_F(CloudDialogsTest, ClosingDuringAnUploadLetsTheUploadFinish)
{
    connectDirectly();
    QCoro::Task<> task = openDialog("cloud-sync-dialog");
    QWidget *sync = dialog("cloud-sync-dialog");
    QTest::mouseClick(child<QPushButton>(sync, "cloud-upload"), Qt::LeftButton);
    EXPECT_FALSE(child<QPushButton>(sync, "cloud-upload")->isEnabled());
    QTest::mouseClick(child<QPushButton>(sync, "cloud-close"), Qt::LeftButton);
    waitForTask(std::move(task));
    EXPECT_EQ(dialog("cloud-sync-dialog"), nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return setting(backupLastCreatedAtSettingKey).has_value(); }, 20000));
    EXPECT_TRUE(server.hasFile(cloudFile));
    EXPECT_EQ(snack(), QString());
}

} // namespace
} // namespace kalinor::test
