/*
 * Holds the look in force and puts it onto the application. Two fixed palettes are built here.
 * Theme::apply stores the mode and picks dark or light, asking the desktop's style when the mode
 * is system. It then sets the Fusion style, a QPalette, the default font and a style sheet, with
 * the palette and sheet made from the chosen palette. palette() and mode() return the file-level
 * g_palette and g_mode, so custom painters see new colours only after apply has run, and before
 * any call they get the light palette and system mode.
 */
#include "theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace kalinor {

namespace {

// Starts light so that widgets painted before the first apply still find colours; apply replaces
// it.
ThemePalette g_palette = lightPalette();
ThemeMode g_mode = ThemeMode::system;

// The alpha goes out as the 0–255 integer QColor::alpha gives, so colours from withAlpha keep
// their opacity in the sheet.
QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// The style sheet of the whole application, generated from the palette. Widgets choose a
// variant through the dynamic property "variant" (filled, outlined, text, tonal, danger) or
// "role" (title, subtitle, caption, muted, error, value, section).
QString styleSheet(const ThemePalette &p)
{
    // A raw string literal, so the sheet's quotes and braces need no escaping; the %name% markers
    // are filled in below.
    QString css = QStringLiteral(R"(
QWidget { color: %onSurface%; font-family: "Roboto"; font-size: 10pt; }
QMainWindow, QDialog, QWidget#page-background { background: %background%; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
QToolTip { color: %onPrimary%; background: %tooltip%; border: none; padding: 4px 8px; border-radius: 6px; }
QLabel[role="title"] { font-size: 20pt; font-weight: 700; }
QLabel[role="dialog-title"] { font-size: 16pt; font-weight: 700; }
QLabel[role="subtitle"] { color: %subtle%; }
QLabel[role="section"] { font-size: 13pt; font-weight: 700; }
QLabel[role="caption"] { color: %subtle%; font-size: 9pt; }
QLabel[role="muted"] { color: %muted%; }
QLabel[chip] { font-size: 9pt; font-weight: 500; }
QLabel[chip="primary"] { color: %primary%; }
QLabel[chip="success"] { color: %success%; }
QLabel[chip="warning"] { color: %warning%; }
QLabel[chip="muted"] { color: %muted%; }
QLabel[role="value"] { font-size: 18pt; font-weight: 700; }
QLabel[role="strong"] { font-weight: 700; }
QLabel[role="error"] { color: %error%; font-size: 9pt; }
QLabel[role="field-label"] { color: %subtle%; font-size: 9pt; }
QPushButton { border-radius: 20px; padding: 0 20px; font-weight: 500; min-height: 36px; max-height: 36px; border: 2px solid transparent; }
QPushButton[variant="filled"] { background: %primary%; color: %onPrimary%; }
QPushButton[variant="filled"]:hover { background: %primaryHover%; }
QPushButton[variant="filled"]:focus { border-color: %focusOnFill%; }
QPushButton[variant="filled"]:disabled { background: %disabledFill%; color: %disabledText%; }
QPushButton[variant="outlined"] { background: transparent; color: %primary%; border: 1px solid %outline%; padding: 0 21px; min-height: 38px; max-height: 38px; }
QPushButton[variant="outlined"]:hover { background: %primaryTint%; }
QPushButton[variant="outlined"]:focus { border: 2px solid %primary%; padding: 0 20px; min-height: 36px; max-height: 36px; }
QPushButton[variant="outlined"]:disabled { color: %disabledText%; border-color: %disabledFill%; }
QPushButton[variant="text"] { background: transparent; color: %primary%; padding: 0 12px; }
QPushButton[variant="text"]:hover { background: %primaryTint%; }
QPushButton[variant="text"]:focus { border-color: %primary%; }
QPushButton[variant="text"]:disabled { color: %disabledText%; }
QToolButton { border: 2px solid transparent; border-radius: 20px; padding: 7px; background: transparent; }
QToolButton:hover { background: %hover%; }
QToolButton:focus { border-color: %primary%; }
QLineEdit, QPlainTextEdit, QTextEdit {
    background: %surface%; border: 1px solid %outline%; border-radius: 10px; padding: 8px 10px;
    selection-background-color: %primary%; selection-color: %onPrimary%; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid %primary%; padding: 7px 9px; }
QLineEdit[invalid="true"] { border: 2px solid %error%; padding: 7px 9px; }
QLineEdit:disabled { color: %disabledText%; }
QProgressBar { background: %track%; border: none; border-radius: 5px; max-height: 10px; min-height: 10px; }
QProgressBar::chunk { background: %primary%; border-radius: 5px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: %outline%; border-radius: 3px; }
QScrollBar::handle:hover { background: %subtle%; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QFrame[role="divider"] { background: %divider%; max-width: 1px; min-width: 1px; border: none; }
QFrame[role="hdivider"] { background: %divider%; max-height: 1px; min-height: 1px; border: none; }
QWidget#top-bar { background: %surface%; }
)");
    const QColor subtle = withAlpha(p.onSurface, 0.62);
    // The tooltip fill is the only colour here not taken from the palette: one of two fixed
    // colours, chosen by p.dark.
    const std::pair<const char *, QColor> colors[] = {
        {"%onSurface%", p.onSurface},
        {"%background%", p.background},
        {"%onPrimary%", p.onPrimary},
        {"%tooltip%", p.dark ? QColor(0x33, 0x41, 0x55) : QColor(0x1E, 0x29, 0x3B)},
        {"%subtle%", subtle},
        {"%muted%", p.muted},
        {"%success%", p.success},
        {"%warning%", p.warning},
        {"%error%", p.error},
        {"%primary%", p.primary},
        {"%primaryHover%", p.primary.darker(110)},
        {"%primaryTint%", withAlpha(p.primary, 0.10)},
        {"%disabledFill%", withAlpha(p.onSurface, 0.12)},
        {"%disabledText%", withAlpha(p.onSurface, 0.38)},
        {"%outline%", p.outline},
        {"%hover%", withAlpha(p.onSurface, 0.08)},
        {"%focusOnFill%", p.onSurface},
        {"%surface%", p.surface},
        {"%track%", withAlpha(p.primary, 0.14)},
        {"%divider%", withAlpha(p.onSurface, 0.10)},
    };
    // QString::replace changes every occurrence. Each key ends in "%", so "%primary%" never
    // matches the start of "%primaryHover%" or "%primaryTint%", and the order of the list does not
    // matter.
    for (const auto &[placeholder, color] : colors)
        css.replace(QLatin1StringView(placeholder), rgba(color));
    return css;
}

// Starts from a default QPalette and sets only the roles below, so any role not named keeps Qt's
// default. The tooltip roles swap surface and text.
QPalette qtPalette(const ThemePalette &p)
{
    QPalette palette;
    palette.setColor(QPalette::Window, p.background);
    palette.setColor(QPalette::WindowText, p.onSurface);
    palette.setColor(QPalette::Base, p.surface);
    palette.setColor(QPalette::AlternateBase, p.background);
    palette.setColor(QPalette::Text, p.onSurface);
    palette.setColor(QPalette::Button, p.surface);
    palette.setColor(QPalette::ButtonText, p.onSurface);
    palette.setColor(QPalette::Highlight, p.primary);
    palette.setColor(QPalette::HighlightedText, p.onPrimary);
    palette.setColor(QPalette::ToolTipBase, p.onSurface);
    palette.setColor(QPalette::ToolTipText, p.surface);
    palette.setColor(QPalette::PlaceholderText, withAlpha(p.onSurface, 0.45));
    palette.setColor(QPalette::Link, p.primary);
    return palette;
}

// Whether the desktop prefers a dark look, judged by its default palette.
bool desktopPrefersDark()
{
    // QColor::lightness runs from 0 to 255, so a window colour below the midpoint counts as dark.
    // It reads whichever style is current at the call, and apply calls it before setting Fusion.
    return QApplication::style()->standardPalette().color(QPalette::Window).lightness() < 128;
}

} // namespace

QString themeModeName(ThemeMode mode)
{
    // The system case breaks out to the shared return, so every path returns a string and any
    // value outside the three names also gives "system".
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode themeModeFromSetting(const std::optional<QString> &stored)
{
    // An empty optional compares unequal to any string, so an absent setting falls through to
    // system, as does any other text. The comparison is case-sensitive, so "Dark" gives system.
    if (stored == QStringLiteral("light"))
        return ThemeMode::light;
    if (stored == QStringLiteral("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

ThemePalette lightPalette()
{
    // Sets every field of ThemePalette; cardBorder is black at 4% opacity.
    ThemePalette p;
    p.dark = false;
    p.primary = QColor(0x4F, 0x46, 0xE5);
    p.onPrimary = Qt::white;
    p.secondary = QColor(0x05, 0x96, 0x69);
    p.error = QColor(0xEF, 0x44, 0x44);
    p.errorContainer = QColor(0xFE, 0xE2, 0xE2);
    p.surface = Qt::white;
    p.onSurface = QColor(0x1E, 0x29, 0x3B);
    p.onSurfaceVariant = QColor(0x47, 0x55, 0x69);
    p.background = QColor(0xF8, 0xFA, 0xFC);
    p.card = Qt::white;
    p.cardBorder = withAlpha(Qt::black, 0.04);
    p.outline = QColor(0xCB, 0xD5, 0xE1);
    p.railBackground = Qt::white;
    p.railIconUnselected = QColor(0x94, 0xA3, 0xB8);
    p.railIconSelected = QColor(0x4F, 0x46, 0xE5);
    p.railIndicator = QColor(0xEE, 0xF2, 0xFF);
    p.warning = QColor(0xEA, 0x58, 0x0C);
    p.success = QColor(0x05, 0x96, 0x69);
    p.muted = QColor(0x64, 0x74, 0x8B);
    return p;
}

ThemePalette darkPalette()
{
    // Fills the same fields as lightPalette; cardBorder here is white at 8% opacity.
    ThemePalette p;
    p.dark = true;
    p.primary = QColor(0x81, 0x8C, 0xF8);
    p.onPrimary = Qt::white;
    p.secondary = QColor(0x10, 0xB9, 0x81);
    p.error = QColor(0xEF, 0x44, 0x44);
    p.errorContainer = QColor(0x45, 0x1A, 0x1A);
    p.surface = QColor(0x1E, 0x29, 0x3B);
    p.onSurface = QColor(0xF1, 0xF5, 0xF9);
    p.onSurfaceVariant = QColor(0x94, 0xA3, 0xB8);
    p.background = QColor(0x0F, 0x17, 0x2A);
    p.card = QColor(0x1E, 0x29, 0x3B);
    p.cardBorder = withAlpha(Qt::white, 0.08);
    p.outline = QColor(0x47, 0x55, 0x69);
    p.railBackground = QColor(0x0F, 0x17, 0x2A);
    p.railIconUnselected = QColor(0x94, 0xA3, 0xB8);
    p.railIconSelected = QColor(0x81, 0x8C, 0xF8);
    p.railIndicator = QColor(0x31, 0x2E, 0x81);
    p.warning = QColor(0xFB, 0x92, 0x3C);
    p.success = QColor(0x34, 0xD3, 0x99);
    p.muted = QColor(0x94, 0xA3, 0xB8);
    return p;
}

const ThemePalette &Theme::palette()
{
    return g_palette;
}

ThemeMode Theme::mode()
{
    return g_mode;
}

void Theme::apply(QApplication &application, ThemeMode mode)
{
    // The mode is stored as given, so mode() reports system while palette() holds the palette
    // system resolved to.
    g_mode = mode;
    const bool dark =
        mode == ThemeMode::dark || (mode == ThemeMode::system && desktopPrefersDark());
    g_palette = dark ? darkPalette() : lightPalette();
    // The style goes first because QApplication::setStyle resets the palette to the style's
    // defaults. The font matches the sheet's 10pt base rule. The sheet comes last, built from the
    // palette just chosen.
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(qtPalette(g_palette));
    application.setFont(font(10));
    application.setStyleSheet(styleSheet(g_palette));
}

QFont Theme::font(qreal pointSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("Roboto"));
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

bool Theme::loadFonts()
{
    bool loaded = true;
    // The call sits before `&& loaded` so every file is still tried after one fails.
    // addApplicationFont returns -1 on failure, so the result is true only when all four load.
    for (const char *file :
         {":/assets/fonts/Roboto-Regular.ttf", ":/assets/fonts/Roboto-Medium.ttf",
          ":/assets/fonts/Roboto-Bold.ttf", ":/assets/fonts/MaterialIcons-Regular.ttf"})
        loaded = QFontDatabase::addApplicationFont(QLatin1StringView(file)) >= 0 && loaded;
    return loaded;
}

QColor withAlpha(const QColor &color, qreal opacity)
{
    // Multiplies the colour's own opacity rather than replacing it: a colour already at 0.5 with
    // 0.5 gives 0.25, and an opaque colour with 0.12 gives 0.12.
    QColor result = color;
    result.setAlphaF(float(color.alphaF() * opacity));
    return result;
}

QLabel *roleLabel(const QString &text, const char *role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // A null role leaves the property unset, so no [role=...] rule matches and the label keeps the
    // general QWidget text rule.
    if (role)
        label->setProperty("role", QLatin1StringView(role));
    return label;
}

} // namespace kalinor
