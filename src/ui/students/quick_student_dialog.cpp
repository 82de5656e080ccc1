/*
 * Lets the user create a student from text typed into a search, collecting name parts, a contact
 * and an optional contact person. It returns the filled draft rather than storing anything. The
 * constructor prefills the names by splitting the query with QuickStudentDraft::fromQuery, and
 * hides the contact-person fields until the switch is on. The create button accepts only when
 * draft() succeeds; showQuickStudentDialog awaits finished, then calls draft() again on the
 * still-existing fields before deleting the dialog.
 */
#include "quick_student_dialog.h"

#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/switch_toggle.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace kalinor {

namespace {

// Makes a labelled field and names its inner line edit rather than the field, so the object name
// lands on the widget that takes the text.
TextField *field(const QString &label, const char *name, QWidget *parent)
{
    auto *field = new TextField(label, {}, {}, parent);
    field->edit()->setObjectName(QLatin1StringView(name));
    return field;
}

} // namespace

QuickStudentDialog::QuickStudentDialog(const QString &query, QWidget *parent)
    : DialogFrame(QStringLiteral("Новый ученик"), 560, parent)
    , m_lastName(field(QStringLiteral("Фамилия"), "quick-last-name", this))
    , m_firstName(field(QStringLiteral("Имя"), "quick-first-name", this))
    , m_middleName(field(QStringLiteral("Отчество, необязательно"), "quick-middle-name", this))
    , m_contact(field(QStringLiteral("Телефон или email"), "quick-contact", this))
    , m_personSwitch(new SwitchToggle(QStringLiteral("Добавить контактное лицо"), this))
    , m_personBox(new QWidget(this))
    , m_personLastName(
          field(QStringLiteral("Фамилия контактного лица"), "quick-person-last-name", m_personBox))
    , m_personFirstName(
          field(QStringLiteral("Имя контактного лица"), "quick-person-first-name", m_personBox))
    , m_personMiddleName(field(QStringLiteral("Отчество контактного лица"),
                               "quick-person-middle-name", m_personBox))
    , m_personRole(field(QStringLiteral("Кем приходится"), "quick-person-role", m_personBox))
    , m_personPhone(
          field(QStringLiteral("Телефон контактного лица"), "quick-person-phone", m_personBox))
    , m_contractParty(new SegmentedButton(
          {QStringLiteral("Ученик"), QStringLiteral("Контактное лицо")}, m_personBox))
{
    setObjectName(QStringLiteral("quick-student-dialog"));
    limitHeight(48);

    // Only the three name parts come from the query, and the contact starts empty. The
    // constructor's last step focuses the first name when the query gave none, and otherwise the
    // contact.
    const QuickStudentDraft initial = QuickStudentDraft::fromQuery(query);
    m_lastName->setText(initial.lastName);
    m_firstName->setText(initial.firstName);
    m_middleName->setText(initial.middleName);
    for (TextField *name : {m_lastName, m_firstName, m_middleName, m_contact})
        body()->addWidget(name);

    m_personSwitch->setObjectName(QStringLiteral("quick-contact-person"));
    m_personSwitch->setSupportingText(
        QStringLiteral("Например, родителя или законного представителя"));
    body()->addWidget(m_personSwitch);

    auto *personColumn = new QVBoxLayout(m_personBox);
    personColumn->setContentsMargins(0, 0, 0, 0);
    personColumn->setSpacing(12);
    for (TextField *person :
         {m_personLastName, m_personFirstName, m_personMiddleName, m_personRole, m_personPhone})
        personColumn->addWidget(person);
    auto *partyLabel = new QLabel(QStringLiteral("Сторона договора"), m_personBox);
    partyLabel->setProperty("role", QStringLiteral("field-label"));
    personColumn->addWidget(partyLabel);
    m_contractParty->setObjectName(QStringLiteral("quick-contract-party"));
    personColumn->addWidget(m_contractParty, 0, Qt::AlignLeft);
    // Hidden until the switch is on. The person's fields and the party control are its children,
    // so they show and hide together.
    m_personBox->setVisible(false);
    body()->addWidget(m_personBox);
    body()->addStretch(1);

    auto *cancel = textButton(QStringLiteral("Отмена"), {}, this);
    cancel->setObjectName(QStringLiteral("quick-cancel"));
    cancel->setAutoDefault(false);
    auto *create =
        filledButton(QStringLiteral("Создать ученика"), QStringLiteral("person_add"), this);
    create->setObjectName(QStringLiteral("quick-create"));
    create->setDefault(true);
    footer()->addWidget(cancel);
    footer()->addWidget(create);

    connect(m_personSwitch, &SwitchToggle::toggled, this, [this](bool on) {
        m_personBox->setVisible(on);
        // Without a contact person the student signs; typed texts stay as they are.
        if (!on)
            m_contractParty->setCurrentIndex(0);
    });
    // Typing in the first name clears its "Укажите имя" error at once; the error only comes back
    // on the next press of the create button.
    connect(m_firstName->edit(), &QLineEdit::textEdited, this,
            [this] { m_firstName->setError({}); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The button is not wired to accept() directly: draft() runs first, and when the first name is
    // blank it shows the error and keeps the dialog open.
    connect(create, &QPushButton::clicked, this, [this] {
        if (draft())
            accept();
    });
    (initial.firstName.isEmpty() ? m_firstName : m_contact)->edit()->setFocus();
}

std::optional<QuickStudentDraft> QuickStudentDialog::draft()
{
    // A first name of only spaces counts as missing; the last name, middle name and contact may
    // all be empty.
    if (m_firstName->text().trimmed().isEmpty()) {
        m_firstName->setError(QStringLiteral("Укажите имя"));
        return std::nullopt;
    }
    m_firstName->setError({});
    QuickStudentDraft draft;
    draft.lastName = m_lastName->text().trimmed();
    draft.firstName = m_firstName->text().trimmed();
    draft.middleName = m_middleName->text().trimmed();
    draft.contact = m_contact->text().trimmed();
    draft.contactPersonLastName = m_personLastName->text().trimmed();
    draft.contactPersonFirstName = m_personFirstName->text().trimmed();
    draft.contactPersonMiddleName = m_personMiddleName->text().trimmed();
    // The person's full name is built from the three trimmed parts, with an empty string passed as
    // the fallback.
    draft.contactPersonName =
        fullNameOrFallback(draft.contactPersonLastName, draft.contactPersonFirstName,
                           draft.contactPersonMiddleName, QString());
    draft.contactPersonRole = m_personRole->text().trimmed();
    draft.contactPersonPhone = m_personPhone->text().trimmed();
    // Contact-person texts are copied even with the switch off. The contract party is the person
    // only when the switch is on and the second segment, index 1, is chosen; otherwise it is the
    // student.
    draft.contractParty = m_personSwitch->isChecked() && m_contractParty->currentIndex() == 1
        ? ContractParty::contactPerson
        : ContractParty::student;
    return draft;
}

QCoro::Task<std::optional<QuickStudentDraft>> showQuickStudentDialog(QWidget *parent, QString query)
{
    // The QPointer turns null if the dialog is destroyed while awaited, for example together with
    // its parent, so the later checks do not touch a deleted object.
    QPointer<QuickStudentDialog> dialog = new QuickStudentDialog(query, parent);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<QuickStudentDraft> draft;
    if (dialog) {
        if (result == QDialog::Accepted)
            draft = dialog->draft();
        dialog->deleteLater();
    }
    // Returns nullopt when the dialog was cancelled, closed any other way, or destroyed before
    // finishing.
    co_return draft;
}

} // namespace kalinor
