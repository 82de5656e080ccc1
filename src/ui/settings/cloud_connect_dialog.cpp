/*
 * Builds the cloud connection form and runs its credential test. The constructor lays out the
 * intro, the how-to steps, the login and the masked password fields, a hidden error line and the
 * Cancel/Connect footer, then wires the buttons and fixes the Tab order. A click on Connect runs
 * connectCloud, which validates, locks the form through setBusy(true) and awaits
 * CloudSync::connectCloud; it then either accepts the dialog or shows the error through
 * showFailure. m_busy drops a second press while a test runs, and the ring timer redraws the
 * button icon until setBusy(false) stops it.
 */
#include "cloud_connect_dialog.h"

#include "domain/errors.h"
#include "exchange/cloud_sync.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialog_run.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int connectDialogWidth = 420;
// Side of the ring icon in logical pixels, the same 18 the idle cloud icon uses in setBusy.
constexpr int ringSize = 18;
// Each tick of the timer turns the ring by 30 degrees every 80 ms, so one full turn takes 12
// ticks, 960 ms.
constexpr int ringStepDegrees = 30;
constexpr int ringStepMs = 80;

// Each text serves both as the tooltip and as the accessible name of the toggle, and toggle()
// swaps between them.
const QString showPasswordText = QStringLiteral("Показать пароль");
const QString hidePasswordText = QStringLiteral("Скрыть пароль");

