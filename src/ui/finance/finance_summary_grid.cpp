/*
 * Builds the five figure cards of the finance page and lays them out by hand in a grid whose
 * column count follows the width. The constructor makes one card per entry of figures and keeps
 * each card and its amount label at the same index, so showSummary can pair a label with its
 * caption and amount by position. place works out the layout for a given width. resizeEvent calls
 * it to move the cards, and heightForWidth calls it only to measure, so the measured height and
 * the placed rows agree.
 */
#include "finance_summary_grid.h"

#include "domain/finance_summary.h"
#include "domain/formatters.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

// Gap between columns. Rows use rowSpacing, which InfoCard derives from the same 12.
constexpr int spacing = 12;
constexpr int rowSpacing = InfoCard::spacingFor(12);

struct Figure
{
    const char *key;
    const char *caption;
    const char *icon;
};

// The order here is the order of the cards and must match the amounts array in showSummary: income
// at index 0 through after tax at index 4.
const Figure figures[] = {
    {"finance-income-value", "Доход", "trending_up"},
    {"finance-expenses-value", "Расходы", "trending_down"},
    {"finance-before-tax-value", "До налога", "account_balance_wallet"},
    {"finance-tax-value", "Налог", "receipt_long"},
    {"finance-after-tax-value", "После налога", "savings"},
};

// Five columns from a width of 900, two from 620, else one.
int columnsFor(int width)
{
    return width >= 900 ? 5 : width >= 620 ? 2 : 1;
}

} // namespace

FinanceSummaryGrid::FinanceSummaryGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("finance-summary"));
    const QColor tint = Theme::palette().primary;
    for (const Figure &figure : figures) {
        auto *card = new InfoCard(16, this);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        auto *icon = new QLabel(card);
        icon->setPixmap(materialPixmap(QString::fromLatin1(figure.icon), tint, 22));
        icon->setFixedSize(22, 22);
        top->addWidget(icon);
        auto *caption = new QLabel(QString::fromUtf8(figure.caption), card);
        caption->setProperty("role", QStringLiteral("caption"));
        top->addWidget(caption, 1);
        column->addLayout(top);
        auto *value = new QLabel(card);
        value->setObjectName(QString::fromLatin1(figure.key));
        value->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: 700;"));
        column->addWidget(value);
        m_cards.append(card);
        m_values.append(value);
    }
}

void FinanceSummaryGrid::showSummary(const FinanceSummary &summary)
{
    const qint64 amounts[] = {summary.income, summary.expenses, summary.beforeTax, summary.tax,
                              summary.afterTax};
    // An unchanged text is skipped, so a refresh with the same figures neither resets the
    // accessible name nor repaints the label.
    for (int i = 0; i < m_values.size(); ++i) {
        const QString text = money(amounts[i]);
        if (m_values[i]->text() == text)
            continue;
        m_values[i]->setText(text);
        // Screen readers hear the figure with its caption: "Доход: 12 000 ₽".
        m_values[i]->setAccessibleName(QString::fromUtf8(figures[i].caption) + QStringLiteral(": ")
                                       + text);
    }
}

void FinanceSummaryGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(event->size().width(), true);
}

int FinanceSummaryGrid::place(int width, bool apply) const
{
    const int columns = columnsFor(width);
    // The width left after the gaps is split evenly. For example, 700 wide gives 2 columns and
    // (700 - 12) / 2 = 344 per card. The floor of 1 keeps cards from getting a zero or negative
    // width on a tiny widget.
    const int cellWidth = std::max(1, (width - spacing * (columns - 1)) / columns);
    int cellHeight = 0;
    // Every cell takes the tallest card's hint, so the cards of a row line up.
    for (const QWidget *card : m_cards)
        cellHeight = std::max(cellHeight, card->sizeHint().height());
    // This is rounded-up division: five cards in two columns make (5 + 1) / 2 = 3 rows, the last
    // holding one card.
    const int rows = int((m_cards.size() + columns - 1) / columns);
    if (apply) {
        for (qsizetype i = 0; i < m_cards.size(); ++i) {
            const int row = int(i) / columns;
            const int column = int(i) % columns;
            m_cards[i]->setGeometry(column * (cellWidth + spacing), row * (cellHeight + rowSpacing),
                                    cellWidth, cellHeight);
        }
    }
    // The total height has no trailing gap. With 3 rows of height h it is 3h + 2 * rowSpacing.
    return rows * cellHeight + (rows - 1) * rowSpacing;
}

} // namespace kalinor
