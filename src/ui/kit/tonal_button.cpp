/*
 * Makes tonal buttons from the kit's plain ones. Each gets its own style sheet, which adds to the
 * application's rules for that class, and a primary-coloured icon.
 */
#include "tonal_button.h"

#include "buttons.h"
#include "icons.h"
#include "theme.h"

#include <QPushButton>
#include <QToolButton>

namespace kalinor {

namespace {

QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// The tonal fill on top of the application's rules for the class, which keep the shape, the
// padding and the focus border.
QString tonalStyle(const char *className)
{
    // %3 serves as both the text colour and the focus border. The hover fill is the same tint at
    // 0.22 instead of 0.14.
    const ThemePalette &theme = Theme::palette();
    return QStringLiteral("%1 { background: %2; color: %3; } %1:hover { background: %4; } "
                          "%1:focus { border-color: %3; }")
        .arg(QLatin1StringView(className), rgba(withAlpha(theme.primary, 0.14)),
             rgba(theme.primary), rgba(withAlpha(theme.primary, 0.22)));
}

} // namespace

QPushButton *tonalButton(const QString &text, const QString &icon, QWidget *parent)
{
    QPushButton *button = filledButton(text, {}, parent);
    button->setStyleSheet(tonalStyle("QPushButton"));
    if (!icon.isEmpty()) {
        // The icon is drawn in the primary colour to match the text.
        button->setIcon(materialIcon(icon, Theme::palette().primary, 18));
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

QToolButton *tonalIconButton(const QString &icon, const QString &tooltip, QWidget *parent)
{
    QToolButton *button = iconButton(icon, tooltip, parent);
    // Replaces the icon iconButton set with a primary-coloured one at 22 pixels.
    button->setIcon(materialIcon(icon, Theme::palette().primary, 22));
    button->setStyleSheet(tonalStyle("QToolButton"));
    return button;
}

} // namespace kalinor
