#pragma once

#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;

namespace kalinor {

struct ActionMenuItem
{
    QString key;
    QString text;
    QString icon; // a name of the icon font, or empty
};

// Makes `button` open a menu of actions under it (over it when there is no room below, never
// past the window): one row per item, Up/Down/Home/End move, Enter or a click chooses and closes,
// Escape closes and gives the focus back to the button. A press on the button while its menu is
// open only closes the menu. The items are asked for each time the menu opens.
// Assistive technology sees a popup menu of menu items; the button reports that it has a popup.
// Object names: the menu "<button's name>-menu", its items "<button's name>-menu-<key>".
void attachActionMenu(QAbstractButton *button, std::function<QList<ActionMenuItem>()> items,
                      std::function<void(const QString &key)> chosen);

} // namespace kalinor
