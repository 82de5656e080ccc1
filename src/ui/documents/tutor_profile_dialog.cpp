/*
 * Edits the tutor's details in a dialog: six single-line fields and a growing payment-details box.
 * The constructor fills the fields from a TutorProfile. Save rebuilds a TutorProfile from what
 * they hold, turns it into key/value settings and passes each one to a callback from the caller;
 * the dialog accepts only if no call throws. tutorProfileSummary builds a one-line text from the
 * name, status and INN.
 */
#include "tutor_profile_dialog.h"

#include "ui/kit/dialog_run.h"
#include "domain/errors.h"
#include "growing_text_edit.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/snack_bar.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int profileDialogWidth = 560;
// The payment-details box starts at 2 lines and grows to at most 4.
constexpr int paymentMinimumLines = 2;
constexpr int paymentMaximumLines = 4;
constexpr int errorSnackMs = 4000;

using SaveSetting = std::function<void(const QString &key, const QString &value)>;

// The seven fields of the tutor's details, filled from a profile; "Сохранить" stores what they
// hold.
class TutorProfileDialog : public DialogFrame
{
public:
    TutorProfileDialog(const TutorProfile &profile, SaveSetting saveSetting, QWidget *parent);

private:
    // Adds a labelled line field to the body and returns its edit. The fields appear in the order
    // of these calls, which is the member declaration order.
    QLineEdit *addLine(const QString &label, const QString &hint, const char *name,
                       const QString &text, Qt::InputMethodHints hints = Qt::ImhNone);
    TutorProfile entered() const;
    void save();

    SaveSetting m_saveSetting;
    QLineEdit *m_fullName;
    QLineEdit *m_status;
    QLineEdit *m_inn;
    QLineEdit *m_phone;
    QLineEdit *m_email;
    QLineEdit *m_address;
    GrowingTextEdit *m_paymentDetails;
};

TutorProfileDialog::TutorProfileDialog(const TutorProfile &profile, SaveSetting saveSetting,
                                       QWidget *parent)
    : DialogFrame(QStringLiteral("Реквизиты преподавателя"), profileDialogWidth, parent)
    , m_saveSetting(std::move(saveSetting))
    , m_fullName(addLine(QStringLiteral("ФИО преподавателя"), {}, "tutor-full-name",
                         profile.tutorFullName))
    , m_status(addLine(QStringLiteral("Статус"),
                       QStringLiteral("Самозанятый / ИП / физическое лицо"), "tutor-status",
                       profile.tutorStatus))
    , m_inn(addLine(QStringLiteral("ИНН"), {}, "tutor-inn", profile.tutorInn,
                    Qt::ImhDigitsOnly | Qt::ImhPreferNumbers))
    , m_phone(addLine(QStringLiteral("Телефон"), {}, "tutor-phone", profile.tutorPhone,
                      Qt::ImhDialableCharactersOnly))
    , m_email(addLine(QStringLiteral("Email"), {}, "tutor-email", profile.tutorEmail,
                      Qt::ImhEmailCharactersOnly))
    , m_address(addLine(QStringLiteral("Адрес"), {}, "tutor-address", profile.tutorAddress))
    , m_paymentDetails(new GrowingTextEdit(paymentMinimumLines, paymentMaximumLines, this))
{
    setObjectName(QStringLiteral("tutor-profile-dialog"));
    const QString paymentLabel = QStringLiteral("Реквизиты оплаты");
    m_paymentDetails->setObjectName(QStringLiteral("tutor-payment-details"));
    m_paymentDetails->setAccessibleName(paymentLabel);
    m_paymentDetails->setPlaceholderText(
        QStringLiteral("Банк, счет, СБП или комментарий для оплаты"));
    m_paymentDetails->setPlainText(profile.tutorPaymentDetails);
    // Wrapped by captioned() with the same text that serves as its accessible name.
    body()->addWidget(captioned(paymentLabel, m_paymentDetails, this));
    body()->addStretch(1);

    QPushButton *cancel = textButton(QStringLiteral("Отмена"), {}, this);
    cancel->setObjectName(QStringLiteral("tutor-profile-cancel"));
    cancel->setAutoDefault(false);
    QPushButton *save = filledButton(QStringLiteral("Сохранить"), {}, this);
    save->setObjectName(QStringLiteral("tutor-profile-save"));
    save->setDefault(true);
    footer()->addWidget(cancel);
    footer()->addWidget(save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &TutorProfileDialog::save);

    const QList<QWidget *> order {m_fullName, m_status,         m_inn,  m_phone, m_email,
                                  m_address,  m_paymentDetails, cancel, save};
    // Links each widget to the next: 8 calls for the 9 widgets, from the full name through to
    // Save.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    m_fullName->setFocus();
}

QLineEdit *TutorProfileDialog::addLine(const QString &label, const QString &hint, const char *name,
                                       const QString &text, Qt::InputMethodHints hints)
{
    auto *field = new TextField(label, hint, {}, this);
    QLineEdit *line = field->edit();
    line->setObjectName(QLatin1StringView(name));
    // Input method hints only guide on-screen keyboards; they do not stop other characters, such
    // as letters in the INN field.
    line->setInputMethodHints(hints);
    line->setText(text);
    body()->addWidget(field);
    return line;
}

TutorProfile TutorProfileDialog::entered() const
{
    // The braces fill TutorProfile by position, so this list must follow the order of its fields.
    return {m_fullName->text(),
            m_status->text(),
            m_inn->text(),
            m_phone->text(),
            m_email->text(),
            m_address->text(),
            m_paymentDetails->toPlainText()};
}

void TutorProfileDialog::save()
{
    try {
        // Settings are written one by one. If a later write throws, the earlier ones stay stored,
        // and the dialog remains open with the message.
        for (const auto &[key, value] : entered().toSettings())
            m_saveSetting(key, value);
    } catch (const Error &error) {
        SnackBar::show(this, QStringLiteral("Не удалось сохранить реквизиты: ") + error.message(),
                       errorSnackMs);
        return;
    }
    accept();
}

// Yields true only when the dialog ends with Accepted, which save() produces after every setting
// was written.
QCoro::Task<bool> awaitSaved(QDialog *dialog)
{
    const int result = co_await runDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace

QCoro::Task<bool> showTutorProfileDialog(QWidget *parent, TutorProfile profile,
                                         SaveSetting saveSetting)
{
    return awaitSaved(new TutorProfileDialog(profile, std::move(saveSetting), parent));
}

QString tutorProfileSummary(const TutorProfile &profile)
{
    // The fixed hint is used only when isEmpty() holds. If it does not, but name, status and INN
    // are all blank, the result is an empty string.
    if (profile.isEmpty())
        return QStringLiteral("ФИО, ИНН, статус, контакты и реквизиты для договоров.");
    QStringList parts;
    // Example: name "Ivanov", status blank and INN " 123 " give "Ivanov · ИНН 123"; blank parts
    // and their separators are left out.
    for (const QString &part : {profile.tutorFullName.trimmed(), profile.tutorStatus.trimmed()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    if (const QString inn = profile.tutorInn.trimmed(); !inn.isEmpty())
        parts.append(QStringLiteral("ИНН ") + inn);
    return parts.join(QStringLiteral(" · "));
}

} // namespace kalinor
