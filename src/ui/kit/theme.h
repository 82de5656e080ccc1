#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QApplication;
class QLabel;
class QWidget;

namespace kalinor {

// How the user chose the look: follow the desktop, or always light or dark.
enum class ThemeMode { system, light, dark };

// The stored form ("system", "light", "dark") of a mode, and the mode of a stored text (system
// for anything unknown or absent).
QString themeModeName(ThemeMode mode);
ThemeMode themeModeFromSetting(const std::optional<QString> &stored);

// The colours of one theme.
struct ThemePalette
{
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor error;
    QColor errorContainer;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor background;
    QColor card;
    QColor cardBorder;
    QColor outline;
    QColor railBackground;
    QColor railIconUnselected;
    QColor railIconSelected;
    QColor railIndicator;
    QColor warning;
    QColor success;
    QColor muted;
};

ThemePalette lightPalette();
ThemePalette darkPalette();

// The theme in force; custom-painted widgets read their colours here.
class Theme
{
public:
    static const ThemePalette &palette();
    // Applies the palette, the style sheet and the fonts to the application.
    static void apply(QApplication &application, ThemeMode mode);
    static ThemeMode mode();

    // The text font at a point size and weight.
    static QFont font(qreal pointSize, QFont::Weight weight = QFont::Normal);
    // Loads Roboto and the icon font from the resources; true when both are there.
    static bool loadFonts();
};

// Colour with an opacity (0...1) for painting and style sheets.
QColor withAlpha(const QColor &color, qreal opacity);

// A label in one of the style sheet's text roles ("strong", "caption", "muted", "section"...), or
// in the plain text look when `role` is null.
QLabel *roleLabel(const QString &text, const char *role, QWidget *parent = nullptr);

} // namespace kalinor
