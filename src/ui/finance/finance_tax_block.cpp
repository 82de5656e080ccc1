/*
 * Shows the tax estimate card: a text column with title, badge, labels and usage bar, beside a
 * settings button. The constructor builds every part once. showTax then only toggles their
 * visibility and rewrites texts from a FinanceSummary and TaxSettings, so it can run on every
 * refresh. resizeEvent switches the outer box layout between side by side and stacked as the card
 * narrows.
 */
#include "finance_tax_block.h"

#include "domain/finance_summary.h"
#include "domain/formatters.h"
#include "ui/kit/buttons.h"
#include "ui/kit/chip.h"
#include "ui/kit/progress_line.h"
#include "ui/kit/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace kalinor {

namespace {

// Caps the text column, so long lines wrap instead of stretching across a wide card.
constexpr int textWidth = 620;
// Below this width of the card the button goes under the text.
constexpr int wrapWidth = 560;

QLabel *wrappedLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// An equal text is left untouched, so a refresh with the same figures does not set it again.
void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// What the summary text calls a regime.
QString taxRegimeSummaryLabel(TaxRegime regime)
{
    // Every regime returns inside the switch except none, which falls through to the final text.
    switch (regime) {
    case TaxRegime::npd:
        return QStringLiteral("НПД / Самозанятый");
    case TaxRegime::usnIncome:
        return QStringLiteral("УСН доходы");
    case TaxRegime::custom:
        return QStringLiteral("Свой налоговый режим");
    case TaxRegime::none:
        break;
    }
    return QStringLiteral("Налоги не считаются");
}

} // namespace

FinanceTaxBlock::FinanceTaxBlock(QWidget *parent)
    : InfoCard(16, parent)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , m_badge(new Chip(QStringLiteral("Приближение к лимиту"), Chip::Tone::warning))
    , m_off(wrappedLabel(QStringLiteral("finance-tax-off"), this))
    , m_period(wrappedLabel(QStringLiteral("finance-tax-period"), this))
    , m_year(wrappedLabel(QStringLiteral("finance-tax-year"), this))
    , m_bar(new ProgressLine(this))
    , m_settings(outlinedButton(QStringLiteral("Настроить"), QStringLiteral("tune"), this))
{
    setObjectName(QStringLiteral("finance-tax"));
    m_badge->setObjectName(QStringLiteral("finance-tax-badge"));
    m_bar->setObjectName(QStringLiteral("finance-tax-bar"));
    m_bar->setAccessibleName(QStringLiteral("Использовано от годового лимита"));
    m_settings->setObjectName(QStringLiteral("finance-tax-settings"));
    // The off text never changes, so it is set once here rather than in showTax.
    m_off->setText(QStringLiteral("Расчет выключен. Можно выбрать НПД, УСН или свой режим."));

    auto *text = new QWidget(this);
    text->setMaximumWidth(textWidth);
    auto *column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Налоги"), text);
    title->setProperty("role", QStringLiteral("section"));
    titleRow->addWidget(title);
    m_badge->setParent(text);
    titleRow->addWidget(m_badge);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addWidget(m_off);
    column->addWidget(m_period);
    column->addWidget(m_year);
    column->addWidget(m_bar);
    auto *note = wrappedLabel(QStringLiteral("finance-tax-note"), text);
    note->setText(QStringLiteral("Справочный расчёт. Региональная ставка УСН может отличаться. "
                                 "Приложение не формирует чеки и не отправляет данные в "
                                 "налоговую."));
    note->setProperty("role", QStringLiteral("caption"));
    column->addWidget(note);

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    m_layout->addWidget(text, 1);
    m_layout->addWidget(m_settings, 0, Qt::AlignTop | Qt::AlignRight);
}

void FinanceTaxBlock::showTax(const FinanceSummary &summary, const TaxSettings &settings)
{
    // With the regime none only m_off shows. The period and year lines, the badge and the bar are
    // all hidden.
    const bool off = settings.regime == TaxRegime::none;
    const bool approaching = isApproachingIncomeLimit(summary, settings);
    // A limit of 0 means no bar at all, even while a regime is on.
    const bool bar = !off && settings.annualIncomeLimit > 0;
    m_off->setVisible(off);
    m_period->setVisible(!off);
    m_year->setVisible(!off);
    m_badge->setVisible(!off && approaching);
    m_bar->setVisible(bar);
    // Texts are rebuilt only while they are shown. While the estimate is off, the hidden labels
    // keep their last values.
    if (!off) {
        setTextIfChanged(m_period,
                         taxRegimeSummaryLabel(settings.regime)
                             + QStringLiteral(". Доход за период: ") + money(summary.income)
                             + QStringLiteral(". Ориентировочный налог: ") + money(summary.tax)
                             + QLatin1Char('.'));
        setTextIfChanged(m_year,
                         QStringLiteral("За год: ") + money(summary.yearIncome)
                             + QStringLiteral(". Остаток лимита: ")
                             + money(std::max<qint64>(summary.limitRemaining, 0))
                             + QLatin1Char('.'));
    }
    if (bar) {
        const ThemePalette &theme = Theme::palette();
        m_bar->setValue(clampedLimitUsage(summary));
        // Reaching the limit wins over approaching it: red first, then amber, else the secondary
        // colour.
        m_bar->setColor(isIncomeLimitReached(summary) ? theme.error
                            : approaching             ? theme.warning
                                                      : theme.secondary);
    }
}

void FinanceTaxBlock::resizeEvent(QResizeEvent *event)
{
    InfoCard::resizeEvent(event);
    // Below 560 the button goes under the text, aligned left. From 560 it sits at the right.
    const bool wrapped = event->size().width() < wrapWidth;
    const auto direction = wrapped ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Only a change of direction touches the layout, so ordinary resizes cause no extra relayout.
    if (m_layout->direction() != direction) {
        m_layout->setDirection(direction);
        m_layout->setAlignment(m_settings,
                               Qt::AlignTop | (wrapped ? Qt::AlignLeft : Qt::AlignRight));
    }
}

} // namespace kalinor
