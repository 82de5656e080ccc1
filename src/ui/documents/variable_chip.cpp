#include "variable_chip.h"

#include "ui/kit/theme.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int padding = 12;
constexpr int chipHeight = 32;
constexpr qreal radius = 8;
constexpr qreal points = 9;

const QString separator = QStringLiteral(" · ");

QFont nameFont()
{
    return Theme::font(points, QFont::Medium);
}

QFont valueFont()
{
    return Theme::font(points);
}

} // namespace

VariableChip::VariableChip(const QString &variable, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_variable(variable)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(label);
    setText(variable + separator);
}

void VariableChip::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    setText(m_variable + separator + value);
    updateGeometry();
    update();
}

QSize VariableChip::sizeHint() const
{
    const int textWidth = QFontMetrics(nameFont()).horizontalAdvance(m_variable)
        + QFontMetrics(valueFont()).horizontalAdvance(separator + m_value);
    return {std::min(maximumWidth, 2 * padding + textWidth), chipHeight};
}

QSize VariableChip::minimumSizeHint() const
{
    return sizeHint();
}

void VariableChip::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void VariableChip::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(isDown() ? withAlpha(theme.primary, 0.16)
                              : (underMouse() ? withAlpha(theme.primary, 0.08) : Qt::transparent));
    painter.setPen(hasFocus() ? QPen(theme.primary, 2) : QPen(theme.outline, 1));
    painter.drawRoundedRect(hasFocus() ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box, radius, radius);

    // The name in the accent colour, the value after it in the quieter one; whatever does not
    // fit is cut at the end.
    const int room = width() - 2 * padding;
    const QFontMetrics nameMetrics(nameFont());
    const int nameWidth = std::min(room, nameMetrics.horizontalAdvance(m_variable));
    QRect area(padding, 0, nameWidth, height());
    painter.setFont(nameFont());
    painter.setPen(theme.primary);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_variable, Qt::ElideRight, area.width()));
    area = QRect(padding + nameWidth, 0, room - nameWidth, height());
    if (area.width() <= 0)
        return;
    painter.setFont(valueFont());
    painter.setPen(theme.onSurfaceVariant);
    painter.drawText(
        area, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(valueFont()).elidedText(separator + m_value, Qt::ElideRight, area.width()));
}

} // namespace kalinor
