#include "accessibility.h"

#include "collapsible_section.h"
#include "form_fields.h"
#include "navigation.h"
#include "navigation_item.h"
#include "select_field.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPushButton>

namespace kalinor {

namespace {

// A control that may have a popup open: the popup is its last child.
class PopupOwnerAccessible : public QAccessibleWidget
{
public:
    PopupOwnerAccessible(QWidget *owner, QAccessible::Role role)
        : QAccessibleWidget(owner, role)
    { }

    int childCount() const override
    {
        return QAccessibleWidget::childCount() + (openPopup() ? 1 : 0);
    }

    QAccessibleInterface *child(int index) const override
    {
        QWidget *popup = openPopup();
        if (popup && index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(popup);
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QWidget *popup = openPopup();
        if (child && popup && child->object() == popup)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expandable = true;
        state.expanded = openPopup() != nullptr;
        state.collapsed = !state.expanded;
        return state;
    }

protected:
    QWidget *openPopup() const
    {
        const auto children = widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            if (child->windowType() == Qt::Popup && child->isVisible())
                return child;
        }
        return nullptr;
    }
};

// A select field: a combo box named by its label whose value is the chosen item and whose
// error is its description; pressing it opens the list.
class SelectFieldAccessible final : public PopupOwnerAccessible
{
public:
    explicit SelectFieldAccessible(SelectField *field)
        : PopupOwnerAccessible(field, QAccessible::ComboBox)
    { }

    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Value:
            return field()->currentText();
        case QAccessible::Description:
            return field()->error();
        default:
            return PopupOwnerAccessible::text(type);
        }
    }

    QStringList actionNames() const override
    {
        return QStringList {showMenuAction(), pressAction()} + PopupOwnerAccessible::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            field()->showPopup();
        else
            PopupOwnerAccessible::doAction(action);
    }

private:
    SelectField *field() const { return static_cast<SelectField *>(widget()); }
};

// The date button: a button named by its label and date whose open calendar is its child.
class DateButtonAccessible final : public PopupOwnerAccessible
{
public:
    explicit DateButtonAccessible(DateButton *button)
        : PopupOwnerAccessible(button, QAccessible::Button)
    { }

    QStringList actionNames() const override
    {
        return QStringList {pressAction()} + PopupOwnerAccessible::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<DateButton *>(widget())->click();
        else
            PopupOwnerAccessible::doAction(action);
    }
};

// An open popup, whose parent is the control that opened it.
class PopupAccessible final : public QAccessibleWidget
{
public:
    PopupAccessible(QWidget *popup, QAccessible::Role role)
        : QAccessibleWidget(popup, role)
    { }

    QAccessibleInterface *parent() const override
    {
        if (QWidget *owner = widget()->parentWidget())
            return QAccessible::queryAccessibleInterface(owner);
        return QAccessibleWidget::parent();
    }
};

// A painted or restyled button that is something else to a screen reader: a navigation tab
// (selected while its page shows), an option of a segmented button or a row that is one choice
// of a list (a radio button, checked while chosen) or a collapsible header (expanded while open).
// Named by its text, pressed by the press action (a radio button by the toggle action too).
class RoledButtonAccessible final : public QAccessibleWidget
{
public:
    RoledButtonAccessible(QAbstractButton *button, QAccessible::Role role)
        : QAccessibleWidget(button, role)
    { }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        switch (role()) {
        case QAccessible::PageTab:
            state.selectable = true;
            state.selected = static_cast<NavigationItem *>(widget())->isSelected();
            break;
        case QAccessible::RadioButton:
            state.checkable = true;
            state.checked = button()->isChecked();
            break;
        default: // a collapsible header
            state.expandable = true;
            state.expanded = button()->isChecked();
            state.collapsed = !button()->isChecked();
            break;
        }
        return state;
    }

    // A radio button is chosen by either action (assistive technology toggles a checkable one).
    QStringList actionNames() const override
    {
        if (role() == QAccessible::RadioButton)
            return {pressAction(), toggleAction()};
        return {pressAction()};
    }
    void doAction(const QString &action) override
    {
        if (actionNames().contains(action))
            button()->click();
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *kitAccessible(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1StringView("kalinor::NavigationItem"))
        return new RoledButtonAccessible(static_cast<NavigationItem *>(widget),
                                         QAccessible::PageTab);
    if (className == QLatin1StringView("kalinor::NavigationRail")
        || className == QLatin1StringView("kalinor::BottomNavigationBar"))
        return new QAccessibleWidget(widget, QAccessible::PageTabList);
    if (className == QLatin1StringView("kalinor::CollapsibleHeader"))
        return new RoledButtonAccessible(static_cast<CollapsibleHeader *>(widget),
                                         QAccessible::Button);
    if (className == QLatin1StringView("QPushButton") && widget->property("segment").toBool())
        return new RoledButtonAccessible(static_cast<QPushButton *>(widget),
                                         QAccessible::RadioButton);
    if (className == QLatin1StringView("kalinor::RowButton") && widget->property("choice").toBool())
        return new RoledButtonAccessible(static_cast<QAbstractButton *>(widget),
                                         QAccessible::RadioButton);
    if (className == QLatin1StringView("kalinor::SelectField"))
        return new SelectFieldAccessible(static_cast<SelectField *>(widget));
    if (className == QLatin1StringView("kalinor::DateButton"))
        return new DateButtonAccessible(static_cast<DateButton *>(widget));
    if (className == QLatin1StringView("kalinor::SelectPopup"))
        return new PopupAccessible(widget, QAccessible::Pane);
    if (className == QLatin1StringView("kalinor::DatePicker"))
        return new PopupAccessible(widget, QAccessible::Dialog);
    return nullptr;
}

} // namespace

void installKitAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(kitAccessible);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace kalinor
