/*
 * Builds the dialog that sells a lesson package to a student, on top of SmallFormDialog.
 * LessonPackageForm prefills a title, four lessons, the student's default price times four,
 * today's payment date and a validity date 60 days on. It then lays the number pair and the date
 * pair side by side or stacked, depending on its width. validate() demands a whole lesson count
 * and a price of at least 1; store() passes them, with the payment time and last valid day, to the
 * AddLessonPackage callback.
 */
#include "lesson_package_dialog.h"

#include "small_form_dialog.h"
#include "ui/kit/amount_field.h"
#include "ui/kit/form_fields.h"

#include <QBoxLayout>
#include <QLineEdit>

#include <optional>
#include <utility>

namespace kalinor {

namespace {

constexpr qint64 proposedLessons = 4;
// 60 days in seconds: 5 184 000.
constexpr qint64 validForSeconds = 60 * 24 * 60 * 60;
// The number of lessons and the price, and the two dates, side by side from this width on.
constexpr int twoColumnWidth = 640;

QBoxLayout *pairRow(bool wide)
{
    // Wide rows run left to right, 16 px apart; narrow ones stack top to bottom, 12 px apart.
    auto *row = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    row->setSpacing(wide ? 16 : 12);
    return row;
}

// A whole number of at least 1 as typed, blanks around it allowed.
std::optional<qint64> positiveNumber(const QString &text)
{
    bool ok = false;
    // For example, " 12 " gives 12, while "0", "-3", "1.5" and "" give nullopt; the last two fail
    // because toLongLong fails.
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    return ok && number >= 1 ? std::optional(number) : std::nullopt;
}

// The sale of a lesson package: title, lessons, price, the day it is paid and the last day it is
// valid. It hands them to the caller's operation, which stores the package and its payment.
class LessonPackageForm : public SmallFormDialog
{
public:
    LessonPackageForm(AddLessonPackage addLessonPackage, const Student &student,
                      const QDateTime &now, QWidget *parent);

private:
    bool validate() override;
    void store() override;

    AddLessonPackage m_addLessonPackage;
    QString m_studentId;
    // Starts as the full moment the dialog opened; after a day is picked it becomes that day at
    // local midnight.
    QDateTime m_paidAt;
    TextField *m_title;
    TextField *m_count;
    AmountField *m_price;
    DateButton *m_paid;
    DateButton *m_valid;
};

LessonPackageForm::LessonPackageForm(AddLessonPackage addLessonPackage, const Student &student,
                                     const QDateTime &now, QWidget *parent)
    : SmallFormDialog(QStringLiteral("Новый абонемент"), QStringLiteral("package"), parent)
    , m_addLessonPackage(std::move(addLessonPackage))
    , m_studentId(student.id)
    , m_paidAt(now)
    , m_title(new TextField(QStringLiteral("Название"), {}, {}, this))
    , m_count(new TextField(QStringLiteral("Количество занятий"), {}, {}, this))
    , m_price(new AmountField(QStringLiteral("Стоимость"), this))
    , m_paid(dateButton(QStringLiteral("Оплата"), QStringLiteral("payments"), now.date(),
                        "package-paid"))
    , m_valid(dateButton(QStringLiteral("До"), QStringLiteral("event"),
                         now.addSecs(validForSeconds).date(), "package-valid"))
{
    m_title->edit()->setObjectName(QStringLiteral("package-title"));
    m_title->setText(QStringLiteral("Абонемент 4 занятия"));
    body()->addWidget(m_title);

    m_count->edit()->setObjectName(QStringLiteral("package-count"));
    m_count->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_count->setText(QString::number(proposedLessons));
    m_price->edit()->setObjectName(QStringLiteral("package-price"));
    // The student's usual price for the proposed four lessons, whatever number is typed.
    m_price->setValue(student.defaultPrice * proposedLessons);
    // width() here is the fixed width the base constructor set from the parent window: the window
    // width minus 64, at most 672. An 800 px window gives 672 and two columns; a 680 px window
    // gives 616 and stacked rows.
    const bool wide = width() >= twoColumnWidth;
    QBoxLayout *numbers = pairRow(wide);
    numbers->addWidget(m_count, 1, Qt::AlignTop);
    numbers->addWidget(m_price, 1, Qt::AlignTop);
    body()->addLayout(numbers);
    QBoxLayout *dates = pairRow(wide);
    dates->addWidget(m_paid, 0, Qt::AlignLeft);
    dates->addWidget(m_valid, 0, Qt::AlignLeft);
    dates->addStretch(1);
    body()->addLayout(dates);

    // Only these two fields are checked by validate(), so only their edits trigger recheck(); the
    // title is never validated.
    for (QLineEdit *edit : {m_count->edit(), m_price->edit()})
        connect(edit, &QLineEdit::textEdited, this, [this] { recheck(); });
    connect(m_paid, &DateButton::dateChanged, this,
            [this](QDate date) { m_paidAt = localDateTime(date, QTime(0, 0)); });
    finish({m_title->edit(), m_count->edit(), m_price->edit(), m_paid, m_valid});
}

bool LessonPackageForm::validate()
{
    const bool countValid = positiveNumber(m_count->text()).has_value();
    m_count->setError(countValid ? QString() : QStringLiteral("Введите количество"));
    const std::optional<qint64> price = m_price->value();
    // Both no value and a value below 1 show the price error.
    const bool priceValid = price && *price >= 1;
    m_price->setError(priceValid ? QString() : QStringLiteral("Введите стоимость"));
    return countValid && priceValid;
}

void LessonPackageForm::store()
{
    // save() calls store() only after validate() passed, so both values are present here.
    m_addLessonPackage(m_studentId, m_title->text(), positiveNumber(m_count->text()).value_or(0),
                       m_price->value().value_or(0), m_paidAt, m_valid->date());
}

} // namespace

QCoro::Task<> showAddLessonPackageDialog(QWidget *parent, AddLessonPackage addLessonPackage,
                                         Student student, std::shared_ptr<const Clock> clock)
{
    // A null clock falls back to systemClock(); the same moment seeds both dates and the payment
    // time.
    return runSmallForm(new LessonPackageForm(std::move(addLessonPackage), student,
                                              (clock ? clock : systemClock())->now(), parent));
}

} // namespace kalinor
