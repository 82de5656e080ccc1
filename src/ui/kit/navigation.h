#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QToolButton;

namespace kalinor {

// One destination of the navigation: its label and icon name.
struct NavigationDestination
{
    QString label;
    QString icon;
};

// The side rail of a wide window: the application mark, then the destinations; extended it shows
// every label beside its icon, compact only the selected one's label under its icon.
class NavigationRail : public QWidget
{
    Q_OBJECT

public:
    NavigationRail(QList<NavigationDestination> destinations, QWidget *parent = nullptr);

    void setExtended(bool extended);
    bool isExtended() const { return m_extended; }
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void destinationSelected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect itemRect(int index) const;

    QList<NavigationDestination> m_destinations;
    bool m_extended = false;
    int m_selected = 0;
};

// The bottom bar of a narrow window; each item is a button named "mobile-destination-N" that
// shows its label only while selected.
class BottomNavigationBar : public QWidget
{
    Q_OBJECT

public:
    BottomNavigationBar(QList<NavigationDestination> destinations, QWidget *parent = nullptr);
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }

Q_SIGNALS:
    void destinationSelected(int index);

private:
    void refresh();

    QList<NavigationDestination> m_destinations;
    QList<QToolButton *> m_items;
    int m_selected = 0;
};

} // namespace kalinor
