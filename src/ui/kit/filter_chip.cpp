/*
 * Builds checkable push buttons styled as chips, which show a check icon only while checked. The
 * sheet's colours are read from the palette when chipStyleSheet runs, and each chip gets its sheet
 * once, at creation.
 */
#include "filter_chip.h"

#include "icons.h"
#include "theme.h"

#include <QPushButton>

namespace kalinor {

QString chipStyleSheet()
{
    const ThemePalette &theme = Theme::palette();
    // Focus swaps the 1 px border for 2 px and takes 1 px off the padding and 2 px off the height,
    // so the outer height stays 32 px (30 + 2·1, 28 + 2·2); checked chips pad less on the left,
    // where the check icon sits.
    return QStringLiteral(
               "QPushButton { border: 1px solid %1; border-radius: 8px; padding: 0 15px; "
               "min-height: 30px; max-height: 30px; background: transparent; color: %2; "
               "font-weight: 500; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:checked { background: %4; border-color: %4; padding: 0 15px 0 9px; }"
               "QPushButton:focus { border: 2px solid %5; padding: 0 14px; min-height: 28px; "
               "max-height: 28px; }"
               "QPushButton:checked:focus { padding: 0 14px 0 8px; }")
        .arg(theme.outline.name(), theme.onSurface.name(),
             withAlpha(theme.onSurface, 0.06).name(QColor::HexArgb),
             withAlpha(theme.primary, 0.18).name(QColor::HexArgb), theme.primary.name());
}

QPushButton *filterChip(const QString &text, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setIconSize(QSize(18, 18));
    chip->setStyleSheet(chipStyleSheet());
    QObject::connect(chip, &QPushButton::toggled, chip, [chip](bool on) {
        chip->setIcon(on ? materialIcon(QStringLiteral("check"), Theme::palette().primary, 18)
                         : QIcon());
    });
    return chip;
}

} // namespace kalinor
