/*
 * Builds the kit's buttons: each Material variant is a QPushButton tagged with a "variant"
 * property for the style sheet to match, its icon drawn from the icon font.
 */
#include "buttons.h"

#include "icons.h"
#include "theme.h"

#include <QPushButton>
#include <QToolButton>

namespace kalinor {

namespace {

// The caller passes the icon tint per variant (onPrimary for filled, primary for outlined and
// text); an empty icon name leaves the button without an icon.
QPushButton *button(const QString &text, const QString &icon, const char *variant, const QColor &tint,
                    QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setProperty("variant", QLatin1StringView(variant));
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) {
        button->setIcon(materialIcon(icon, tint, 18));
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

} // namespace

QPushButton *filledButton(const QString &text, const QString &icon, QWidget *parent)
{
    return button(text, icon, "filled", Theme::palette().onPrimary, parent);
}

QPushButton *outlinedButton(const QString &text, const QString &icon, QWidget *parent)
{
    return button(text, icon, "outlined", Theme::palette().primary, parent);
}

QPushButton *textButton(const QString &text, const QString &icon, QWidget *parent)
{
    return button(text, icon, "text", Theme::palette().primary, parent);
}

QToolButton *iconButton(const QString &icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(materialIcon(icon, Theme::palette().onSurfaceVariant, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    // The tooltip doubles as the accessible name, since an icon-only button has no text for screen
    // readers.
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace kalinor
