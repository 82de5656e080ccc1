#include "announcements.h"

#include <QAccessible>
#include <QWidget>

namespace kalinor {

void announce(QWidget *source, const QString &text)
{
    source->setAccessibleDescription(text);
    if (text.isEmpty() || !QAccessible::isActive())
        return;
    QAccessibleEvent changed(source, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace kalinor
