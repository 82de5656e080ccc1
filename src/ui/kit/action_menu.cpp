/*
 * Gives a button a popup menu of actions and makes that menu visible to assistive technology.
 * attachActionMenu marks the button with a property, installs an accessibility factory once and
 * connects the button's click to a toggle. Each click either closes the open menu or builds a new
 * ActionMenu from items() and opens it. The menu is a Qt::Popup child of the button and is deleted
 * on close. Its rows pass navigation keys up to the menu, which moves the focus between rows, and
 * a clicked row closes the menu before reporting its key. The accessible interfaces find the open
 * menu among the button's children, so the button and the menu name each other as child and
 * parent.
 */
#include "action_menu.h"

#include "icons.h"
#include "popup_surface.h"
#include "select_popup.h"
#include "theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int verticalPadding = 8;
constexpr int textPadding = 12;
constexpr int rowIconSize = 20;
constexpr int iconGap = 12;
constexpr int minimumMenuWidth = 160;
// The property that marks a button as the opener of an action menu.
constexpr char openerProperty[] = "kalinor-action-menu";

// Used by both sizeHint and paintEvent, so the width a row measures is the width it draws.
QFont rowFont()
{
    return Theme::font(10);
}

// Treats Return and the keypad's Enter key the same.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// One action of the menu: its icon and text on a row, the state layer of the surface while the
// keyboard or the mouse is on it.
class ActionMenuRow final : public QAbstractButton
{
public:
    // Strong focus lets a row take the focus from the keyboard and from the mouse; WA_Hover
    // repaints the row as the mouse enters and leaves it.
    ActionMenuRow(const ActionMenuItem &item, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(item.icon)
    {
        setText(item.text);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // With an icon and text 80 pixels wide, the width is 2*12 + 20 + 12 + 80 = 136; open()
        // then widens it to at least the menu's minimum. The height is always the select popup's
        // row height.
        const int icon = m_icon.isEmpty() ? 0 : rowIconSize + iconGap;
        return {2 * textPadding + icon + QFontMetrics(rowFont()).horizontalAdvance(text()),
                SelectPopup::rowHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette &theme = Theme::palette();
        QPainter painter(this);
        // The state layer is stronger while the row is pressed (0.12) than while it is only
        // hovered or focused (0.08).
        if (hasFocus() || underMouse())
            painter.fillRect(rect(), withAlpha(theme.onSurface, isDown() ? 0.12 : 0.08));
        QRect text = rect().adjusted(textPadding, 0, -textPadding, 0);
        // When there is an icon, the text starts after the icon and its gap; long text is elided
        // so it stays inside the row.
        if (!m_icon.isEmpty()) {
            painter.drawPixmap(text.left(), (height() - rowIconSize) / 2,
                               materialPixmap(m_icon, theme.onSurfaceVariant, rowIconSize));
            text.setLeft(text.left() + rowIconSize + iconGap);
        }
        const QFont font = rowFont();
        painter.setFont(font);
        painter.setPen(theme.onSurface);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(this->text(), Qt::ElideRight, text.width()));
    }

    void enterEvent(QEnterEvent *event) override
    {
        // The mouse and the keyboard share one place in the menu.
        setFocus(Qt::MouseFocusReason);
        QAbstractButton::enterEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Moving, choosing with Enter and closing belong to the menu.
        const int key = event->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End
            || key == Qt::Key_Escape || isEnter(key)) {
            // An ignored key event goes on to the parent widget, which is the ActionMenu whose
            // keyPressEvent handles these keys.
            event->ignore();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    QString m_icon;
};

// The open menu: a popup window over the page, owned by the button that opened it.
class ActionMenu final : public QWidget
{
public:
    // Being a direct child of the button is what lets openMenuOf find the menu. WA_DeleteOnClose
    // means each opening builds a fresh menu and closing it frees that menu.
    ActionMenu(const QList<ActionMenuItem> &items, QAbstractButton *button,
               const std::function<void(const QString &)> &chosen)
        : QWidget(button, Qt::Popup)
        , m_button(button)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        const QString name = button->objectName() + QStringLiteral("-menu");
        setObjectName(name);
        setAccessibleName(button->accessibleName().isEmpty() ? button->text()
                                                             : button->accessibleName());
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(1, verticalPadding, 1, verticalPadding);
        column->setSpacing(0);
        for (const ActionMenuItem &item : items) {
            auto *row = new ActionMenuRow(item, this);
            row->setObjectName(name + QLatin1Char('-') + item.key);
            column->addWidget(row);
            m_rows.append(row);
            const QString key = item.key;
            // Closes before calling `chosen`, so the menu is already hidden, and the button
            // reports itself collapsed, when the action runs.
            connect(row, &QAbstractButton::clicked, this, [this, key, chosen] {
                close();
                chosen(key);
            });
        }
    }

    void open()
    {
        // The button's rectangle in global coordinates; it is kept for mousePressEvent as well as
        // used for the placement.
        m_anchorRect = QRect(m_button->mapToGlobal(QPoint()), m_button->size());
        int widest = minimumMenuWidth;
        for (const ActionMenuRow *row : std::as_const(m_rows))
            widest = std::max(widest, row->sizeHint().width() + 2);
        // An empty list still gets the height of one row. For example, 3 rows make the menu 2*8 +
        // 3*rowHeight tall.
        const int rows = std::max(int(m_rows.size()), 1);
        const QSize wanted(widest, 2 * verticalPadding + rows * SelectPopup::rowHeight);
        setGeometry(popupGeometry(m_anchorRect, wanted, popupBounds(m_button), wanted.height()));
        show();
        // Focuses the first row so the keys work at once; with no rows, nothing in the menu has
        // focus.
        if (!m_rows.isEmpty())
            m_rows.front()->setFocus(Qt::PopupFocusReason);
        QAccessibleEvent event(this, QAccessible::PopupMenuStart);
        QAccessible::updateAccessibility(&event);
        announceOpening();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintPopupSurface(painter, rect());
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        // The index is -1 while the focus is on no row.
        const int current = int(m_rows.indexOf(focusWidget()));
        const int last = int(m_rows.size()) - 1;
        if (key == Qt::Key_Escape) {
            close();
            m_button->setFocus(Qt::OtherFocusReason);
        } else if (isEnter(key)) {
            if (current >= 0)
                m_rows[current]->click();
        } else if (last >= 0 && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            m_rows[std::clamp(current + step, 0, last)]->setFocus(Qt::TabFocusReason);
        } else if (last >= 0 && (key == Qt::Key_Home || key == Qt::Key_End)) {
            m_rows[key == Qt::Key_Home ? 0 : last]->setFocus(Qt::TabFocusReason);
        } else {
            QWidget::keyPressEvent(event);
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Uses the anchor rectangle that open() stored, so open() must come before any press.
        keepAnchorPressFromReopening(this, m_anchorRect, event);
        QWidget::mousePressEvent(event);
    }

    // Runs on every way the menu closes (Escape, a chosen row, a click outside), so PopupMenuEnd
    // and the button's state change are always sent.
    void hideEvent(QHideEvent *event) override
    {
        QWidget::hideEvent(event);
        QAccessibleEvent ended(this, QAccessible::PopupMenuEnd);
        QAccessible::updateAccessibility(&ended);
        announceOpening();
    }

private:
    // The button's expanded state changed.
    void announceOpening()
    {
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(m_button, changed);
        QAccessible::updateAccessibility(&event);
    }

    QAbstractButton *m_button;
    QList<ActionMenuRow *> m_rows;
    QRect m_anchorRect;
};

// The menu of a button as it is open now, or none.
ActionMenu *openMenuOf(const QWidget *button)
{
    // Only visible direct children count, so a menu that has been closed but not yet deleted is
    // not taken as open.
    const auto menus = button->findChildren<ActionMenu *>(Qt::FindDirectChildrenOnly);
    for (ActionMenu *menu : menus) {
        if (menu->isVisible())
            return menu;
    }
    return nullptr;
}

// The button that opens a menu: a button that has a popup, expanded while it is open, the open
// menu its last child.
class OpenerAccessible final : public QAccessibleWidget
{
public:
    explicit OpenerAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    { }

    QString text(QAccessible::Text type) const override
    {
        // Falls back to the button's text when no accessible name is set.
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expandable = true;
        state.expanded = openMenuOf(widget()) != nullptr;
        state.collapsed = !state.expanded;
        return state;
    }

    // The open menu is added after the button's own children, so its index equals the base class's
    // child count, which is the index child() and indexOfChild() use for it.
    int childCount() const override
    {
        return QAccessibleWidget::childCount() + (openMenuOf(widget()) ? 1 : 0);
    }

    QAccessibleInterface *child(int index) const override
    {
        ActionMenu *menu = openMenuOf(widget());
        if (menu && index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(menu);
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        ActionMenu *menu = openMenuOf(widget());
        if (child && menu && child->object() == menu)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    // Both actions click the button, which goes through the toggle in attachActionMenu, so either
    // one closes a menu that is already open.
    void doAction(const QString &action) override
    {
        if (action == pressAction() || action == showMenuAction())
            button()->click();
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// The open menu, whose parent is the button that opened it.
class MenuAccessible final : public QAccessibleWidget
{
public:
    explicit MenuAccessible(ActionMenu *menu)
        : QAccessibleWidget(menu, QAccessible::PopupMenu)
    { }

    QAccessibleInterface *parent() const override
    {
        // The menu's parent widget is always the button that opened it.
        return QAccessible::queryAccessibleInterface(widget()->parentWidget());
    }
};

// An action of the menu, named by its text.
class RowAccessible final : public QAccessibleWidget
{
public:
    explicit RowAccessible(ActionMenuRow *row)
        : QAccessibleWidget(row, QAccessible::MenuItem)
    { }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return static_cast<ActionMenuRow *>(widget())->text();
        return QAccessibleWidget::text(type);
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<ActionMenuRow *>(widget())->click();
    }
};

// Neither ActionMenuRow nor ActionMenu declares its own meta-object, so the class name cannot tell
// them apart; dynamic_cast does. Every other object gets null, which leaves it to other factories.
QAccessibleInterface *actionMenuAccessible(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto *row = dynamic_cast<ActionMenuRow *>(object))
        return new RowAccessible(row);
    if (auto *menu = dynamic_cast<ActionMenu *>(object))
        return new MenuAccessible(menu);
    auto *button = qobject_cast<QAbstractButton *>(object);
    if (button && button->property(openerProperty).toBool())
        return new OpenerAccessible(button);
    return nullptr;
}

void installActionMenuAccessibility()
{
    // A function-local static runs its initializer once, so the factory is installed only once
    // however many buttons get menus.
    static const bool installed = [] {
        QAccessible::installFactory(actionMenuAccessible);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace

void attachActionMenu(QAbstractButton *button, std::function<QList<ActionMenuItem>()> items,
                      std::function<void(const QString &key)> chosen)
{
    installActionMenuAccessibility();
    // The property must be set before the cached interface is deleted, so that the next query
    // reaches the factory and yields an OpenerAccessible.
    button->setProperty(openerProperty, true);
    // What screen readers knew of the button before it had a menu is made again.
    if (QAccessibleInterface *known = QAccessible::queryAccessibleInterface(button);
        known && !dynamic_cast<OpenerAccessible *>(known))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    // The button is the connection's context, so the connection ends with it. items() is called
    // again on every opening, so the menu always shows the current list.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button, items = std::move(items), chosen = std::move(chosen)] {
                         if (ActionMenu *open = openMenuOf(button)) {
                             open->close();
                             return;
                         }
                         (new ActionMenu(items(), button, chosen))->open();
                     });
}

} // namespace kalinor
