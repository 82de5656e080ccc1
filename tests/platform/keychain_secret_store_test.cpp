// The credential store against a real Secret Service. The program runs inside
// tests/support/with_secret_service.sh: a private session bus with gnome-keyring on it, in a
// throwaway HOME.

#include "exchange/cloud_sync.h"
#include "platform/keychain_secret_store.h"
#include "store/workspace_controller.h"
#include "support/await_task.h"
#include "support/private_secret_service.h"
#include "support/store_fixture.h"
#include "support/webdav_test_server.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kalinor::test {
namespace {

// All stores in these tests share this service name, so entries written by one instance are found
// by another; KalinorOther serves as a second, separate service.
const QString testService = QStringLiteral("KalinorTest");

// The items of the keyring's default collection, as the Secret Service lists them.
QList<QDBusObjectPath> keyringItems()
{
    // Calls Properties.Get on the collection behind the default alias to read its Items property
    // on the session bus.
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Get takes the interface name and then the property name.
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Items");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
    // An error reply or an empty one yields an empty list, so item counts then come out as zero.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get returns the property inside a variant, and the list of object paths inside it arrives
    // still marshalled as a QDBusArgument.
    const QDBusVariant items = reply.arguments().first().value<QDBusVariant>();
    return qdbus_cast<QList<QDBusObjectPath>>(items.variant().value<QDBusArgument>());
}

// Whether any file below `folder` holds `secret` in clear text (as UTF-8 or UTF-16).
bool folderHolds(const QString &folder, const QString &secret)
{
    const QByteArray utf8 = secret.toUtf8();
    // utf16() gives two bytes per code unit in host order, so "ab" becomes 4 bytes; both encodings
    // are searched.
    const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
    // Hidden and System take in dotfiles and special files, and Subdirectories makes the search
    // recursive.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // A file that cannot be opened is skipped and does not count as holding the secret.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        if (content.contains(utf8) || content.contains(utf16))
            return true;
    }
    return false;
}

class KeychainSecretStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failing assertion in SetUp stops the test before its body runs.
        ASSERT_TRUE(insidePrivateSecretService())
            << "run this program through tests/support/with_secret_service.sh, which gives it a "
               "keyring of its own";
    }

    // Each test gets a new store object, but the keyring persists across tests in one run, so
    // tests use keys of their own.
    KeychainSecretStore m_store {testService};
};

TEST_F(KeychainSecretStoreTest, WrittenSecretIsReadBackByAnotherInstance)
{
    // Non-ASCII text, surrounding spaces and the empty string must all come back exactly as
    // written.
    const char *const values[] = {
        "app-password-1",
        "пароль приложения: ё Ё «ключ» ₽ 🔑",
        "   spaces around   ",
        "",
    };
    int index = 0;
    for (const char *value : values) {
        SCOPED_TRACE(value);
        // Keys run secret-1 to secret-4, one for each value, so an earlier value cannot stand in
        // for a later one.
        const QString key = QStringLiteral("secret-%1").arg(++index);
        waitForTask(m_store.writeSecret(key, QString::fromUtf8(value)));

        // A separate instance reads the value, so it must come from the keyring rather than from
        // the object that wrote it.
        KeychainSecretStore another(testService);
        EXPECT_EQ(waitForTask(another.readSecret(key)), QString::fromUtf8(value));
    }
}

TEST_F(KeychainSecretStoreTest, WritingAgainReplacesTheSecret)
{
    const QString key = QStringLiteral("replaced");
    waitForTask(m_store.writeSecret(key, QStringLiteral("first")));
    // Taken after the first write, so the second write must leave this count unchanged.
    const qsizetype items = keyringItems().size();

    waitForTask(m_store.writeSecret(key, QStringLiteral("second")));

    EXPECT_EQ(waitForTask(m_store.readSecret(key)), QStringLiteral("second"));
    EXPECT_EQ(keyringItems().size(), items);
}

