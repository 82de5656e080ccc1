#pragma once

#include "ui/kit/info_card.h"

class QBoxLayout;
class QLabel;
class QPushButton;

namespace kalinor {

class Chip;
class ProgressLine;
struct FinanceSummary;
struct TaxSettings;

// The tax estimate of the period: the title "Налоги" with an amber badge "Приближение к лимиту"
// while the year's income nears the limit; the regime with the period's income and tax, the
// year's income with the rest of the limit and a thin bar of the limit used (red once reached,
// amber when near, the secondary colour otherwise; none for a limit of 0); or, with the regime
// none, only the note that the estimate is off. Always the reference note, and the button
// "Настроить" at the right (below the text on a narrow card).
// Object names: "finance-tax", "finance-tax-badge", "finance-tax-off", "finance-tax-period",
// "finance-tax-year", "finance-tax-bar", "finance-tax-note", "finance-tax-settings".
class FinanceTaxBlock : public InfoCard
{
    Q_OBJECT

public:
    explicit FinanceTaxBlock(QWidget *parent = nullptr);

    void showTax(const FinanceSummary &summary, const TaxSettings &settings);
    QPushButton *settingsButton() const { return m_settings; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_layout;
    Chip *m_badge;
    QLabel *m_off;
    QLabel *m_period;
    QLabel *m_year;
    ProgressLine *m_bar;
    QPushButton *m_settings;
};

} // namespace kalinor
