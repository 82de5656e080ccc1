/*
 * The payment form dialog: a student search field, purpose, package and payer selects, an amount,
 * a remaining-amount line, a date button, an error line and Cancel/Save buttons on a DialogFrame.
 * The constructor fills the fields from a PaymentFormSetup and wires edits back into validate.
 * That re-validation happens only once the first validate call has set m_showErrors, so errors
 * appear after the first save attempt and then update live. The package list depends on the chosen
 * student and the purpose: rebuildPackages refills it, and refreshVisibility shows it and the
 * remaining line as the purpose requires. The getters read the current values for the save
 * functions.
 */
#include "payment_dialog_form.h"

#include "domain/clock.h"
#include "domain/formatters.h"
#include "ui/kit/amount_field.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/select_field.h"
#include "ui/students/student_search_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace kalinor {

namespace {

constexpr int maxWidth = 672;

struct Choice
{
    int value;
    const char *text;
};

// The item data is the enum value as an int, and purpose() and payerType() cast it back.
const std::array<Choice, 3> purposes {{
    {int(PaymentPurpose::lesson), "Занятие"},
    {int(PaymentPurpose::prepayment), "Предоплата"},
    {int(PaymentPurpose::package), "Абонемент"},
}};

const std::array<Choice, 2> payers {{
    {int(PaymentPayerType::individual), "Физлицо"},
    {int(PaymentPayerType::legalEntity), "Юрлицо/ИП"},
}};

SelectField *select(const char *label, const char *name, QWidget *parent)
{
    auto *field = new SelectField(QString::fromUtf8(label), parent);
    field->setObjectName(QLatin1StringView(name));
    return field;
}

void fill(SelectField *field, const auto &choices, int current)
{
    for (const Choice &choice : choices)
        field->addItem(QString::fromUtf8(choice.text), choice.value);
    // A value not among the choices makes findData return -1, which max turns into the first item.
    field->setCurrentIndex(std::max(0, field->findData(current)));
}

} // namespace

