/*
 * Builds the message preview dialog: from the given inputs it fills fields for student, template
 * and lesson, a recipient switch, a contact line and an editable text area, and keeps them in step
 * through slots. Changing the template or lesson runs refill, which rebuilds the text from the
 * template, the student, the chosen lesson and the fixed homework; changing the recipient runs
 * showRecipient; changing the student resets the lesson list and the recipient before both. All of
 * these read m_inputs.student, which only chooseStudent replaces. The copy and send buttons work
 * on the chosen recipient's contact and on the text as shown, edits included.
 */
#include "message_preview_dialog.h"

#include "documents/message_template_filling.h"
#include "message_lesson_choice.h"
#include "message_text_area.h"
#include "platform/native_dialogs.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialog_run.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kalinor {

namespace {

constexpr int previewMaxWidth = 760;
constexpr int previewHeightMargin = 160;
constexpr int missingMaxWidth = 480;
constexpr int copiedSnackMs = 2000;
// Indices of the two segments of m_recipient, in the order the constructor passes their labels.
constexpr int studentRecipient = 0;
constexpr int contactPersonRecipient = 1;

// To whom the message goes: their name and the contact to copy.
struct Recipient
{
    QString name;
    QString contact;
};

// Any index other than contactPersonRecipient yields the student, with the student's own contact.
Recipient recipientOf(const Student &student, int recipient)
{
    if (recipient == contactPersonRecipient)
        return {student.guardianFullName(), student.contactPersonPhone};
    return {student.fullName(), student.contact};
}

// The contact person can be chosen only when both the guardian's name and the contact person's
// phone hold more than whitespace.
bool canWriteToContactPerson(const Student &student)
{
    return !student.guardianFullName().trimmed().isEmpty()
        && !student.contactPersonPhone.trimmed().isEmpty();
}

// The preview of one message: what it is filled with, to whom it goes, and the ready text.
class MessagePreviewDialog : public DialogFrame
{
public:
    MessagePreviewDialog(MessagePreviewInputs inputs, QWidget *parent);

private:
    void chooseStudent();
    void refill();
    void showRecipient();
    void copyContact();
    void copyText();
    void send();

