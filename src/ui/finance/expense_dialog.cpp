/*
 * Shows a form for a new or an existing expense and hands its values to the caller's save
 * function. ExpenseForm fills its fields from inputs.expense, or from defaults, and lays out
 * amount, category and date in one row or one column to suit its width. After the first
 * validation, every edit validates again. save validates, locks the buttons with setSaving and
 * calls the operation synchronously. On kalinor::Error it shows the message, otherwise it accepts.
 * showExpenseDialog opens the form, waits for finished and then deletes it.
 */
#include "expense_dialog.h"

#include "domain/errors.h"
#include "ui/kit/amount_field.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/select_field.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <array>
#include <utility>

namespace kalinor {

namespace {

// Pixel widths: the dialog's maximum, and the fixed widths of the amount and category fields when
// they share a row.
constexpr int maxWidth = 720;
constexpr int amountWidth = 220;
constexpr int categoryWidth = 260;

// The drop-down lists the categories in this order, and index 0 is the default for a new expense.
const std::array<const char *, 8> categories {"Материалы",       "Связь и сервисы", "Реклама",
                                              "Транспорт",       "Аренда",          "Обучение",
                                              "Налоги и взносы", "Другое"};
// Must match the last entry of categories: isOtherCategory compares the current text with it.
const QString otherCategory = QStringLiteral("Другое");

// The form of one expense. It only collects values; the caller's operation saves them.
class ExpenseForm : public DialogFrame
{
public:
    ExpenseForm(const ExpenseDialogInputs &inputs, QWidget *parent);

private:
    void save();
    bool validate();
    void setSaving(bool saving);
    bool isOtherCategory() const { return m_category->currentText() == otherCategory; }

