/*
 * Builds the two navigation widgets from one list of destinations: a side rail for wide windows
 * and a bottom bar for narrow ones. Each makes one NavigationItem per destination, forwards its
 * click as destinationSelected with that item's index, and starts with the first item selected.
 * The signal does not change the selection, so the owner has to call setSelectedIndex. The rail
 * places its items by hand under its painted application mark and places them again on each resize
 * or switch between compact and extended, while the bar leaves placing to a horizontal layout.
 */
#include "navigation.h"

#include "accessibility.h"
#include "navigation_item.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kalinor {

namespace {

constexpr int markTop = 12;
constexpr int markRadius = 22;
constexpr int markBottom = 20;
constexpr int compactItemHeight = 64;
constexpr int extendedItemHeight = 56;
constexpr int compactWidth = 88;
constexpr int extendedWidth = 220;
// The first item starts below the mark and its bottom gap: 12 + 2 * 22 + 20 = 76.
constexpr int itemsTop = markTop + 2 * markRadius + markBottom;

} // namespace

NavigationRail::NavigationRail(const QList<NavigationDestination> &destinations, QWidget *parent)
    : QWidget(parent)
{
    installKitAccessibility();
    setObjectName(QStringLiteral("navigation-rail"));
    setAccessibleName(QStringLiteral("Разделы"));
    // The width follows the size hint, and setExtended fixes it; the height is whatever the window
    // gives.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    for (int i = 0; i < destinations.size(); ++i) {
        auto *item = new NavigationItem(destinations[i].label, destinations[i].icon, this);
        item->setObjectName(QStringLiteral("rail-destination-%1").arg(i));
        // i is captured by value, so each item reports its own index; nothing is selected here,
        // only the signal is emitted.
        connect(item, &NavigationItem::clicked, this, [this, i] { Q_EMIT destinationSelected(i); });
        m_items.append(item);
    }
    // With no destinations no item is selected, but the stored index is still 0.
    setSelectedIndex(0);
    // width() is whatever the widget has now; resizeEvent places the items again once it gets its
    // real size.
    placeItems();
}

void NavigationRail::setExtended(bool extended)
{
    if (m_extended == extended)
        return;
    m_extended = extended;
    // sizeHint reads m_extended, so the flag must be set first: the width becomes 220 extended, 88
    // compact.
    setFixedWidth(sizeHint().width());
    placeItems();
    update();
}

void NavigationRail::setSelectedIndex(int index)
{
    // The index is not checked: one outside the items deselects every item and is still stored.
    m_selected = index;
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == index);
}

QSize NavigationRail::sizeHint() const
{
    const int itemHeight = m_extended ? extendedItemHeight : compactItemHeight;
    // For example five destinations, compact: 88 wide and 76 + 5 * 64 = 396 high.
    return {m_extended ? extendedWidth : compactWidth, itemsTop + itemHeight * int(m_items.size())};
}

void NavigationRail::placeItems()
{
    const int itemHeight = m_extended ? extendedItemHeight : compactItemHeight;
    for (int i = 0; i < m_items.size(); ++i) {
        m_items[i]->setShape(m_extended ? NavigationItem::Shape::beside
                                        : NavigationItem::Shape::belowWhenSelected);
        // Each item spans the rail's width, one under the other; for example the third item when
        // extended starts at 76 + 2 * 56 = 188.
        m_items[i]->setGeometry(0, itemsTop + i * itemHeight, width(), itemHeight);
    }
}

void NavigationRail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeItems();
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
    // The text is centred in the square around the circle.
    painter.drawText(QRectF(markCentre.x() - markRadius, markCentre.y() - markRadius,
                            2 * markRadius, 2 * markRadius),
                     Qt::AlignCenter, QStringLiteral("Кл"));
}

BottomNavigationBar::BottomNavigationBar(const QList<NavigationDestination> &destinations,
                                         QWidget *parent)
    : QWidget(parent)
{
    installKitAccessibility();
    setObjectName(QStringLiteral("bottom-navigation"));
    setAccessibleName(QStringLiteral("Разделы"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 6, 4, 6);
    row->setSpacing(0);
    for (int i = 0; i < destinations.size(); ++i) {
        auto *item = new NavigationItem(destinations[i].label, destinations[i].icon, this);
        item->setObjectName(QStringLiteral("mobile-destination-%1").arg(i));
        // The items share the bar's width equally and keep a fixed height of at least 64.
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        item->setMinimumHeight(64);
        connect(item, &NavigationItem::clicked, this, [this, i] { Q_EMIT destinationSelected(i); });
        row->addWidget(item);
        m_items.append(item);
    }
    // The layout places the items, so there is no placeItems here.
    setSelectedIndex(0);
}

void BottomNavigationBar::setSelectedIndex(int index)
{
    m_selected = index;
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == index);
}

void BottomNavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::palette().railBackground);
    // A one-pixel line along the top edge, onSurface at 10 %, parts the bar from the page above
    // it.
    painter.fillRect(QRect(0, 0, width(), 1), withAlpha(Theme::palette().onSurface, 0.10));
}

} // namespace kalinor
