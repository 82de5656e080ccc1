/*
 * Sends screen readers a widget's new accessible description, followed by an alert unless the text
 * is empty.
 */
#include "announcements.h"

#include <QAccessible>
#include <QWidget>

namespace kalinor {

void announce(QWidget *source, const QString &text)
{
    source->setAccessibleDescription(text);
    QAccessibleEvent changed(source, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    // Clearing still reports the description change, but raises no alert.
    if (text.isEmpty())
        return;
    QAccessibleEvent alert(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace kalinor
