#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace kalinor {

struct FinanceSummary;

// The five figures of the period, each a card with an icon, a caption and the amount in bold:
// "Доход", "Расходы", "До налога", "Налог", "После налога". Five columns from a width of 900,
// two from 620, else one; the cards 12 apart. showSummary() changes only the texts.
// Object names (the amounts): "finance-income-value", "finance-expenses-value",
// "finance-before-tax-value", "finance-tax-value", "finance-after-tax-value".
class FinanceSummaryGrid : public QWidget
{
    Q_OBJECT

public:
    explicit FinanceSummaryGrid(QWidget *parent = nullptr);

    void showSummary(const FinanceSummary &summary);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {900, heightForWidth(900)}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(280)}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;

    QList<QWidget *> m_cards;
    QList<QLabel *> m_values;
};

} // namespace kalinor