    MessagePreviewInputs m_inputs;
    DocumentVariableService m_variables;
    // A copy of the workspace's templates, plus the initial template when the copy lacks it; item
    // indices of m_template index this list.
    QList<MessageTemplate> m_templates;
    // Stays null unless student selection is allowed; its connection and tab-order entry are made
    // only when it exists.
    SelectField *m_student = nullptr;
    SelectField *m_template;
    SelectField *m_lesson;
    SegmentedButton *m_recipient;
    QLabel *m_contactLine;
    QLabel *m_unknown;
    MessageTextArea *m_text;
    QPushButton *m_copyContact;
    QPushButton *m_copyText;
    QPushButton *m_send;
};

// Members are initialised in declaration order, so m_inputs is moved in before m_variables and
// m_templates read from it; the clock falls back to systemClock when none is given.
MessagePreviewDialog::MessagePreviewDialog(MessagePreviewInputs inputs, QWidget *parent)
    : DialogFrame(QStringLiteral("Предпросмотр сообщения"), previewMaxWidth, parent)
    , m_inputs(std::move(inputs))
    , m_variables(m_inputs.clock ? m_inputs.clock : systemClock())
    , m_templates(m_inputs.workspace->messageTemplates())
    , m_template(new SelectField(QStringLiteral("Шаблон"), this))
    , m_lesson(new SelectField(QStringLiteral("Занятие (необязательно)"), this))
    , m_recipient(
          new SegmentedButton({QStringLiteral("Ученик"), QStringLiteral("Контактное лицо")}, this))
    , m_contactLine(new QLabel(this))
    , m_unknown(new QLabel(this))
    , m_text(new MessageTextArea(QStringLiteral("Готовый текст"), 6, 12, this))
    , m_copyContact(outlinedButton(QStringLiteral("Копировать контакт"),
                                   QStringLiteral("contact_phone"), this))
    , m_copyText(
          outlinedButton(QStringLiteral("Копировать текст"), QStringLiteral("content_copy"), this))
    , m_send(filledButton(QStringLiteral("Отправить"), QStringLiteral("send"), this))
{
    setObjectName(QStringLiteral("message-preview-dialog"));
    limitHeight(previewHeightMargin);
    const TutorWorkspace &workspace = *m_inputs.workspace;

    if (m_inputs.allowStudentSelection) {
        m_student = new SelectField(QStringLiteral("Ученик"), this);
        m_student->setObjectName(QStringLiteral("message-preview-student"));
        for (const Student &student : workspace.students())
            m_student->addItem(student.fullName(), student.id);
        // The given student may be absent from the workspace's list; appending it keeps findData
        // below from returning -1.
        if (m_student->findData(m_inputs.student.id) < 0)
            m_student->addItem(m_inputs.student.fullName(), m_inputs.student.id);
        m_student->setCurrentIndex(m_student->findData(m_inputs.student.id));
        body()->addWidget(m_student);
    }

    // The initial template is chosen; one the snapshot lacks goes at the end of the list.
    qsizetype chosenTemplate = 0;
    if (m_inputs.initialTemplate) {
        const QString &id = m_inputs.initialTemplate->id;
        // The distance from the start is the template's index, or the list size when it is absent.
        // Example: with templates [a, b] and initial c, the distance is 2, so c is appended and
        // item 2 selects it. With no initial template, item 0 is chosen.
        chosenTemplate = std::find_if(m_templates.cbegin(), m_templates.cend(),
                                      [&id](const MessageTemplate &t) { return t.id == id; })
            - m_templates.cbegin();
        if (chosenTemplate == m_templates.size())
            m_templates.append(*m_inputs.initialTemplate);
    }
    m_template->setObjectName(QStringLiteral("message-preview-template"));
    for (const MessageTemplate &messageTemplate : std::as_const(m_templates))
        m_template->addItem(messageTemplate.name, messageTemplate.id);
    m_template->setCurrentIndex(int(chosenTemplate));
    body()->addWidget(m_template);

    m_lesson->setObjectName(QStringLiteral("message-preview-lesson"));
    // Lessons are listed for the initial student and the given lesson is preselected; a lesson the
    // list lacks falls back to "Без занятия".
    fillMessageLessons(m_lesson, workspace, m_inputs.student.id);
    chooseMessageLesson(m_lesson, m_inputs.lesson);
    body()->addWidget(m_lesson);

    m_recipient->setObjectName(QStringLiteral("message-preview-recipient"));
    m_recipient->setAccessibleName(QStringLiteral("Получатель"));
    body()->addWidget(m_recipient, 0, Qt::AlignLeft);

    m_contactLine->setObjectName(QStringLiteral("message-preview-contact"));
    m_contactLine->setProperty("role", QStringLiteral("strong"));
    m_contactLine->setWordWrap(true);
    m_contactLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body()->addWidget(m_contactLine);

    m_unknown->setObjectName(QStringLiteral("message-preview-unknown"));
    m_unknown->setProperty("role", QStringLiteral("error"));
    m_unknown->setWordWrap(true);
    m_unknown->hide();
    body()->addWidget(m_unknown);

    m_text->edit()->setObjectName(QStringLiteral("message-preview-text"));
    body()->addWidget(m_text);

    // Copying belongs to the text and the contact above it.
    // The two buttons share a line while they fit, else stand one under the other.
    auto *copies = new FlowRow(8, 8);
    copies->setOneLineMinimum(true);
    m_copyContact->setObjectName(QStringLiteral("message-preview-copy-contact"));
    // Without auto-default, a focused copy button does not take over Enter, which stays with the
    // default Send button.
    m_copyContact->setAutoDefault(false);
    m_copyText->setObjectName(QStringLiteral("message-preview-copy-text"));
    m_copyText->setAutoDefault(false);
    copies->addWidget(m_copyContact);
    copies->addWidget(m_copyText);
    body()->addWidget(copies);

    auto *close = textButton(QStringLiteral("Закрыть"), {}, this);
    close->setObjectName(QStringLiteral("message-preview-close"));
    close->setAutoDefault(false);
    m_send->setObjectName(QStringLiteral("message-preview-send"));
    m_send->setDefault(true);
    footer()->addWidget(close);
    footer()->addWidget(m_send);

    // Signals are connected only after every widget is built and filled, so the setCurrentIndex
    // calls above run no slot; showRecipient and refill are called once at the end instead.
    if (m_student) {
        connect(m_student, &SelectField::currentIndexChanged, this,
                &MessagePreviewDialog::chooseStudent);
    }
    connect(m_template, &SelectField::currentIndexChanged, this, &MessagePreviewDialog::refill);
    connect(m_lesson, &SelectField::currentIndexChanged, this, &MessagePreviewDialog::refill);
    connect(m_recipient, &SegmentedButton::currentIndexChanged, this,
            &MessagePreviewDialog::showRecipient);
    connect(m_copyContact, &QPushButton::clicked, this, &MessagePreviewDialog::copyContact);
    connect(m_copyText, &QPushButton::clicked, this, &MessagePreviewDialog::copyText);
    connect(m_send, &QPushButton::clicked, this, &MessagePreviewDialog::send);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Tab goes in reading order; some of these were made before the others.
    QList<QWidget *> order;
    if (m_student)
        order << m_student;
    order << m_template << m_lesson << m_recipient->option(studentRecipient)
          << m_recipient->option(contactPersonRecipient) << m_text->edit() << m_copyContact
          << m_copyText << close << m_send;
    // Each widget is linked to the next, so Tab walks the list from first to last.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    m_recipient->setOptionEnabled(contactPersonRecipient,
                                  canWriteToContactPerson(m_inputs.student));
    showRecipient();
    refill();
}

