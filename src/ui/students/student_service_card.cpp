/*
 * Edits one catalogue service's terms for a student on a private copy of the entry, returned by
 * entry(). The check box, switch and two rows of choices write straight into m_entry.terms and
 * call refresh. refresh shows or hides the parts and swaps in a new price or discount field
 * whenever the field's label has to change. The constructor needs buildDetails to run before the
 * first refresh, which creates both fields. resizeEvent only moves the details' indent.
 */
#include "student_service_card.h"

#include "domain/formatters.h"
#include "ui/kit/check_box.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/switch_toggle.h"
#include "ui/kit/theme.h"
#include "ui/kit/view_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace kalinor {

namespace {

constexpr int padding = 14;
// Also the details' left margin, dropped to 0 in a narrow card by resizeEvent.
constexpr int textIndent = 44; // where the check box's text begins
constexpr int detailsTop = 12;
// Width of each number field.
constexpr int fieldWidth = 220;

// Index-matched to the segments: modes 0 "Почасовая", 1 "За занятие"; discount choices 0 none, 1
// percent, 2 fixed. A reordered label list must reorder these too.
const LessonPricingMode modes[] = {LessonPricingMode::hourly, LessonPricingMode::fixed};
const StudentDiscountChoice discountChoices[] = {
    StudentDiscountChoice::none, StudentDiscountChoice::percent, StudentDiscountChoice::fixed};

// refresh compares this label with the field edit's accessible name to tell whether the field must
// be replaced.
QString priceLabel(LessonPricingMode mode)
{
    return mode == LessonPricingMode::hourly ? QStringLiteral("Ставка за час, ₽")
                                             : QStringLiteral("Цена занятия, ₽");
}

// none and percent share the "%" label, so switching between them keeps the same discount field.
QString discountLabel(StudentDiscountChoice choice)
{
    return choice == StudentDiscountChoice::fixed ? QStringLiteral("Скидка, ₽")
                                                  : QStringLiteral("Скидка, %");
}

// A row of choices whose options are named by `keys` (the names the tests and the automation
// use).
SegmentedButton *choices(const QStringList &labels, const QStringList &keys, const QString &name,
                         QWidget *parent)
{
    // Options are named by position; keys only needs as many entries as should get names.
    auto *button = new SegmentedButton(labels, parent);
    button->setObjectName(name);
    for (int i = 0; i < keys.size(); ++i)
        button->option(i)->setObjectName(keys[i]);
    return button;
}

} // namespace

QString catalogueTermsText(const TeachingService &service)
{
    // Duration from the service's default, then the amount with a suffix chosen by the pricing
    // mode.
    const qint64 amount = service.priceRule.amount;
    const QString price = service.priceRule.mode == LessonPricingMode::hourly
        ? money(amount) + QStringLiteral("/час")
        : money(amount) + QStringLiteral(" за занятие");
    return QString::number(service.defaultDurationMinutes) + QStringLiteral(" мин · ") + price;
}

