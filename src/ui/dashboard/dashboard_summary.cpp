/*
 * Builds the dashboard's summary block: a productivity card with a "done of total" count and a
 * progress bar, above a MetricGrid of three metric cards. The card builders return their value
 * labels and bar through reference parameters. The constructor stores these pointers, and
 * showFigures later writes texts, the bar value and the debt badge's tint into the same widgets
 * rather than rebuilding them. IconBadge keeps its tinted pixmap between paints. MetricGrid has no
 * layout: it places its cards itself, both for heightForWidth and on resize.
 */
#include "dashboard_summary.h"

#include "dashboard_figures.h"
#include "domain/formatters.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kalinor {

// An icon on a rounded square tinted with the icon's colour; the colour is kept in the "tint"
// property.
class IconBadge : public QWidget
{
public:
    IconBadge(const QString &icon, const QColor &tint)
        : m_icon(icon)
    {
        // Together with iconSize 24, this puts the icon 9 pixels in from each edge.
        setFixedSize(42, 42);
        setTint(tint);
    }

    void setTint(const QColor &tint)
    {
        // m_tint starts as a default, invalid QColor, so the constructor always applies a valid
        // tint. Later calls with an unchanged colour, as from every showFigures, neither redraw
        // the pixmap nor repaint.
        if (tint == m_tint)
            return;
        m_tint = tint;
        m_picture = materialPixmap(m_icon, m_tint, iconSize); // drawn once, not at every paint
        setProperty("tint", tint);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_tint, 0.12));
        painter.drawRoundedRect(rect(), 12, 12);
        painter.drawPixmap((width() - iconSize) / 2, (height() - iconSize) / 2, m_picture);
    }

private:
    static constexpr int iconSize = 24;

    QString m_icon;
    QColor m_tint;
    QPixmap m_picture;
};

namespace {

// The key figures: four columns when there is room for them (900 wide), two otherwise; the
// cells keep their aspect ratio but never get lower than their content.
class MetricGrid : public QWidget
{
public:
    void addCard(QWidget *card)
    {
        // The card becomes a child placed only by setGeometry in place(). updateGeometry makes the
        // enclosing layout ask heightForWidth again now that there is one more card.
        card->setParent(this);
        m_cards.append(card);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {900, heightForWidth(900)}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(320)}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place(event->size().width(), true);
    }

private:
    // 12 between the cards' edges both ways; above and below, the cards keep their lift room.
    static constexpr int spacing = 12;
    static constexpr int rowSpacing = InfoCard::spacingFor(12);

    // With apply false, place() only measures, as for heightForWidth; resizeEvent applies it. At
    // width 1000 the grid is wide: gridCellWidth is (1000−36)/4 = 241 and the three cards share
    // the row at (1000−24)/3 = 325 each. The height is lround(241/1.8) = 134, unless a card's
    // minimum is higher. At width 600 there are two columns of 294 with a height of 210, so the
    // third card opens a second row in column 0.
    int place(int width, bool apply) const
    {
        const bool wide = width >= 900;
        const int columns = wide ? 4 : 2;
        const qreal aspect = wide ? 1.8 : 1.4;
        // The cells are as high as in the full grid; fewer cards than columns share the whole
        // width instead of leaving an empty column.
        const int gridCellWidth = std::max(1, (width - (columns - 1) * spacing) / columns);
        const int used = std::clamp(int(m_cards.size()), 1, columns);
        const int cellWidth = std::max(1, (width - (used - 1) * spacing) / used);
        int cellHeight = int(std::lround(gridCellWidth / aspect));
        for (const QWidget *card : m_cards)
            cellHeight = std::max(cellHeight, card->minimumSizeHint().height());
        const int rows = int((m_cards.size() + used - 1) / used);
        if (apply) {
            for (qsizetype i = 0; i < m_cards.size(); ++i) {
                const int row = int(i) / used;
                const int column = int(i) % used;
                m_cards[i]->setGeometry(column * (cellWidth + spacing),
                                        row * (cellHeight + rowSpacing), cellWidth, cellHeight);
            }
        }
        // With no cards, used is still clamped to 1, rows is 0, and the height is 0.
        return rows == 0 ? 0 : rows * cellHeight + (rows - 1) * rowSpacing;
    }