TEST_F(KeychainSecretStoreTest, DeletedOrMissingEntryReadsAsNone)
{
    const QString key = QStringLiteral("deleted");
    // A key that was never written reads as nullopt, and deleting it does not throw.
    EXPECT_EQ(waitForTask(m_store.readSecret(key)), std::nullopt);
    EXPECT_NO_THROW(waitForTask(m_store.deleteSecret(key)));

    const qsizetype before = keyringItems().size();
    waitForTask(m_store.writeSecret(key, QStringLiteral("short-lived")));
    // One write adds exactly one item to the collection.
    EXPECT_EQ(keyringItems().size(), before + 1);

    waitForTask(m_store.deleteSecret(key));

    EXPECT_EQ(waitForTask(m_store.readSecret(key)), std::nullopt);
    EXPECT_EQ(keyringItems().size(), before);
    // Deleting the same key a second time is also accepted.
    EXPECT_NO_THROW(waitForTask(m_store.deleteSecret(key)));
}

TEST_F(KeychainSecretStoreTest, EntriesAreKeptApartByServiceAndKey)
{
    // Same key under another service: the two entries must not overwrite or remove each other.
    KeychainSecretStore other(QStringLiteral("KalinorOther"));
    waitForTask(m_store.writeSecret(QStringLiteral("shared-key"), QStringLiteral("ours")));
    waitForTask(other.writeSecret(QStringLiteral("shared-key"), QStringLiteral("theirs")));

    EXPECT_EQ(waitForTask(m_store.readSecret(QStringLiteral("shared-key"))),
              QStringLiteral("ours"));
    EXPECT_EQ(waitForTask(other.readSecret(QStringLiteral("shared-key"))),
              QStringLiteral("theirs"));
    EXPECT_EQ(waitForTask(m_store.readSecret(QStringLiteral("other-key"))), std::nullopt);

    waitForTask(other.deleteSecret(QStringLiteral("shared-key")));
    EXPECT_EQ(waitForTask(m_store.readSecret(QStringLiteral("shared-key"))),
              QStringLiteral("ours"));
}

TEST_F(KeychainSecretStoreTest, SecretLivesInTheKeyringNotInAFile)
{
    // A distinctive text, so the file search below finds only this secret.
    const QString secret = QStringLiteral("клартекст-нигде-4711");
    const qsizetype before = keyringItems().size();

    waitForTask(m_store.writeSecret(QStringLiteral("clear-text-probe"), secret));

    EXPECT_EQ(keyringItems().size(), before + 1);
    // The throwaway HOME and the runtime folder are searched for the secret in clear text.
    EXPECT_FALSE(folderHolds(QDir::homePath(), secret));
    EXPECT_FALSE(folderHolds(qEnvironmentVariable("XDG_RUNTIME_DIR"), secret));
}

TEST_F(KeychainSecretStoreTest, GivesUpOnAStoreThatDoesNotAnswerAndWorksOnAfterwards)
{
    // Open the connection to the keyring first, so that the waiting starts at the job itself.
    waitForTask(m_store.readSecret(QStringLiteral("warm-up")));
    // Asks the bus for the process id of whoever owns the Secret Service name.
    const QDBusReply<uint> daemon = QDBusConnection::sessionBus().interface()->servicePid(
        QStringLiteral("org.freedesktop.secrets"));
    ASSERT_TRUE(daemon.isValid()) << daemon.error().message().toStdString();
    const QString secret = QStringLiteral("never-answered-secret");
    // Gives up after 300 ms instead of the default wait.
    KeychainSecretStore impatient(testService, std::chrono::milliseconds(300));
    // Starts with the same prefix the child process below expects for a failing write.
    const char *const timeoutMessage =
        "Не удалось сохранить пароль в хранилище паролей: хранилище паролей не ответило "
        "вовремя. Возможно, оно заблокировано — разблокируйте его и повторите попытку.";
    {
        // The failing write runs while `stopped` lives; the scope closes before the writes through
        // m_store that follow.
        const StoppedProcess stopped(static_cast<pid_t>(daemon.value()));
        EXPECT_EQ(
            messageOfRaised<Error>(impatient.writeSecret(QStringLiteral("unanswered"), secret)),
            QString::fromUtf8(timeoutMessage));
    }

    // The job that was given up finishes once the keyring answers; the next ones queue behind it.
    waitForTask(m_store.writeSecret(QStringLiteral("unanswered"), QStringLiteral("after")));
    // Uses the key of the abandoned write; reading "after" shows that the later write is the one
    // that stays.
    EXPECT_EQ(waitForTask(m_store.readSecret(QStringLiteral("unanswered"))),
              QStringLiteral("after"));
}

