/*
 * Builds a section whose checkable header button shows or hides its content widget. The header's
 * checked state is the expanded state: toggling it, by click, keyboard or setExpanded, shows or
 * hides the content and emits expandedChanged, and it also tells accessibility clients that the
 * expanded and collapsed states changed. The header paints its own title, hover and focus
 * highlight and an arrow on the right.
 */
#include "collapsible_section.h"

#include "accessibility.h"
#include "icons.h"
#include "theme.h"

#include <QAccessible>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int headerHeight = 48;
constexpr int textInset = 16;
constexpr int arrowSize = 24;
constexpr int arrowInset = 12;
constexpr qreal cornerRadius = 12;

// The title font derives from the widget's own font, only its size and weight changed.
QFont titleFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

CollapsibleHeader::CollapsibleHeader(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    installKitAccessibility();

    setText(title);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this] {
        // The event lists which state bits changed, not their new values; clients read those from
        // the accessible interface.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    });
}

QSize CollapsibleHeader::sizeHint() const
{
    const int textWidth = QFontMetrics(titleFont(this)).horizontalAdvance(text());
    // The hint keeps 16 px between text and arrow while painting needs 8, so the text has slack
    // before it is elided.
    return {textInset + textWidth + 16 + arrowSize + arrowInset, headerHeight};
}

QSize CollapsibleHeader::minimumSizeHint() const
{
    return {textInset + arrowSize + arrowInset, headerHeight};
}

void CollapsibleHeader::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(theme.onSurface, isDown() ? 0.10 : 0.06));
        painter.drawRoundedRect(area, cornerRadius, cornerRadius);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.primary, 2));
        painter.drawRoundedRect(area, cornerRadius, cornerRadius);
    }

    const int arrowLeft = width() - arrowInset - arrowSize;
    painter.setFont(titleFont(this));
    painter.setPen(theme.onSurface);
    // The text stops 8 px before the arrow and never gets a negative width.
    const QRect textRect(textInset, 0, std::max(0, arrowLeft - 8 - textInset), height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    painter.drawPixmap(
        arrowLeft, (height() - arrowSize) / 2,
        materialPixmap(isChecked() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                       theme.onSurfaceVariant, arrowSize));
}

CollapsibleSection::CollapsibleSection(const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_header(new CollapsibleHeader(title, this))
    , m_content(content)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_header);
    // The section takes the content as its child; it starts hidden to match the unchecked header.
    m_content->setParent(this);
    m_content->setVisible(false);
    column->addWidget(m_content);
    connect(m_header, &QAbstractButton::toggled, this, [this](bool expanded) {
        m_content->setVisible(expanded);
        Q_EMIT expandedChanged(expanded);
    });
}

bool CollapsibleSection::isExpanded() const
{
    return m_header->isChecked();
}

void CollapsibleSection::setExpanded(bool expanded)
{
    // Goes through the header so the toggled handler shows the content and emits the signal.
    m_header->setChecked(expanded);
}

} // namespace kalinor