StudentServiceCard::StudentServiceCard(const StudentServiceEntry &entry, QWidget *parent)
    : InfoCard(padding, parent)
    , m_entry(entry)
    , m_check(new CheckBox(entry.service.name, this))
{
    // An empty suffix names the card itself, e.g. "service-<id>".
    setObjectName(name(""));
    setAccessibleName(entry.service.name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // An archived service shows its archive note instead of its price.
    const QString terms = entry.service.isArchived ? QStringLiteral("Услуга в архиве")
                                                   : catalogueTermsText(entry.service);
    m_check->setObjectName(name("-check"));
    m_check->setChecked(entry.terms.selected);
    m_check->setAccessibleDescription(terms);
    column->addWidget(m_check);
    auto *termsLine = roleLabel(terms, "caption", this);
    termsLine->setObjectName(name("-terms"));
    termsLine->setWordWrap(true);
    termsLine->setContentsMargins(textIndent, 0, 0, 0);
    column->addWidget(termsLine);

    // Must come before refresh, which reads the choice rows and inserts the fields after them.
    buildDetails();
    column->addWidget(m_details);
    // Unticking only flips selected; the rest of the terms stay for a later tick.
    connect(m_check, &QAbstractButton::toggled, this, [this](bool checked) {
        m_entry.terms.selected = checked;
        refresh();
    });
    refresh();
}

QString StudentServiceCard::name(const char *suffix) const
{
    return serviceControlName(m_entry.service.id, suffix);
}

void StudentServiceCard::buildDetails()
{
    const StudentServiceTerms &terms = m_entry.terms;
    m_details = new QWidget(this);
    // The card's width decides where the terms start (resizeEvent), not the other way round.
    m_details->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_detailsColumn = new QVBoxLayout(m_details);
    m_detailsColumn->setContentsMargins(textIndent, detailsTop, 0, 0);
    m_detailsColumn->setSpacing(12);

    m_individual = new SwitchToggle(QStringLiteral("Индивидуальная цена"), m_details);
    m_individual->setObjectName(name("-individual"));
    m_individual->setChecked(terms.individualPrice);
    m_detailsColumn->addWidget(m_individual);

    m_mode = choices({QStringLiteral("Почасовая"), QStringLiteral("За занятие")},
                     {QStringLiteral("hourly"), QStringLiteral("fixed")}, name("-mode"), m_details);
    // Index 0 for hourly, 1 for every other mode, as in modes.
    m_mode->setCurrentIndex(terms.mode == LessonPricingMode::hourly ? 0 : 1);
    m_detailsColumn->addWidget(m_mode, 0, Qt::AlignLeft);

    m_discount =
        choices({QStringLiteral("Без скидки"), QStringLiteral("Процент"), QStringLiteral("Сумма")},
                {QStringLiteral("none"), QStringLiteral("percent"), QStringLiteral("fixed")},
                name("-discount"), m_details);
    // The position of the choice in discountChoices, which is also its segment's position.
    m_discount->setCurrentIndex(
        int(std::find(std::begin(discountChoices), std::end(discountChoices), terms.discountChoice)
            - std::begin(discountChoices)));
    m_detailsColumn->addWidget(m_discount, 0, Qt::AlignLeft);

    connect(m_individual, &QAbstractButton::toggled, this, [this](bool on) {
        m_entry.terms.individualPrice = on;
        refresh();
    });
    connect(m_mode, &SegmentedButton::currentIndexChanged, this, [this](int index) {
        // The segment index picks the mode from the table, in the same order as the labels.
        m_entry.terms.mode = modes[index];
        refresh();
    });
    connect(m_discount, &SegmentedButton::currentIndexChanged, this, [this](int index) {
        m_entry.terms.discountChoice = discountChoices[index];
        refresh();
    });
}

void StudentServiceCard::refresh()
{
    const StudentServiceTerms &terms = m_entry.terms;
    // Hidden but kept, so unticking loses nothing already typed.
    m_details->setVisible(terms.selected);

    const QString price = priceLabel(terms.mode);
    // The first call creates the field; later calls replace it only when the mode changes the
    // label. The new field is filled from priceText, which textChanged keeps current, so a typed
    // price survives the switch.
    if (!m_price || m_price->edit()->accessibleName() != price)
        replaceField(m_price, price, "-price", terms.priceText, m_mode->option(1),
                     &StudentServiceTerms::priceText);
    m_mode->setVisible(terms.individualPrice);
    m_price->setVisible(terms.individualPrice);

    const QString discount = discountLabel(terms.discountChoice);
    if (!m_discountValue || m_discountValue->edit()->accessibleName() != discount)
        replaceField(m_discountValue, discount, "-discount-value", terms.discountText,
                     m_discount->option(2), &StudentServiceTerms::discountText);
    // With no discount the field is only hidden; its text stays in the terms.
    m_discountValue->setVisible(terms.discountChoice != StudentDiscountChoice::none);
}

void StudentServiceCard::resizeEvent(QResizeEvent *event)
{
    // The terms stand in the column of the service's name while the widest choice fits there,
    // and under the check box too in a narrower card.
    const int room = event->size().width() - 2 * padding - textIndent;
    const int indent = room >= m_discount->sizeHint().width() ? textIndent : 0;
    // The margins are reset only when the indent changes, so the relayout stays off the common
    // path.
    if (m_detailsColumn->contentsMargins().left() != indent)
        m_detailsColumn->setContentsMargins(indent, detailsTop, 0, 0);
    InfoCard::resizeEvent(event);
}

void StudentServiceCard::replaceField(TextField *&field, const QString &label, const char *suffix,
                                      const QString &text, QWidget *before,
                                      QString StudentServiceTerms::*kept)
{
    auto *replacement = new TextField(label, {}, {}, m_details);
    replacement->setFixedWidth(fieldWidth);
    replacement->edit()->setObjectName(name(suffix));
    // Only a hint to input methods; studentServiceDrafts still parses and rejects bad text.
    replacement->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    replacement->setText(text);
    // Every keystroke goes into the terms member the caller named, price or discount text.
    connect(replacement->edit(), &QLineEdit::textChanged, this,
            [this, kept](const QString &typed) { m_entry.terms.*kept = typed; });
    // Under the choice that labels it: the price below the mode, the discount below its choice.
    const int place = m_detailsColumn->indexOf(before->parentWidget()) + 1;
    m_detailsColumn->insertWidget(place, replacement, 0, Qt::AlignLeft);
    QWidget::setTabOrder(before, replacement->edit());
    // The old field is handed to discardLater only after its replacement is in place.
    if (field)
        discardLater(field);
    field = replacement;
}

} // namespace kalinor
