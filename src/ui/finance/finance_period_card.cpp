/*
 * Builds the period card as a row of choice chips above a range label. A clicked chip index is
 * mapped back to its preset through the presets array and sent out through presetClicked. Later,
 * the page calls showPeriod to mark the chosen chip and write the range.
 */
#include "finance_period_card.h"

#include "domain/formatters.h"
#include "ui/kit/choice_chips.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

// The order must match the enum's values: showPeriod marks the chip at int(preset), while clicks
// map an index back to a preset through this array.
constexpr FinancePeriodPreset presets[] = {
    FinancePeriodPreset::currentMonth, FinancePeriodPreset::threeMonths,
    FinancePeriodPreset::sixMonths, FinancePeriodPreset::currentYear, FinancePeriodPreset::custom};

// The label of a period choice.
QString presetLabel(FinancePeriodPreset preset)
{
    // custom breaks out of the switch to the final return, which also covers any value not listed.
    switch (preset) {
    case FinancePeriodPreset::currentMonth:
        return QStringLiteral("Месяц");
    case FinancePeriodPreset::threeMonths:
        return QStringLiteral("3 месяца");
    case FinancePeriodPreset::sixMonths:
        return QStringLiteral("6 месяцев");
    case FinancePeriodPreset::currentYear:
        return QStringLiteral("Год");
    case FinancePeriodPreset::custom:
        break;
    }
    return QStringLiteral("Свой период");
}

QStringList presetLabels()
{
    QStringList labels;
    for (const FinancePeriodPreset preset : presets)
        labels.append(presetLabel(preset));
    return labels;
}

} // namespace

FinancePeriodCard::FinancePeriodCard(QWidget *parent)
    : InfoCard(16, parent)
    , m_chips(new ChoiceChips(presetLabels(), this))
    , m_range(new QLabel(this))
{
    setObjectName(QStringLiteral("finance-period"));
    // Each chip is named from the stored name of the preset at the same index.
    for (int i = 0; i < m_chips->count(); ++i) {
        m_chips->chip(i)->setObjectName(QStringLiteral("finance-preset-")
                                        + toStoredName(presets[i]));
    }
    m_range->setObjectName(QStringLiteral("finance-range"));
    m_range->setProperty("role", QStringLiteral("strong"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_chips);
    column->addWidget(m_range);
    connect(m_chips, &ChoiceChips::chipClicked, this,
            [this](int index) { Q_EMIT presetClicked(presets[index]); });
}

void FinancePeriodCard::showPeriod(FinancePeriodPreset preset, const FinanceDateRange &range)
{
    // The chip is chosen by the enum's numeric value, so it relies on the array order above.
    m_chips->setCurrentIndex(int(preset));
    const QString text = dateText(range.start) + QStringLiteral(" — ") + dateText(range.end);
    // The text is set only when it differs, which spares a relayout on every refresh.
    if (m_range->text() != text)
        m_range->setText(text);
}

} // namespace kalinor