    std::function<void(const ExpenseDraftValues &)> m_saveOperation;
    // An existing expense keeps its time of day until the user picks a date; from then on it holds
    // midnight of that day.
    QDateTime m_spentAt;
    bool m_saving = false;
    // QPointer, so the focus is not given back to a widget deleted while saving.
    QPointer<QWidget> m_focusBeforeSaving;
    // Stays false until the first validate, so untouched fields show no errors before the user
    // presses save.
    bool m_showErrors = false;
    AmountField *m_amount;
    SelectField *m_category;
    DateButton *m_date;
    TextField *m_ownCategory;
    QPlainTextEdit *m_comment;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_save;
};

ExpenseForm::ExpenseForm(const ExpenseDialogInputs &inputs, QWidget *parent)
    : DialogFrame(inputs.expense ? QStringLiteral("Изменить расход")
                                 : QStringLiteral("Новый расход"),
                  maxWidth, parent)
    , m_saveOperation(inputs.save)
    , m_amount(new AmountField(QStringLiteral("Сумма, ₽"), this))
    , m_category(new SelectField(QStringLiteral("Категория"), this))
    , m_ownCategory(new TextField(QStringLiteral("Своя категория"), {}, {}, this))
    , m_comment(new QPlainTextEdit(this))
    , m_error(new QLabel(this))
    , m_cancel(textButton(QStringLiteral("Отмена"), {}, this))
    , m_save(filledButton(QStringLiteral("Сохранить"), {}, this))
{
    setObjectName(QStringLiteral("expense-dialog"));
    // The width is the window's width less 80, clamped to 0..720. A 700-wide window gives 620; a
    // 1200-wide one gives 720.
    if (parent)
        setFixedWidth(std::clamp(parent->window()->width() - 80, 0, maxWidth));
    limitHeight(160);

    const QDateTime now = (inputs.clock ? inputs.clock : systemClock())->now();
    // A stored time is shown in local time; a new expense starts at the clock's current time.
    m_spentAt = inputs.expense ? inputs.expense->spentAt.toLocalTime() : now;
    // The picker accepts dates from 1 January 2000 to 31 December ten years after the current
    // year.
    m_date = new DateButton(m_spentAt.date(), QDate(2000, 1, 1),
                            QDate(now.date().year() + 10, 12, 31), this);

    // Amount, category and date side by side when the dialog (less its side margins) is wide
    // enough, else one under another and no wider than the dialog.
    const int rowWidth = amountWidth + categoryWidth + m_date->sizeHint().width() + 2 * 16;
    // The dialog's width less 52 must hold the whole row. With a date button 140 wide, the row
    // needs 220 + 260 + 140 + 32 = 652. A 720-wide dialog (668) takes one row; a 620-wide one
    // (568) takes a column.
    const bool oneRow = width() - 52 >= rowWidth;
    auto *row = new QBoxLayout(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    row->setSpacing(oneRow ? 16 : 12);
    if (oneRow) {
        m_amount->setFixedWidth(amountWidth);
        m_category->setFixedWidth(categoryWidth);
    } else {
        m_amount->setMaximumWidth(amountWidth);
        m_category->setMaximumWidth(categoryWidth);
    }
    m_amount->edit()->setObjectName(QStringLiteral("expense-amount"));
    row->addWidget(m_amount, 0, Qt::AlignTop);
    m_category->setObjectName(QStringLiteral("expense-category"));
    for (const char *category : categories)
        m_category->addItem(QString::fromUtf8(category));
    row->addWidget(m_category, 0, Qt::AlignTop);
    m_date->setObjectName(QStringLiteral("expense-date"));
    m_date->setLabel(QStringLiteral("Дата"));
    row->addWidget(captioned(QStringLiteral("Дата"), m_date, this, Qt::AlignLeft), 0, Qt::AlignTop);
    row->addStretch(1);
    body()->addLayout(row);

    m_ownCategory->edit()->setObjectName(QStringLiteral("expense-own-category"));
    body()->addWidget(m_ownCategory);

    m_comment->setObjectName(QStringLiteral("expense-comment"));
    m_comment->setAccessibleName(QStringLiteral("Комментарий"));
    // Tab leaves the comment instead of typing a tab, so the chain below holds.
    m_comment->setTabChangesFocus(true);
    // Three lines of text plus 22 pixels for the frame and padding.
    m_comment->setFixedHeight(m_comment->fontMetrics().lineSpacing() * 3 + 22);
    body()->addWidget(captioned(QStringLiteral("Комментарий"), m_comment, this));

    m_error->setObjectName(QStringLiteral("expense-error"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    body()->addWidget(m_error);
    body()->addStretch(1);

    m_cancel->setObjectName(QStringLiteral("expense-cancel"));
    // Without auto-default, Enter in a field does not press Cancel or Save.
    m_cancel->setAutoDefault(false);
    m_save->setObjectName(QStringLiteral("expense-save"));
    m_save->setAutoDefault(false);
    footer()->addWidget(m_cancel);
    footer()->addWidget(m_save);

    // Tab goes along the row, down the form and then to the buttons.
    const QList<QWidget *> chain {m_amount->edit(), m_category, m_date, m_ownCategory->edit(),
                                  m_comment,        m_cancel,   m_save};
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    // A stored category that is not in the list, such as "Курсы", selects "Другое" and moves
    // "Курсы" into the own-category field. A stored "Другое" lands there too.
    int category = 0;
    if (const std::optional<Expense> &expense = inputs.expense) {
        m_amount->setValue(expense->amount);
        category = m_category->findText(expense->category);
        if (category < 0 || expense->category == otherCategory) {
            category = m_category->findText(otherCategory);
            m_ownCategory->setText(expense->category);
        }
        m_comment->setPlainText(expense->comment);
    }
    m_category->setCurrentIndex(category);
    m_ownCategory->setVisible(isOtherCategory());

    connect(m_category, &SelectField::currentIndexChanged, this, [this] {
        m_ownCategory->setVisible(isOtherCategory());
        if (m_showErrors)
            validate();
    });
    for (QLineEdit *edit : {m_amount->edit(), m_ownCategory->edit()}) {
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (m_showErrors)
                validate();
        });
    }
    // Picking a date sets the time to midnight of that day.
    connect(m_date, &DateButton::dateChanged, this,
            [this](QDate date) { m_spentAt = localDateTime(date, QTime(0, 0)); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

bool ExpenseForm::validate()
{
    m_showErrors = true;
    const std::optional<qint64> amount = m_amount->value();
    // An empty or unreadable amount (no value) and an amount of 0 both get the error.
    m_amount->setError(amount && *amount >= 1 ? QString()
                                              : QStringLiteral("Введите сумму больше 0"));
    const bool ownMissing = isOtherCategory() && m_ownCategory->text().trimmed().isEmpty();
    m_ownCategory->setError(ownMissing ? QStringLiteral("Укажите категорию") : QString());
    return m_amount->error().isEmpty() && !ownMissing;
}

void ExpenseForm::setSaving(bool saving)
{
    // Disabling the buttons would send the focus elsewhere: it comes back when saving ends.
    if (saving)
        m_focusBeforeSaving = focusWidget();
    // While this is set, save returns at once, so a second click cannot start a second save.
    m_saving = saving;
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    closeButton()->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Сохранение…") : QStringLiteral("Сохранить"));
    if (!saving && m_focusBeforeSaving)
        m_focusBeforeSaving->setFocus(Qt::OtherFocusReason);
}

void ExpenseForm::save()
{
    if (m_saving || !validate())
        return;
    setSaving(true);
    m_error->hide();
    // The category sent is the trimmed own text when "Другое" is chosen, otherwise the chosen
    // item's text.
    const ExpenseDraftValues values {m_amount->value().value_or(0), m_spentAt,
                                     isOtherCategory() ? m_ownCategory->text().trimmed()
                                                       : m_category->currentText(),
                                     m_comment->toPlainText().trimmed()};
    try {
        m_saveOperation(values);
    } catch (const Error &error) {
        // Saving ends before the message shows, so the buttons work again and the focus comes back
        // for a retry.
        setSaving(false);
        const QString message = QStringLiteral("Не удалось сохранить: ") + error.message();
        m_error->setText(message);
        m_error->show();
        // The message is also announced, because the error label gets no focus.
        announce(m_error, message);
        return;
    }
    setSaving(false);
    accept();
}

} // namespace

QCoro::Task<> showExpenseDialog(QWidget *parent, ExpenseDialogInputs inputs)
{
    // The QPointer becomes null if the form is destroyed with its parent while the coroutine
    // waits, and the check below skips deleting it twice.
    QPointer<ExpenseForm> form = new ExpenseForm(inputs, parent);
    // open() shows the form as a window-modal dialog and returns at once; the wait happens below.
    form->open();
    co_await qCoro(form.data(), &QDialog::finished);
    if (form)
        form->deleteLater();
}

} // namespace kalinor