PaymentDialogForm::PaymentDialogForm(const PaymentFormSetup &setup, QWidget *parent)
    : DialogFrame(setup.title, maxWidth, parent)
    , m_workspace(setup.workspace)
    , m_offersPackages(setup.offersPackages)
    , m_remaining(setup.remaining)
    , m_paidAt(setup.paidAt)
    , m_student(new StudentSearchField(QStringLiteral("payment-student"),
                                       setup.workspace->students(), {}, this))
    , m_purpose(select("Назначение", "payment-purpose", this))
    , m_package(select("Абонемент", "payment-package", this))
    , m_payer(select("Плательщик", "payment-payer", this))
    , m_amount(new AmountField(QStringLiteral("Сумма"), this))
    , m_remainingLine(new QLabel(this))
    , m_date(new DateButton(setup.paidAt.date(), QDate(2020, 1, 1), QDate(2035, 1, 1), this))
    , m_error(new QLabel(this))
    , m_save(filledButton(QStringLiteral("Сохранить"), {}, this))
{
    setObjectName(QStringLiteral("payment-dialog"));
    // The width is the window width less 80, at most 672. A 700-wide window gives 620.
    if (parent)
        setFixedWidth(std::clamp(parent->window()->width() - 80, 0, maxWidth));
    limitHeight(160);

    m_student->setSelectedStudent(setup.studentId);
    body()->addWidget(m_student);

    fill(m_purpose, purposes, int(setup.purpose));
    // A stored payment of another purpose keeps it unless the user picks one of the three.
    if (m_purpose->findData(int(setup.purpose)) < 0) {
        // The label gets a capital first letter to match the other items.
        QString text = label(setup.purpose);
        text[0] = text[0].toUpper();
        m_purpose->addItem(text, int(setup.purpose));
        m_purpose->setCurrentIndex(m_purpose->count() - 1);
    }
    body()->addWidget(m_purpose);

    m_package->setPlaceholderText(QStringLiteral("Не выбран"));
    rebuildPackages(setup.packageId);
    body()->addWidget(m_package);

    fill(m_payer, payers, int(setup.payerType));
    body()->addWidget(m_payer);

    m_amount->edit()->setObjectName(QStringLiteral("payment-amount"));
    // An amount below 1 leaves the field empty, the same as no amount.
    if (setup.amount && *setup.amount >= 1)
        m_amount->setValue(*setup.amount);
    body()->addWidget(m_amount);

    m_remainingLine->setObjectName(QStringLiteral("payment-remaining"));
    if (m_remaining)
        m_remainingLine->setText(QStringLiteral("Осталось до оплаты: ") + money(*m_remaining));
    body()->addWidget(m_remainingLine);

    m_date->setObjectName(QStringLiteral("payment-date"));
    m_date->setLabel(QStringLiteral("Дата оплаты"));
    body()->addWidget(captioned(QStringLiteral("Дата оплаты"), m_date, this, Qt::AlignLeft));

    m_error->setObjectName(QStringLiteral("payment-error"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    body()->addWidget(m_error);
    body()->addStretch(1);

    auto *cancel = textButton(QStringLiteral("Отмена"), {}, this);
    cancel->setObjectName(QStringLiteral("payment-cancel"));
    cancel->setAutoDefault(false);
    m_save->setObjectName(QStringLiteral("payment-save"));
    m_save->setAutoDefault(false);
    footer()->addWidget(cancel);
    footer()->addWidget(m_save);

    // Tab goes down the form and then to the buttons, whatever order the fields were made in.
    const QList<QWidget *> chain {m_student->edit(), m_purpose, m_package, m_payer,
                                  m_amount->edit(),  m_date,    cancel,    m_save};
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    // A bound dialog locks the student and the purpose. Package, payer, amount and date stay
    // editable.
    if (setup.bound) {
        m_student->setFieldEnabled(false);
        m_student->setEnabled(false);
        m_purpose->setEnabled(false);
    }
    // Runs once after the purpose is set, so the package select and the remaining line start in
    // the right state.
    refreshVisibility();

    connect(m_student, &StudentSearchField::studentSelected, this, [this] { onStudentChosen(); });
    // Typing in the search counts as a change of student too, so each edit refills the package
    // list.
    connect(m_student, &StudentSearchField::textEdited, this, [this] { onStudentChosen(); });
    connect(m_purpose, &SelectField::currentIndexChanged, this, [this] { onPurposeChosen(); });
    connect(m_package, &SelectField::currentIndexChanged, this, [this] {
        if (m_showErrors)
            validate();
    });
    connect(m_amount->edit(), &QLineEdit::textEdited, this, [this] {
        if (m_showErrors)
            validate();
    });
    connect(m_date, &DateButton::dateChanged, this,
            [this](QDate date) { m_paidAt = localDateTime(date, QTime(0, 0)); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool PaymentDialogForm::validate()
{
    // From here on, edits in the form re-run validate through the connections above.
    m_showErrors = true;
    bool valid = m_student->validate();
    // A package is required only when the form offers packages and the purpose is package.
    // Otherwise any earlier package error is cleared.
    if (asksForPackage() && m_package->currentIndex() < 0) {
        m_package->setError(QStringLiteral("Выберите абонемент"));
        valid = false;
    } else {
        m_package->setError({});
    }
    const std::optional<qint64> amount = m_amount->value();
    // The amount must be at least 1. A field with no value fails too.
    m_amount->setError(amount && *amount >= 1 ? QString() : QStringLiteral("Введите сумму"));
    // Every check runs even after one fails, so each field shows its own error at once.
    return valid && m_amount->error().isEmpty();
}

QString PaymentDialogForm::studentId() const
{
    // With no selected student the id is an empty string.
    return m_student->selectedStudentId().value_or(QString());
}

qint64 PaymentDialogForm::amount() const
{
    return m_amount->value().value_or(0);
}

PaymentPurpose PaymentDialogForm::purpose() const
{
    return PaymentPurpose(m_purpose->currentData().toInt());
}

PaymentPayerType PaymentDialogForm::payerType() const
{
    return PaymentPayerType(m_payer->currentData().toInt());
}

std::optional<QString> PaymentDialogForm::packageId() const
{
    // Outside the package purpose, or with nothing chosen, no package is returned even if the list
    // holds some.
    if (!asksForPackage() || m_package->currentIndex() < 0)
        return std::nullopt;
    return m_package->currentData().toString();
}

void PaymentDialogForm::setSaving(bool saving)
{
    // Disabling the button would send its focus elsewhere: it comes back when saving ends.
    if (saving)
        m_focusBeforeSaving = focusWidget();
    m_saving = saving;
    m_save->setEnabled(!saving);
    if (!saving && m_focusBeforeSaving)
        m_focusBeforeSaving->setFocus(Qt::OtherFocusReason);
}

void PaymentDialogForm::showError(const QString &message)
{
    m_error->setText(message);
    // An empty message hides the line. The message is also passed to announce.
    m_error->setVisible(!message.isEmpty());
    announce(m_error, message);
}

void PaymentDialogForm::onStudentChosen()
{
    // Another student (or none) has other packages: the earlier choice goes.
    rebuildPackages(std::nullopt);
    if (m_showErrors)
        validate();
}

void PaymentDialogForm::onPurposeChosen()
{
    refreshVisibility();
    if (m_showErrors)
        validate();
}

void PaymentDialogForm::rebuildPackages(const std::optional<QString> &chosen)
{
    // Blocking signals stops clear() and the refill from firing currentIndexChanged, which would
    // validate against a half-built list.
    const QSignalBlocker blocker(m_package);
    m_package->clear();
    const std::optional<QString> student = m_student->selectedStudentId();
    if (student) {
        for (const LessonPackage &package : m_workspace->packagesForStudent(*student))
            m_package->addItem(package.title, package.id);
    }
    // Index -1 leaves nothing selected and shows the placeholder. A chosen id missing from the new
    // list also ends at -1.
    m_package->setCurrentIndex(chosen ? m_package->findData(*chosen) : -1);
}

bool PaymentDialogForm::asksForPackage() const
{
    // Only a setup with offersPackages asks for a package, and then only for the package purpose.
    return m_offersPackages && purpose() == PaymentPurpose::package;
}

void PaymentDialogForm::refreshVisibility()
{
    m_package->setVisible(asksForPackage());
    // The remaining line appears only when a remaining amount was given and the purpose is lesson.
    m_remainingLine->setVisible(m_remaining && purpose() == PaymentPurpose::lesson);
}

} // namespace kalinor
