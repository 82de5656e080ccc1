/*
 * Builds the profile's row of figure cards from a balance, a default price and counts taken from
 * StudentProfileData. Each entry of the `metrics` array becomes a fixed-width MetricCard through
 * metricCard: an icon, the value and a caption. profileMetrics then places the cards in a FlowRow
 * with a gap of 10, in the array's order. The balance's caption is chosen from its sign by
 * balanceLabel.
 */
#include "student_profile_metrics.h"

#include "domain/formatters.h"
#include "domain/student_profile.h"
#include "student_profile_card_parts.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/theme.h"

#include <QLabel>

namespace kalinor {

namespace {

// Used for the fixed width and for both size hints, so a card never reports a width that depends
// on its text.
constexpr int cardWidth = 180;
constexpr int gap = 10;

// `key` forms the object names, `icon` is the icon's name, and `value` and `label` are the two
// texts shown.
struct Metric
{
    const char *key;
    const char *icon;
    QString value;
    QString label;
};

// A card of one width whatever its content, as the row that holds it asks its hints.
class MetricCard : public InfoCard
{
public:
    explicit MetricCard(QWidget *parent)
        : InfoCard(14, parent)
    {
        setFixedWidth(cardWidth);
    }

    // Only the width is pinned; the height still comes from InfoCard's own hint.
    QSize sizeHint() const override { return {cardWidth, InfoCard::sizeHint().height()}; }
    QSize minimumSizeHint() const override
    {
        return {cardWidth, InfoCard::minimumSizeHint().height()};
    }
};

// Worked by sign: -1500 gives "долг", 0 gives "нет долга", 200 gives "предоплата".
QString balanceLabel(qint64 balance)
{
    return balance < 0 ? QStringLiteral("долг")
        : balance == 0 ? QStringLiteral("нет долга")
                       : QStringLiteral("предоплата");
}

QWidget *metricCard(const Metric &metric, QWidget *parent)
{
    // For key "balance" this gives "profile-metric-balance", with children
    // "profile-metric-balance-value" and "-label".
    const QString name = QStringLiteral("profile-metric-") + QLatin1StringView(metric.key);
    auto *card = new MetricCard(parent);
    card->setObjectName(name);
    QBoxLayout *column = cardLayout(card, QBoxLayout::TopToBottom, 4);
    column->addWidget(cardIcon(QString::fromLatin1(metric.icon), 22, card));
    QLabel *value = roleLabel(metric.value, "value", card);
    value->setObjectName(name + QStringLiteral("-value"));
    column->addWidget(value);
    QLabel *label = roleLabel(metric.label, "caption", card);
    label->setObjectName(name + QStringLiteral("-label"));
    column->addWidget(label);
    // Read as one phrase: "-1 500 ₽ долг".
    card->setAccessibleName(metric.value + QLatin1Char(' ') + metric.label);
    return card;
}

} // namespace

QWidget *profileMetrics(qint64 balance, qint64 defaultPrice, const StudentProfileData &data,
                        QWidget *parent)
{
    // The array's order is the order in which the cards appear in the row.
    const Metric metrics[] = {
        {"balance", "account_balance_wallet", money(balance), balanceLabel(balance)},
        {"lessons", "event", QString::number(data.lessons.size()), QStringLiteral("занятий")},
        {"completed", "task_alt", QString::number(data.completedLessons),
         QStringLiteral("проведено")},
        {"price", "sell", money(defaultPrice), QStringLiteral("ставка")},
        {"packages", "card_membership", QString::number(data.lessonsLeftInPackages),
         QStringLiteral("в абонементах")},
    };
    auto *row = new FlowRow(gap, InfoCard::spacingFor(gap), parent);
    row->setObjectName(QStringLiteral("profile-metrics"));
    for (const Metric &metric : metrics)
        row->addWidget(metricCard(metric, row));
    return row;
}

} // namespace kalinor
