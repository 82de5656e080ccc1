#pragma once

#include "domain/finance_summary.h"
#include "ui/kit/info_card.h"

class QLabel;

namespace kalinor {

class ChoiceChips;

// The period of the finance page: five choice chips ("Месяц" … "Свой период") with the chosen
// one marked, and under them the range as "01.05.2026 — 20.05.2026". A chip only reports the
// choice; the page decides what is shown.
// Object names: "finance-period", "finance-preset-<name>" (the chips: currentMonth, threeMonths,
// sixMonths, currentYear, custom) and "finance-range".
class FinancePeriodCard : public InfoCard
{
    Q_OBJECT

public:
    explicit FinancePeriodCard(QWidget *parent = nullptr);

    void showPeriod(FinancePeriodPreset preset, const FinanceDateRange &range);

Q_SIGNALS:
    void presetClicked(FinancePeriodPreset preset);

private:
    ChoiceChips *m_chips;
    QLabel *m_range;
};

} // namespace kalinor