void MessagePreviewDialog::chooseStudent()
{
    // Null when the workspace has no student with the chosen id; the dialog then keeps the
    // previous student and its fields.
    const Student *student = m_inputs.workspace->findStudent(m_student->currentData().toString());
    if (!student)
        return;
    m_inputs.student = *student;
    {
        // The new list starts at "Без занятия"; the text is filled once, below.
        const QSignalBlocker quiet(m_lesson);
        fillMessageLessons(m_lesson, *m_inputs.workspace, student->id);
    }
    // The recipient goes back to the student before the contact-person option may be disabled, so
    // a disabled segment is never left chosen.
    m_recipient->setCurrentIndex(studentRecipient);
    m_recipient->setOptionEnabled(contactPersonRecipient, canWriteToContactPerson(*student));
    showRecipient();
    refill();
}

void MessagePreviewDialog::refill()
{
    // The field's index indexes m_templates directly, since its items were added from that list in
    // order.
    const MessageTemplate &messageTemplate = m_templates.at(m_template->currentIndex());
    // Unknown variables come from the stored template, not from the edited text, so editing the
    // text neither clears nor raises the warning.
    const QStringList unknown = messageTemplateUnknownVariables(messageTemplate);
    const DocumentContext context = DocumentContext::fromWorkspace(
        m_inputs.student, m_inputs.profile, *m_inputs.workspace,
        chosenMessageLesson(m_lesson, *m_inputs.workspace), m_inputs.homework);
    // The text is rebuilt from scratch, so edits in the text area are replaced whenever the
    // template, lesson or student changes.
    m_text->setText(fillMessageTemplate(messageTemplate, context, m_variables));
    // With unknown variables the text is read-only and can be neither copied nor sent; the label's
    // text is set even when the list is empty, but it stays hidden then.
    m_text->edit()->setReadOnly(!unknown.isEmpty());
    m_unknown->setText(QStringLiteral("Неизвестные переменные: ")
                       + unknown.join(QStringLiteral(", ")));
    m_unknown->setVisible(!unknown.isEmpty());
    m_copyText->setEnabled(unknown.isEmpty());
    m_send->setEnabled(unknown.isEmpty());
}

void MessagePreviewDialog::showRecipient()
{
    const Recipient recipient = recipientOf(m_inputs.student, m_recipient->currentIndex());
    // A contact of only whitespace counts as none: the line shows just the name and the copy
    // button is disabled.
    const bool hasContact = !recipient.contact.trimmed().isEmpty();
    m_contactLine->setText(hasContact ? recipient.name + QStringLiteral(" · ") + recipient.contact
                                      : recipient.name);
    m_copyContact->setEnabled(hasContact);
}

void MessagePreviewDialog::copyContact()
{
    // The recipient is read afresh, so the copied contact matches the segment chosen at the moment
    // of the click.
    QGuiApplication::clipboard()->setText(
        recipientOf(m_inputs.student, m_recipient->currentIndex()).contact);
    SnackBar::show(this, QStringLiteral("Контакт скопирован"), copiedSnackMs);
}

void MessagePreviewDialog::copyText()
{
    // Copies the text as it stands in the area, the tutor's edits included.
    QGuiApplication::clipboard()->setText(m_text->text());
    SnackBar::show(this, QStringLiteral("Текст скопирован"), copiedSnackMs);
}

void MessagePreviewDialog::send()
{
    const Recipient recipient = recipientOf(m_inputs.student, m_recipient->currentIndex());
    // The text goes to the clipboard as well: a mail program the desktop starts may still fail to
    // open it, and the tutor usually sends through a messenger anyway.
    QGuiApplication::clipboard()->setText(m_text->text());
    // shareText's result only picks the snack message; the clipboard already holds the text either
    // way, and the dialog stays open.
    const bool handedOver =
        shareText(QStringLiteral("Сообщение для ") + recipient.name, m_text->text());
    SnackBar::show(this,
                   handedOver ? QStringLiteral("Текст скопирован и передан почтовой программе")
                              : QStringLiteral("Почтовая программа не найдена. Текст скопирован: "
                                               "вставьте его в мессенджер."));
}

// Said instead of the preview when there is no template to fill.
DialogFrame *missingTemplatesDialog(QWidget *parent)
{
    auto *dialog = new DialogFrame(QStringLiteral("Шаблоны отсутствуют"), missingMaxWidth, parent);
    dialog->setObjectName(QStringLiteral("message-templates-missing-dialog"));
    auto *text = new QLabel(
        QStringLiteral("Создайте шаблон в разделе «Настройки → Шаблоны сообщений»."), dialog);
    text->setWordWrap(true);
    dialog->body()->addWidget(text);
    auto *ok = filledButton(QStringLiteral("ОК"), {}, dialog);
    ok->setObjectName(QStringLiteral("message-templates-missing-ok"));
    ok->setDefault(true);
    dialog->footer()->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

} // namespace

QCoro::Task<> showMessagePreviewDialog(QWidget *parent, MessagePreviewInputs inputs)
{
    // The preview needs at least one entry in m_templates: either the workspace has a template or
    // the initial one gets appended. Without either, the missing-templates dialog runs instead.
    if (inputs.workspace->messageTemplates().isEmpty() && !inputs.initialTemplate)
        return runUntilClosed(missingTemplatesDialog(parent));
    return runUntilClosed(new MessagePreviewDialog(std::move(inputs), parent));
}

} // namespace kalinor
