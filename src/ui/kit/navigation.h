#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace kalinor {

class NavigationItem;

// One destination of the navigation: its label and icon name.
struct NavigationDestination
{
    QString label;
    QString icon;
};

// The side rail of a wide window: the application mark, then the destinations; extended it shows
// every label beside its icon, compact only the selected one's label under its icon. Items are
// named "rail-destination-N".
class NavigationRail : public QWidget
{
    Q_OBJECT

public:
    NavigationRail(const QList<NavigationDestination> &destinations, QWidget *parent = nullptr);

    void setExtended(bool extended);
    bool isExtended() const { return m_extended; }
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    NavigationItem *item(int index) const { return m_items.value(index); }
    QSize sizeHint() const override;

Q_SIGNALS:
    void destinationSelected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeItems();

    QList<NavigationItem *> m_items;
    bool m_extended = false;
    int m_selected = 0;
};

// The bottom bar of a narrow window; each item is named "mobile-destination-N" and shows its
// label only while selected.
class BottomNavigationBar : public QWidget
{
    Q_OBJECT

public:
    BottomNavigationBar(const QList<NavigationDestination> &destinations,
                        QWidget *parent = nullptr);
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    NavigationItem *item(int index) const { return m_items.value(index); }

Q_SIGNALS:
    void destinationSelected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<NavigationItem *> m_items;
    int m_selected = 0;
};

} // namespace kalinor