    QList<QWidget *> m_cards;
};

// A metric card: the badge, the caption (at most two lines) and the value, whose label it gives.
QWidget *metricCard(const QString &key, const QString &caption, IconBadge *badge, QLabel *&value)
{
    auto *card = new InfoCard(16);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    badge->setObjectName(key + QStringLiteral("-icon"));
    column->addWidget(badge);
    column->addStretch(1);
    auto *captionLabel = roleLabel(caption, "caption", card);
    captionLabel->setWordWrap(true);
    captionLabel->ensurePolished();
    // Polishing first gives the metrics of the label's styled font, so the two-line limit matches
    // the text actually drawn.
    captionLabel->setMaximumHeight(2 * captionLabel->fontMetrics().lineSpacing());
    column->addWidget(captionLabel);
    value = roleLabel({}, "value", card);
    value->setObjectName(key);
    column->addWidget(value);
    return card;
}

QWidget *productivityCard(QLabel *&count, QProgressBar *&bar)
{
    auto *card = new InfoCard(18);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *icon = new QLabel(card);
    icon->setPixmap(materialPixmap(QStringLiteral("bolt"), Theme::palette().primary, 24));
    icon->setFixedSize(24, 24);
    row->addWidget(icon);
    row->addWidget(roleLabel(QStringLiteral("Продуктивность сегодня"), "strong", card));
    row->addStretch(1);
    count = roleLabel({}, "strong", card);
    count->setObjectName(QStringLiteral("dashboard-productivity"));
    row->addWidget(count);
    column->addLayout(row);
    bar = new QProgressBar(card);
    bar->setObjectName(QStringLiteral("dashboard-progress"));
    bar->setTextVisible(false);
    // A range of 0–1000 gives the bar steps of a tenth of a percent.
    bar->setRange(0, 1000);
    column->addWidget(bar);
    return card;
}

} // namespace

DashboardSummary::DashboardSummary(QWidget *parent)
    : QWidget(parent)
    , m_debtBadge(new IconBadge(QStringLiteral("account_balance_wallet"), Theme::palette().muted))
{
    const ThemePalette &theme = Theme::palette();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(productivityCard(m_productivity, m_progress));
    auto *metrics = new MetricGrid;
    metrics->addCard(
        metricCard(QStringLiteral("metric-lessons-today"), QStringLiteral("Занятий сегодня"),
                   new IconBadge(QStringLiteral("calendar_month"), theme.primary), m_lessonsToday));
    metrics->addCard(
        metricCard(QStringLiteral("metric-active-students"), QStringLiteral("Активных учеников"),
                   new IconBadge(QStringLiteral("school"), theme.success), m_activeStudents));
    metrics->addCard(metricCard(QStringLiteral("metric-debt"), QStringLiteral("Долг учеников"),
                                m_debtBadge, m_debt));
    column->addWidget(metrics);
}

void DashboardSummary::showFigures(const DashboardFigures &figures)
{
    const int done = figures.doneToday;
    const int total = figures.productivityTotal();
    m_productivity->setText(QStringLiteral("%1 из %2 уроков").arg(done).arg(total));
    // When there are no lessons today, the total is 0 and the bar shows 0, avoiding a division by
    // zero. For 2 done and 3 planned, the text reads "2 из 5 уроков" and the bar is at 400.
    const qreal share = total > 0 ? std::clamp(qreal(done) / total, 0.0, 1.0) : 0.0;
    m_progress->setValue(int(std::lround(share * 1000)));
    // This card counts only the lessons still planned: 3 in the example above, not 5.
    m_lessonsToday->setText(QString::number(figures.plannedToday.size()));
    m_activeStudents->setText(QString::number(figures.activeStudents));
    m_debt->setText(money(figures.debt));
    const ThemePalette &theme = Theme::palette();
    // The badge turns to the warning colour only while some debt is owed; otherwise it stays
    // muted.
    m_debtBadge->setTint(figures.debt > 0 ? theme.warning : theme.muted);
}

} // namespace kalinor