// A three-quarter ring turned by `angle` degrees: one frame of a busy button's progress ring.
QIcon ringIcon(int angle, const QColor &color)
{
    constexpr qreal scale = 2; // sharp on high-density screens too
    // With a device pixel ratio of 2 the 36 × 36 device-pixel map paints as 18 × 18 logical
    // pixels.
    QPixmap pixmap(QSize(ringSize, ringSize) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The ring is drawn inside a 2-pixel inset, a 14 × 14 box, so its stroke is not cut at the
    // edges.
    paintBusyRing(painter, QRectF(0, 0, ringSize, ringSize).adjusted(2, 2, -2, -2), angle, color);
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    // The same pixmap is used for the Disabled mode, so the busy button, which is disabled, shows
    // the ring in full colour instead of the greyed image Qt would derive.
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

// A masked text field with a button at its end that shows or hides what was typed.
class PasswordField : public TextField
{
public:
    // The toggle starts as "show", which matches the Password echo mode set just below.
    PasswordField(const QString &label, const QString &hint, QWidget *parent)
        : TextField(label, hint, {}, parent)
        , m_toggle(iconButton(QStringLiteral("visibility"), showPasswordText))
    {
        edit()->setEchoMode(QLineEdit::Password);
        // These hints ask the input method not to predict, capitalise or keep what is typed in the
        // password field.
        edit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText
                                    | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
        m_toggle->setObjectName(QStringLiteral("cloud-password-visibility"));
        m_toggle->setIconSize(QSize(20, 20));
        m_toggle->setStyleSheet(QStringLiteral("QToolButton { padding: 2px; }"));
        addTrailing(m_toggle);
        connect(m_toggle, &QToolButton::clicked, this, &PasswordField::toggle);
    }

    QToolButton *toggleButton() const { return m_toggle; }

private:
    // Flips the echo mode and makes the icon and tooltip name the next action. For example, while
    // masked, one press shows the text, sets the icon to visibility_off and sets the tip to
    // "Скрыть пароль".
    void toggle()
    {
        const bool hidden = edit()->echoMode() == QLineEdit::Password;
        edit()->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        const QString tip = hidden ? hidePasswordText : showPasswordText;
        m_toggle->setIcon(
            materialIcon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                         Theme::palette().onSurfaceVariant, 22));
        m_toggle->setToolTip(tip);
        m_toggle->setAccessibleName(tip);
    }

    // Kept so the dialog can put the toggle into its Tab order through toggleButton().
    QToolButton *m_toggle;
};

// The form that connects the cloud: the login and the application password; "Подключить" tests
// them through the cloud and closes the dialog (accepted) once they work.
class CloudConnectDialog : public DialogFrame
{
public:
    CloudConnectDialog(CloudSync &cloud, QWidget *parent);

private:
    // Shows the fields' errors; true when both are filled.
    bool validate();
    // Started by the Connect button; it validates the fields, tests them through m_cloud and then
    // accepts the dialog or shows the error.
    QCoro::Task<> connectCloud();
    // Locks or unlocks the form and starts or stops the ring.
    void setBusy(bool busy);
    // Sets the error line; an empty message hides it.
    void showFailure(const QString &message);

    // A reference, so the CloudSync object must outlive the dialog.
    CloudSync &m_cloud;
    TextField *m_login;
    PasswordField *m_password;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_connect;
    // Fires every ringStepMs while busy to draw the next ring frame.
    QTimer *m_ring;
    QPointer<QWidget> m_focusBeforeBusy; // where the keyboard goes back when the test is over
    // Always a multiple of 30 in 0..330, reset to 0 each time the form turns busy.
    int m_ringAngle = 0;
    // Set by setBusy; while it is true, connectCloud returns at once.
    bool m_busy = false;
};

CloudConnectDialog::CloudConnectDialog(CloudSync &cloud, QWidget *parent)
    : DialogFrame(QStringLiteral("Подключить Яндекс.Диск"), connectDialogWidth, parent)
    , m_cloud(cloud)
    , m_login(new TextField(QStringLiteral("Логин Яндекс (email или имя)"),
                            QStringLiteral("name@yandex.ru"), {}, this))
    , m_password(new PasswordField(QStringLiteral("Пароль приложения Yandex.Disk"),
                                   QStringLiteral("xxxx-xxxx-xxxx-xxxx"), this))
    , m_error(new QLabel(this))
    , m_cancel(textButton(QStringLiteral("Отмена"), {}, this))
    , m_connect(filledButton(QStringLiteral("Подключить"), QStringLiteral("cloud"), this))
    , m_ring(new QTimer(this))
{
    setObjectName(QStringLiteral("cloud-connect-dialog"));
    const ThemePalette &theme = Theme::palette();

    auto *intro = new QLabel(QStringLiteral("Для подключения используется протокол WebDAV. Вам "
                                            "необходимо ввести имя пользователя Яндекс и "
                                            "специальный пароль приложения."),
                             this);
    intro->setObjectName(QStringLiteral("cloud-intro"));
    intro->setWordWrap(true);
    // HexArgb keeps the 62 % alpha in the colour string of the style sheet.
    intro->setStyleSheet(QStringLiteral("color: %1; font-size: 10pt;")
                             .arg(withAlpha(theme.onSurface, 0.62).name(QColor::HexArgb)));
    body()->addWidget(intro);

    auto *howTo = new QLabel(
        QStringLiteral("Как получить пароль приложения?\n"
                       "1. Откройте настройки безопасности Яндекс ID и раздел «Пароли "
                       "приложений».\n"
                       "2. Выберите тип «Облако» и введите любое название, например Kalinor.\n"
                       "3. Скопируйте созданный пароль и вставьте его в поле ниже."),
        this);
    howTo->setObjectName(QStringLiteral("cloud-how-to"));
    howTo->setWordWrap(true);
    howTo->setStyleSheet(
        QStringLiteral("color: %1; font-size: 9pt;").arg(theme.primary.name(QColor::HexArgb)));
    body()->addWidget(howTo);

    m_login->edit()->setObjectName(QStringLiteral("cloud-login"));
    // The login can be an email address, so the hint asks for email characters and no
    // auto-capitalisation.
    m_login->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    body()->addWidget(m_login);
    m_password->edit()->setObjectName(QStringLiteral("cloud-password"));
    body()->addWidget(m_password);

    m_error->setObjectName(QStringLiteral("cloud-error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(
        QStringLiteral("color: %1; font-size: 10pt;").arg(theme.error.name(QColor::HexArgb)));
    // Stays hidden until showFailure gets a non-empty message.
    m_error->hide();
    body()->addWidget(m_error);
    body()->addStretch(1);

    m_cancel->setObjectName(QStringLiteral("cloud-cancel"));
    // With autoDefault off, Cancel does not become the default while it has focus, so Enter keeps
    // pressing "Подключить".
    m_cancel->setAutoDefault(false);
    m_connect->setObjectName(QStringLiteral("cloud-connect"));
    m_connect->setDefault(true);
    // While the connection is tested the button keeps its colour and shows the turning ring.
    m_connect->setStyleSheet(
        QStringLiteral("QPushButton:disabled { background: %1; color: %2; }")
            .arg(theme.primary.name(QColor::HexArgb), theme.onPrimary.name(QColor::HexArgb)));
    footer()->addWidget(m_cancel);
    footer()->addWidget(m_connect);

    m_ring->setInterval(ringStepMs);
    // Wraps at 360: after 330 the next tick gives 0.
    connect(m_ring, &QTimer::timeout, this, [this] {
        m_ringAngle = (m_ringAngle + ringStepDegrees) % 360;
        m_connect->setIcon(ringIcon(m_ringAngle, Theme::palette().onPrimary));
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in a field presses the default button, "Подключить".
    connect(m_connect, &QPushButton::clicked, this, [this] { connectCloud(); });
    // The cast gives the initializer list a single element type. textEdited fires only on user
    // edits, so typing into a field clears that field's error without waiting for the next
    // validate.
    for (TextField *field : {m_login, static_cast<TextField *>(m_password)}) {
        connect(field->edit(), &QLineEdit::textEdited, field, [field] { field->setError({}); });
    }

    // The show/hide button sits between the password field and the footer buttons, so Tab reaches
    // it right after the field.
    const QList<QWidget *> order {m_login->edit(), m_password->edit(), m_password->toggleButton(),
                                  m_cancel, m_connect};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    m_login->edit()->setFocus();
}

// Checks both fields in order, setting or clearing each one's error, and moves focus to the first
// blank field. For example, with a login and a password of only spaces, the password gets "Введите
// пароль приложения", takes focus, and the result is false.
bool CloudConnectDialog::validate()
{
    const struct
    {
        TextField *field;
        QString error;
    } required[] = {
        {m_login, QStringLiteral("Введите логин")},
        {m_password, QStringLiteral("Введите пароль приложения")},
    };
    TextField *firstInvalid = nullptr;
    for (const auto &[field, error] : required) {
        // Text of only spaces counts as blank, in line with the trimmed values sent to the cloud.
        const bool blank = field->text().trimmed().isEmpty();
        field->setError(blank ? error : QString());
        if (blank && !firstInvalid)
            firstInvalid = field;
    }
    if (firstInvalid)
        firstInvalid->edit()->setFocus(Qt::OtherFocusReason);
    return !firstInvalid;
}

QCoro::Task<> CloudConnectDialog::connectCloud()
{
    if (m_busy || !validate())
        co_return;
    // The dialog can be deleted while the test is awaited; the guard becomes null then, and no
    // member is touched after the await.
    QPointer<CloudConnectDialog> self(this);
    // Clears the error of an earlier attempt before the new one starts.
    showFailure({});
    setBusy(true);
    QString failure;
    try {
        // Sends the same trimmed values that validate checked.
        QCoro::Task<> connecting =
            m_cloud.connectCloud(m_login->text().trimmed(), m_password->text().trimmed());
        co_await std::move(connecting);
    } catch (const Error &error) {
        failure = error.message();
    }
    if (!self)
        co_return;
    // Unlocks the form before either outcome, so the fields are editable again and focus returns
    // to where it was.
    setBusy(false);
    if (failure.isEmpty()) {
        // An empty failure means the test passed; the accepted result makes awaitConnected yield
        // true.
        accept();
        co_return;
    }
    showFailure(failure);
}

void CloudConnectDialog::setBusy(bool busy)
{
    // Focus is saved only when the form turns busy, and only while the widget lives, because it is
    // held through a QPointer.
    if (busy)
        m_focusBeforeBusy = focusWidget();
    m_busy = busy;
    m_cancel->setEnabled(!busy);
    m_connect->setEnabled(!busy);
    // Read-only rather than disabled, so the text cannot change during the test while the fields
    // keep their look.
    m_login->edit()->setReadOnly(busy);
    m_password->edit()->setReadOnly(busy);
    // Screen readers keep the button's name and hear that it works.
    m_connect->setAccessibleDescription(busy ? QStringLiteral("Подключение…") : QString());
    if (busy) {
        // The ring starts again from 0 at every test.
        m_ringAngle = 0;
        m_connect->setIcon(ringIcon(m_ringAngle, Theme::palette().onPrimary));
        m_ring->start();
    } else {
        m_ring->stop();
        // Puts back the idle cloud icon that the ring frames replaced.
        m_connect->setIcon(materialIcon(QStringLiteral("cloud"), Theme::palette().onPrimary, 18));
        // Disabling the buttons moved focus away, so the saved widget, usually the Connect button,
        // gets it back.
        if (m_focusBeforeBusy)
            m_focusBeforeBusy->setFocus(Qt::OtherFocusReason);
    }
}

void CloudConnectDialog::showFailure(const QString &message)
{
    m_error->setText(message);
    // An empty message hides the line, which is how connectCloud clears an earlier error.
    m_error->setVisible(!message.isEmpty());
    announce(m_error, message);
}

// Only QDialog::Accepted, set by accept() after a passed test, yields true; Cancel or closing the
// dialog yields false.
QCoro::Task<bool> awaitConnected(QDialog *dialog)
{
    const int result = co_await runDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace

// Creates the dialog with `parent` and hands it to awaitConnected.
QCoro::Task<bool> showCloudConnectDialog(QWidget *parent, CloudSync &cloud)
{
    return awaitConnected(new CloudConnectDialog(cloud, parent));
}

} // namespace kalinor
