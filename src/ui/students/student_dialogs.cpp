/*
 * Builds the add and edit forms for a student and runs them as coroutines. The constructor lays
 * out two titled grids of fields, a note and a hidden error line. When editing, it fills them from
 * the existing student. It also chains Enter from field to field. Save goes through submit, which
 * builds a draft, passes it to the save callback and closes only if the callback returns without
 * throwing. The show functions open the dialog without blocking, await its finished signal and
 * schedule its deletion; the edit one yields whether it was accepted.
 */
#include "student_dialogs.h"

#include "domain/errors.h"
#include "store/workspace_controller.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/icons.h"
#include "ui/kit/select_field.h"
#include "ui/kit/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <exception>
#include <utility>

namespace kalinor {

namespace {

// The form's widest size; with a parent, the width is the window's width less 64, kept between 280
// and this.
constexpr int formMaxWidth = 672;
// A dialog width of 640 or more lays both grids out in two columns, anything narrower in one.
constexpr int twoColumnWidth = 640;

TextField *field(const QString &label, const char *name, QWidget *parent, const QString &hint = {},
                 const QString &suffix = {})
{
    auto *field = new TextField(label, hint, suffix, parent);
    // The name goes on the edit, not the field, so the input itself is found under it.
    field->edit()->setObjectName(QLatin1StringView(name));
    return field;
}

QWidget *sectionTitle(const QString &icon, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    auto *iconLabel = new QLabel(row);
    iconLabel->setPixmap(materialPixmap(icon, Theme::palette().primary, 22));
    layout->addWidget(iconLabel);
    auto *title = new QLabel(text, row);
    title->setProperty("role", QStringLiteral("section"));
    layout->addWidget(title, 1);
    return row;
}

// Lays the widgets out in reading order over `columns` columns.
QWidget *grid(const QList<QWidget *> &widgets, int columns, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(12);
    for (int i = 0; i < widgets.size(); ++i) {
        // Reparented into the box, although they were created with the dialog as parent.
        widgets[i]->setParent(box);
        // Reading order: with 2 columns, index 5 lands at row 2, column 1; with 1 column, at row
        // 5.
        layout->addWidget(widgets[i], i / columns, i % columns, Qt::AlignTop);
    }
    for (int column = 0; column < columns; ++column)
        layout->setColumnStretch(column, 1);
    return box;
}

QString composedName(const TextField *last, const TextField *first, const TextField *middle)
{
    // Joined with an empty fallback, so the draft carries both the raw parts and this joined name.
    return fullNameOrFallback(last->text(), first->text(), middle->text(), QString());
}

// The lesson price as typed: a whole number, or 0 for anything else.
qint64 parsePrice(const QString &text)
{
    bool ok = false;
    // Base 10 after trimming; decimals such as 1500.50, spaces inside, letters or an empty field
    // fail and give 0.
    const qint64 price = text.trimmed().toLongLong(&ok, 10);
    return ok ? price : 0;
}

// The stored name parts, or the parts split from the composed name of an older record that has
// only that.
SplitName nameParts(const QString &last, const QString &first, const QString &middle,
                    const QString &composed)
{
    // Splits only when all three parts are blank after trimming; one filled part means the parts
    // are used as stored, untrimmed.
    if (last.trimmed().isEmpty() && first.trimmed().isEmpty() && middle.trimmed().isEmpty())
        return splitName(composed);
    return {last, first, middle};
}

void selectData(SelectField *select, int value)
{
    // findData gives -1 for a value not in the list; the max turns that into the first item.
    select->setCurrentIndex(std::max(0, select->findData(value)));
}

} // namespace

StudentFormDialog::StudentFormDialog(std::function<void(const StudentDraft &)> save,
                                     const std::optional<Student> &existing, QWidget *parent)
    : DialogFrame(existing ? QStringLiteral("Редактировать ученика")
                           : QStringLiteral("Новый ученик"),
                  formMaxWidth, parent)
    , m_save(std::move(save))
    , m_lastName(field(QStringLiteral("Фамилия"), "student-last-name", this))
    , m_firstName(field(QStringLiteral("Имя"), "student-first-name", this))
    , m_middleName(field(QStringLiteral("Отчество"), "student-middle-name", this))
    , m_subject(field(QStringLiteral("Предмет"), "student-subject", this))
    , m_contact(field(QStringLiteral("Контакт ученика"), "student-contact", this,
                      QStringLiteral("Телефон, Telegram или email")))
    , m_price(field(QStringLiteral("Стоимость занятия"), "student-price", this, {},
                    QStringLiteral("₽")))
    , m_personLastName(
          field(QStringLiteral("Фамилия представителя"), "student-person-last-name", this))
    , m_personFirstName(
          field(QStringLiteral("Имя представителя"), "student-person-first-name", this))
    , m_personMiddleName(
          field(QStringLiteral("Отчество представителя"), "student-person-middle-name", this))
    , m_personRole(field(QStringLiteral("Кем приходится"), "student-person-role", this,
                         QStringLiteral("Мама, папа, опекун")))
    , m_personContact(field(QStringLiteral("Контакт представителя"), "student-person-contact", this,
                            QStringLiteral("Телефон, Telegram или email")))
    , m_contractParty(new SelectField(QStringLiteral("Договор заключается с"), this))
    , m_note(new QPlainTextEdit(this))
    , m_error(new QLabel(this))
{
    setObjectName(existing ? QStringLiteral("student-edit-dialog")
                           : QStringLiteral("student-add-dialog"));
    // E.g. a 900-wide window gives 836, clamped to 672; a 300-wide one gives 236, raised to 280.
    // Without a parent, the width stays as DialogFrame set it.
    if (parent)
        setFixedWidth(std::clamp(parent->window()->width() - 64, 280, formMaxWidth));
    limitHeight(160);
    // Read after the width is fixed, so a parent window of at least 704 gives two columns (704 -
    // 64 = 640).
    const int columns = width() >= twoColumnWidth ? 2 : 1;

    m_price->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_contractParty->setObjectName(QStringLiteral("student-contract-party"));
    // The item data are the enum values as int, read back in draft() through currentData.
    m_contractParty->addItem(QStringLiteral("Учеником"), int(ContractParty::student));
    m_contractParty->addItem(QStringLiteral("Контактным лицом"), int(ContractParty::contactPerson));

    body()->addWidget(sectionTitle(QStringLiteral("school"), QStringLiteral("Ученик"), this));
    body()->addWidget(grid({m_lastName, m_firstName, m_middleName, m_subject, m_contact, m_price},
                           columns, this));

    body()->addWidget(sectionTitle(QStringLiteral("supervisor_account"),
                                   QStringLiteral("Контактное лицо и договор"), this));
    QList<QWidget *> personFields {m_personLastName, m_personFirstName, m_personMiddleName,
                                   m_personRole,     m_personContact,   m_contractParty};
    // Status is offered only when editing; a new student's draft is always active.
    if (existing) {
        m_status = new SelectField(QStringLiteral("Статус"), this);
        m_status->setObjectName(QStringLiteral("student-status"));
        m_status->addItem(QStringLiteral("Активен"), int(StudentStatus::active));
        m_status->addItem(QStringLiteral("Пауза"), int(StudentStatus::paused));
        m_status->addItem(QStringLiteral("Архив"), int(StudentStatus::archived));
        personFields.append(m_status);
    }
    body()->addWidget(grid(personFields, columns, this));

    m_note->setObjectName(QStringLiteral("student-note"));
    // Tab leaves the note instead of typing a tab; the note is also where the Enter chain ends.
    m_note->setTabChangesFocus(true);
    // Three lines of the note's own font plus 22 pixels.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 22);
    body()->addWidget(captioned(QStringLiteral("Заметка"), m_note, this));

    m_error->setObjectName(QStringLiteral("student-error"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    body()->addWidget(m_error);
    body()->addStretch(1);

    // Enter moves to the next field, so neither button is the default.
    auto *cancel = textButton(QStringLiteral("Отмена"), {}, this);
    cancel->setObjectName(QStringLiteral("student-cancel"));
    cancel->setAutoDefault(false);
    auto *saveButton = filledButton(QStringLiteral("Сохранить"), {}, this);
    saveButton->setObjectName(QStringLiteral("student-save"));
    saveButton->setAutoDefault(false);
    footer()->addWidget(cancel);
    footer()->addWidget(saveButton);

    const QList<TextField *> chain {m_lastName,       m_firstName,       m_middleName,
                                    m_subject,        m_contact,         m_price,
                                    m_personLastName, m_personFirstName, m_personMiddleName,
                                    m_personRole,     m_personContact};
    for (qsizetype i = 0; i < chain.size(); ++i) {
        // Enter in each field focuses the next edit in the chain, and the last one goes to the
        // note; the select fields are not in the chain, so Enter skips them.
        QWidget *next = i + 1 < chain.size() ? static_cast<QWidget *>(chain[i + 1]->edit())
                                             : static_cast<QWidget *>(m_note);
        // The receiver is `next`, so the connection ends if that widget is destroyed.
        connect(chain[i]->edit(), &QLineEdit::returnPressed, next,
                [next] { next->setFocus(Qt::TabFocusReason); });
    }
    // Typing into the first name clears its error at once, without waiting for the next save.
    connect(m_firstName->edit(), &QLineEdit::textEdited, this,
            [this] { m_firstName->setError({}); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &StudentFormDialog::submit);

    if (existing) {
        const Student &student = *existing;
        const SplitName name =
            nameParts(student.lastName, student.firstName, student.middleName, student.name);
        m_lastName->setText(name.lastName);
        m_firstName->setText(name.firstName);
        m_middleName->setText(name.middleName);
        m_subject->setText(student.subject);
        m_contact->setText(student.contact);
        // A price of 0 shows as "0", not as an empty field.
        m_price->setText(QString::number(student.defaultPrice));
        const SplitName person =
            nameParts(student.contactPersonLastName, student.contactPersonFirstName,
                      student.contactPersonMiddleName, student.contactPersonName);
        m_personLastName->setText(person.lastName);
        m_personFirstName->setText(person.firstName);
        m_personMiddleName->setText(person.middleName);
        m_personRole->setText(student.contactPersonRole);
        m_personContact->setText(student.contactPersonPhone);
        selectData(m_contractParty, int(student.contractParty));
        // m_status exists here, since the earlier existing branch created it.
        selectData(m_status, int(student.status));
        m_note->setPlainText(student.note);
    }
    // Focus starts on the last name, the first link of the Enter chain.
    m_lastName->edit()->setFocus();
}

std::optional<StudentDraft> StudentFormDialog::draft()
{
    // The first name is the only required field; whitespace alone counts as empty.
    if (m_firstName->text().trimmed().isEmpty()) {
        m_firstName->setError(QStringLiteral("Введите имя"));
        return std::nullopt;
    }
    m_firstName->setError({});
    StudentDraft draft;
    // The draft keeps both the joined name and the three parts as typed.
    draft.name = composedName(m_lastName, m_firstName, m_middleName);
    draft.lastName = m_lastName->text();
    draft.firstName = m_firstName->text();
    draft.middleName = m_middleName->text();
    draft.contact = m_contact->text();
    draft.subject = m_subject->text();
    draft.defaultPrice = parsePrice(m_price->text());
    draft.note = m_note->toPlainText();
    // A new form has no status field and gives active.
    draft.status =
        m_status ? StudentStatus(m_status->currentData().toInt()) : StudentStatus::active;
    draft.contactPersonName = composedName(m_personLastName, m_personFirstName, m_personMiddleName);
    draft.contactPersonLastName = m_personLastName->text();
    draft.contactPersonFirstName = m_personFirstName->text();
    draft.contactPersonMiddleName = m_personMiddleName->text();
    draft.contactPersonRole = m_personRole->text();
    draft.contactPersonPhone = m_personContact->text();
    draft.contractParty = ContractParty(m_contractParty->currentData().toInt());
    return draft;
}

void StudentFormDialog::submit()
{
    // Hides the error of an earlier failed save before validating again.
    m_error->hide();
    const std::optional<StudentDraft> form = draft();
    if (!form)
        return;
    QString failure;
    // Errors from the callback are caught so the dialog stays open: an Error shows its own
    // message, any other std::exception a generic one; other thrown types are not caught here.
    try {
        if (m_save)
            m_save(*form);
    } catch (const Error &error) {
        failure = error.message();
    } catch (const std::exception &) {
        failure = QStringLiteral("Не удалось сохранить ученика");
    }
    if (!failure.isEmpty()) {
        m_error->setText(failure);
        m_error->show();
        return;
    }
    // Reached only when the callback returned normally or there was none.
    accept();
}

QCoro::Task<> showAddStudentDialog(QWidget *parent, WorkspaceController &controller)
{
    // QPointer, because the dialog may be deleted while the coroutine waits, for instance along
    // with its parent; the check below then skips deleteLater.
    QPointer<StudentFormDialog> dialog = new StudentFormDialog(
        [&controller](const StudentDraft &draft) { controller.addStudent(draft); }, std::nullopt,
        parent);
    // open() shows the dialog window-modal and returns at once; the coroutine resumes on finished.
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
}

QCoro::Task<bool> showEditStudentDialog(QWidget *parent, WorkspaceController &controller,
                                        Student student)
{
    const QString studentId = student.id;
    QPointer<StudentFormDialog> dialog = new StudentFormDialog(
        [&controller, studentId](const StudentDraft &draft) {
            controller.updateStudent(studentId, draft);
        },
        student, parent);
    dialog->open();
    // finished carries the result: Accepted only after submit's accept(), Rejected from Cancel.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

QString createStudentForLesson(WorkspaceController &controller, const QuickStudentDraft &draft)
{
    // The quick draft becomes a full draft and is saved through addStudent, whose result is
    // returned as the id.
    return controller.addStudent(draft.studentDraft());
}

} // namespace kalinor