// Without a Secret Service nothing may be written in clear text, whatever the desktop. The check
// runs in a child process of this program with its own environment: no usable session bus, and a
// throwaway HOME that is searched for the secret afterwards.
TEST(KeychainWithoutSecretService, EveryOperationFailsAndNothingIsWrittenInClearText)
{
    const QString secret = QStringLiteral("не-должен-попасть-в-файл-8812");
    // The parent branch below runs this same program with this variable set, so only the child
    // takes this branch.
    if (qEnvironmentVariableIsSet("KALINOR_KEYCHAIN_CHILD")) {
        KeychainSecretStore store(testService);
        // Each operation is paired with the prefix its error message must start with.
        const struct
        {
            const char *action;
            QCoro::Task<> (*run)(KeychainSecretStore &, QString);
        } operations[] = {
            {"Не удалось сохранить пароль в хранилище паролей: ",
             [](KeychainSecretStore &s, QString value) {
                 return s.writeSecret(QStringLiteral("k"), value);
             }},
            {"Не удалось прочитать пароль из хранилища паролей: ",
             [](KeychainSecretStore &s, QString) -> QCoro::Task<> {
                 co_await s.readSecret(QStringLiteral("k"));
             }},
            {"Не удалось удалить пароль из хранилища паролей: ",
             [](KeychainSecretStore &s, QString) {
                 return s.deleteSecret(QStringLiteral("k"));
             }},
        };
        for (const auto &operation : operations) {
            SCOPED_TRACE(operation.action);
            const std::optional<QString> message =
                messageOfRaised<Error>(operation.run(store, secret));
            // Each operation must raise Error; without an exception no message comes back and the
            // loop stops here.
            ASSERT_TRUE(message.has_value());
            EXPECT_TRUE(message->startsWith(QString::fromUtf8(operation.action)))
                << message->toStdString();
            // The message must not quote the secret it failed to store.
            EXPECT_FALSE(message->contains(secret));
        }
        // The child ends here, so it never starts children of its own.
        return;
    }

    const struct
    {
        const char *desktop;
        QStringList variables;
        bool busAddress; // a bus address that leads nowhere, or none at all
    } desktops[] = {
        {"no desktop", {}, true},
        {"no desktop, no bus address", {}, false},
        // KDE 4 has only its wallet: this is where a plain-text fallback would show.
        {"KDE 4 without a wallet",
         {QStringLiteral("XDG_CURRENT_DESKTOP=KDE"), QStringLiteral("KDE_FULL_SESSION=true"),
          QStringLiteral("KDE_SESSION_VERSION=4")},
         true},
        {"Plasma 5 without a wallet",
         {QStringLiteral("XDG_CURRENT_DESKTOP=KDE"), QStringLiteral("KDE_FULL_SESSION=true"),
          QStringLiteral("KDE_SESSION_VERSION=5")},
         true},
        {"GNOME", {QStringLiteral("XDG_CURRENT_DESKTOP=GNOME")}, true},
    };
    for (const auto &desktop : desktops) {
        SCOPED_TRACE(desktop.desktop);
        // Each variant gets a fresh HOME, so a file found afterwards belongs to that variant.
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These variables are cleared so the child sees only the desktop and bus settings added
        // below.
        for (const char *name :
             {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION",
              "KDE_SESSION_VERSION", "DESKTOP_SESSION", "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), home.path());
        // The XDG folders point inside the throwaway HOME, so any file the child writes lands
        // where it is searched.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           home.filePath(QStringLiteral(".cache")));
        // When true, the address names a socket path in HOME where nothing listens; when false,
        // the child has no bus address at all.
        if (desktop.busAddress) {
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                               QStringLiteral("unix:path=")
                                   + home.filePath(QStringLiteral("no-bus")));
        }
        environment.insert(QStringLiteral("KALINOR_KEYCHAIN_CHILD"), QStringLiteral("1"));
        // Splits at the first '=': "KDE_SESSION_VERSION=4" gives the name KDE_SESSION_VERSION and
        // the value 4, and any later '=' stays in the value.
        for (const QString &variable : desktop.variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0),
                               variable.section(QLatin1Char('='), 1));

        QProcess child;
        child.setProcessEnvironment(environment);
        // Merged channels put standard error into the output that is searched for the secret.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Runs this program again, filtered to this suite, so only this test runs in the child.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=KeychainWithoutSecretService.*")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());

        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        // The child exits with 0 only when every expectation inside it passed.
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains(secret)) << output.toStdString();
        EXPECT_FALSE(folderHolds(home.path(), secret));
    }
}

