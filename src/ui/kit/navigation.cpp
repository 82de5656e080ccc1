#include "navigation.h"

#include "icons.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace kalinor {

namespace {

constexpr int markTop = 12;
constexpr int markRadius = 22;
constexpr int markBottom = 20;
constexpr int itemHeight = 64;
constexpr int compactWidth = 88;
constexpr int extendedWidth = 220;

} // namespace

NavigationRail::NavigationRail(QList<NavigationDestination> destinations, QWidget *parent)
    : QWidget(parent)
    , m_destinations(std::move(destinations))
{
    setObjectName(QStringLiteral("navigation-rail"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setToolTip(QString());
}

void NavigationRail::setExtended(bool extended)
{
    if (m_extended == extended)
        return;
    m_extended = extended;
    setFixedWidth(sizeHint().width());
    update();
}

void NavigationRail::setSelectedIndex(int index)
{
    m_selected = index;
    update();
}

QSize NavigationRail::sizeHint() const
{
    return {m_extended ? extendedWidth : compactWidth,
            markTop + 2 * markRadius + markBottom + itemHeight * int(m_destinations.size())};
}

QRect NavigationRail::itemRect(int index) const
{
    const int top = markTop + 2 * markRadius + markBottom + index * itemHeight;
    return {0, top, width(), itemHeight};
}

void NavigationRail::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), theme.railBackground);

    // The application mark.
    const QPointF markCentre(m_extended ? 16 + markRadius : width() / 2.0, markTop + markRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.primary);
    painter.drawEllipse(markCentre, markRadius, markRadius);
    painter.setPen(Qt::white);
    painter.setFont(Theme::font(12, QFont::Bold));
    painter.drawText(QRectF(markCentre.x() - markRadius, markCentre.y() - markRadius,
                            2 * markRadius, 2 * markRadius),
                     Qt::AlignCenter, QStringLiteral("Кл"));

    for (int i = 0; i < m_destinations.size(); ++i) {
        const QRect item = itemRect(i);
        const bool selected = i == m_selected;
        const QColor iconColor = selected ? theme.railIconSelected : theme.railIconUnselected;
        if (m_extended) {
            const QRect pill(12, item.top() + 10, item.width() - 24, item.height() - 20);
            if (selected) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(theme.railIndicator);
                painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
            }
            painter.drawPixmap(pill.left() + 16, pill.center().y() - 12,
                               materialPixmap(m_destinations[i].icon, iconColor, 24));
            painter.setPen(selected ? theme.onSurface : theme.muted);
            painter.setFont(Theme::font(10.5, selected ? QFont::Bold : QFont::Medium));
            painter.drawText(pill.adjusted(52, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             m_destinations[i].label);
        } else {
            const QRect indicator(item.center().x() - 28, item.top() + 6, 56, 32);
            if (selected) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(theme.railIndicator);
                painter.drawRoundedRect(indicator, 16, 16);
            }
            painter.drawPixmap(indicator.center().x() - 11, indicator.center().y() - 11,
                               materialPixmap(m_destinations[i].icon, iconColor, 22));
            if (selected) {
                painter.setPen(theme.onSurface);
                painter.setFont(Theme::font(8.5, QFont::Bold));
                painter.drawText(QRect(item.left(), indicator.bottom() + 2, item.width(), 18),
                                 Qt::AlignHCenter | Qt::AlignTop, m_destinations[i].label);
            }
        }
    }
}

void NavigationRail::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_destinations.size(); ++i) {
        if (itemRect(i).contains(event->position().toPoint())) {
            Q_EMIT destinationSelected(i);
            return;
        }
    }
}

BottomNavigationBar::BottomNavigationBar(QList<NavigationDestination> destinations, QWidget *parent)
    : QWidget(parent)
    , m_destinations(std::move(destinations))
{
    setObjectName(QStringLiteral("bottom-navigation"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::palette().railBackground);
    setPalette(palette);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 6, 4, 6);
    row->setSpacing(0);
    for (int i = 0; i < m_destinations.size(); ++i) {
        auto *item = new QToolButton(this);
        item->setObjectName(QStringLiteral("mobile-destination-%1").arg(i));
        item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        item->setIconSize(QSize(22, 22));
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        item->setMinimumHeight(56);
        item->setCursor(Qt::PointingHandCursor);
        connect(item, &QToolButton::clicked, this, [this, i] { Q_EMIT destinationSelected(i); });
        row->addWidget(item);
        m_items.append(item);
    }
    refresh();
}

void BottomNavigationBar::setSelectedIndex(int index)
{
    m_selected = index;
    refresh();
}

void BottomNavigationBar::refresh()
{
    const ThemePalette &theme = Theme::palette();
    for (int i = 0; i < m_items.size(); ++i) {
        const bool selected = i == m_selected;
        m_items[i]->setIcon(
            materialIcon(m_destinations[i].icon,
                         selected ? theme.railIconSelected : theme.railIconUnselected, 22));
        m_items[i]->setText(selected ? m_destinations[i].label : QString());
        m_items[i]->setToolTip(m_destinations[i].label);
        m_items[i]->setCheckable(true);
        m_items[i]->setChecked(selected);
        // Flat items; the selected one sits on the indicator pill, in bold.
        QString css =
            QStringLiteral("QToolButton { border: none; border-radius: 16px; margin: 0 4px; "
                           "padding: 4px; background: %1; %2 }")
                .arg(selected ? theme.railIndicator.name() : QStringLiteral("transparent"),
                     selected ? QStringLiteral("font-weight: 700; font-size: 8.5pt;") : QString());
        m_items[i]->setStyleSheet(css);
    }
}

} // namespace kalinor
