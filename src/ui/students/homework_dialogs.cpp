/*
 * Builds the add and edit homework dialogs on SmallFormDialog, which owns saving, error display
 * and Tab order. HomeworkForm adds a text box with its own error line and a due-date button.
 * validate() requires non-blank text, and store() forwards the text and date to a Store callback.
 * The two entry points differ only in title, starting values, and which operation the callback
 * calls, bound to the student or homework id.
 */
#include "homework_dialogs.h"

#include "small_form_dialog.h"
#include "ui/kit/announcements.h"
#include "ui/kit/form_fields.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace kalinor {

namespace {

// A new assignment is due three days on.
constexpr qint64 dueInSeconds = 72 * 60 * 60;

// The homework form: the assignment's text and its due date. It hands them to `store`.
class HomeworkForm : public SmallFormDialog
{
public:
    using Store = std::function<void(const QString &text, QDate due)>;

    HomeworkForm(const QString &title, const QString &text, QDate due, Store store,
                 QWidget *parent);

private:
    bool validate() override;
    void store() override;
    void setTextError(const QString &error);

    Store m_store;
    QPlainTextEdit *m_text;
    QLabel *m_textError;
    DateButton *m_due;
};

HomeworkForm::HomeworkForm(const QString &title, const QString &text, QDate due, Store store,
                           QWidget *parent)
    : SmallFormDialog(title, QStringLiteral("homework"), parent)
    , m_store(std::move(store))
    , m_text(new QPlainTextEdit(this))
    , m_textError(new QLabel(this))
    , m_due(dateButton(QStringLiteral("Срок"), QStringLiteral("event"), due, "homework-due"))
{
    m_text->setObjectName(QStringLiteral("homework-text"));
    m_text->setAccessibleName(QStringLiteral("Задание"));
    m_text->setTabChangesFocus(true);
    // Four text lines tall plus 22 px, whatever the font size.
    m_text->setFixedHeight(m_text->fontMetrics().lineSpacing() * 4 + 22);
    m_text->setPlainText(text);
    QWidget *textBox = captioned(QStringLiteral("Задание"), m_text, this);
    // The error goes right under the text, before the box's closing stretch.
    m_textError->setProperty("role", QStringLiteral("error"));
    m_textError->setWordWrap(true);
    m_textError->hide();
    // The cast relies on captioned() laying out its box with a QVBoxLayout.
    static_cast<QVBoxLayout *>(textBox->layout())->insertWidget(2, m_textError);
    body()->addWidget(textBox);
    body()->addWidget(m_due, 0, Qt::AlignLeft);

    // recheck() validates only after a save was refused, so typing does not show the error early.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { recheck(); });
    finish({m_text, m_due});
}

void HomeworkForm::setTextError(const QString &error)
{
    // A hidden label counts as no error. Returning on an unchanged message keeps recheck() on
    // every keystroke from re-announcing or restyling.
    if (error == (m_textError->isHidden() ? QString() : m_textError->text()))
        return;
    m_textError->setText(error);
    m_textError->setVisible(!error.isEmpty());
    m_text->setProperty("invalid", !error.isEmpty());
    // Unpolishing and polishing make the style read the new "invalid" property again.
    m_text->style()->unpolish(m_text);
    m_text->style()->polish(m_text);
    announce(m_text, error);
}

bool HomeworkForm::validate()
{
    // Text made only of spaces or newlines counts as blank.
    const bool blank = m_text->toPlainText().trimmed().isEmpty();
    setTextError(blank ? QStringLiteral("Введите текст задания") : QString());
    return !blank;
}

void HomeworkForm::store()
{
    // The text goes out as typed, untrimmed; validate() has already ruled out a blank one.
    m_store(m_text->toPlainText(), m_due->date());
}

} // namespace

QCoro::Task<> showAddHomeworkDialog(QWidget *parent, AddHomework addHomework, Student student,
                                    std::shared_ptr<const Clock> clock)
{
    return runSmallForm(new HomeworkForm(
        QStringLiteral("Новое задание"), {},
        (clock ? clock : systemClock())->now().addSecs(dueInSeconds).date(),
        [addHomework = std::move(addHomework), id = student.id](const QString &text, QDate date) {
            // The student's id is captured by value, so the callback keeps it after the Student
            // argument is gone.
            addHomework(id, text, date);
        },
        parent));
}

QCoro::Task<> showEditHomeworkDialog(QWidget *parent, Homework homework,
                                     UpdateHomework updateHomework)
{
    return runSmallForm(new HomeworkForm(
        QStringLiteral("Редактировать задание"), homework.text, homework.dueDate,
        [updateHomework = std::move(updateHomework),
         id = homework.id](const QString &text, QDate date) { updateHomework(id, text, date); },
        parent));
}

} // namespace kalinor