// The cloud password travels through the real credential store: stored at connection, used for
// the upload, moved there from the settings table, forgotten at disconnection.

class NoReminders final : public LessonNotificationScheduler
{
public:
    // Reminders play no part here; the controller just needs a scheduler.
    void scheduleLessonNotification(const Lesson &, const Student &) override { }
    void cancelLessonNotification(const QString &) override { }
};

class CloudPasswordInKeychainTest : public StoreTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(insidePrivateSecretService())
            << "run this program through tests/support/with_secret_service.sh";
        ASSERT_TRUE(m_server.isRunning()) << m_server.log().toStdString();
        // The database is opened on the fixture's path and clock, with reminders that do nothing.
        m_controller =
            std::make_unique<WorkspaceController>(LocalTutorDatabase::openAtPath(path(), m_clock),
                                                  std::make_shared<NoReminders>(), m_clock);
        // Points the cloud URL at the local WebDAV server, so uploads go there.
        m_controller->saveAppSetting(QStringLiteral("yandex_webdav_url"),
                                     m_server.url().toString());
    }

    // A fresh credential store and cloud transfer, as after a restart of the program.
    std::unique_ptr<CloudSync> freshSync()
    {
        // Each call builds a new store and sync, so no step can rely on state held in memory by an
        // earlier one.
        return std::make_unique<CloudSync>(
            *m_controller, std::make_shared<KeychainSecretStore>(testService), m_clock);
    }

    // Reads the keyring directly under the cloud password key, bypassing CloudSync.
    std::optional<QString> storedPassword()
    {
        KeychainSecretStore store(testService);
        return waitForTask(store.readSecret(QString(cloudPasswordSecretKey)));
    }

    WebDavTestServer m_server {QStringLiteral("Репетитор"), utf8("пароль-приложения-ключ")};
    std::unique_ptr<WorkspaceController> m_controller;
};

TEST_F(CloudPasswordInKeychainTest, ConnectUploadAndDisconnectKeepThePasswordOnlyInTheKeyring)
{
    // Connecting must put the password into the keyring.
    waitForTask(freshSync()->connectCloud(m_server.user(), m_server.password()));
    EXPECT_EQ(storedPassword(), m_server.password());

    // A fresh sync has no password in memory, so it must fetch it from the keyring.
    const CloudSettings settings = waitForTask(freshSync()->getCloudSettings());
    EXPECT_EQ(settings.username, m_server.user());
    EXPECT_EQ(settings.password, m_server.password());
    waitForTask(freshSync()->uploadToCloud());
    EXPECT_TRUE(m_server.hasFile(QStringLiteral("kalinor_backup.json")));
    // The password must be absent from every table and from the uploaded backup.
    EXPECT_FALSE(dumpAllTables().contains(m_server.password()));
    EXPECT_FALSE(m_server.readFile(QStringLiteral("kalinor_backup.json"))
                     .contains(m_server.password().toUtf8()));

    // Disconnecting deletes the keyring entry, and later settings report no password.
    waitForTask(freshSync()->disconnectCloud());
    EXPECT_EQ(storedPassword(), std::nullopt);
    EXPECT_EQ(waitForTask(freshSync()->getCloudSettings()).password, std::nullopt);
}

TEST_F(CloudPasswordInKeychainTest, PasswordFromTheSettingsTableMovesIntoTheKeyring)
{
    // The password starts out in the settings table, as a plain setting.
    m_controller->updateAppSettings(
        {{QStringLiteral("yandex_password"), m_server.password()},
         {QStringLiteral("yandex_username"), m_server.user()},
         {QStringLiteral("yandex_sync_enabled"), QStringLiteral("true")}});

    // Reading the settings moves the password: it is returned, gone from the table, and kept in
    // the keyring.
    EXPECT_EQ(waitForTask(freshSync()->getCloudSettings()).password, m_server.password());

    EXPECT_EQ(m_controller->getAppSetting(QStringLiteral("yandex_password")), std::nullopt);
    EXPECT_FALSE(dumpAllTables().contains(m_server.password()));
    EXPECT_EQ(storedPassword(), m_server.password());
    // An upload afterwards works with the password that was moved.
    EXPECT_NO_THROW(waitForTask(freshSync()->uploadToCloud()));
}

} // namespace
} // namespace kalinor::test
