/*
 * Implements a one-of-many choice field that keeps its own items, chosen index and error line, and
 * paints the outlined box by hand over a layout spacer placed between a caption label and an error
 * label. Every change of choice passes through setCurrentIndex, which clamps the index, skips
 * repeats, repaints, tells accessibility and emits currentIndexChanged; keyboard moves, type-ahead
 * and picks from the popup reach it through choose. showPopup builds a fresh SelectPopup from the
 * item texts on each opening and tracks it in m_popup, together with an m_popupOpen flag that the
 * popup's closed signal clears. The popup is anchored to boxRect in global coordinates.
 */
#include "select_field.h"

#include "accessibility.h"
#include "announcements.h"
#include "icons.h"
#include "select_popup.h"
#include "theme.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kalinor {

namespace {

// paintEvent and sizeHint both use these values, so changing one keeps drawing and size hints in
// step.
constexpr int textPadding = 12;
constexpr int arrowSize = 24;

// The height of the box: that of a one-line text field under the application's style sheet
// (a line of text, 8 of padding and a border of 1 above and below, 1 of inner margin).
int boxHeight()
{
    // It is measured with the same font that paintEvent draws with, so the box grows with the
    // font: a font 16 high gives a box 36 high.
    return QFontMetrics(Theme::font(10)).height() + 20;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Once m_box is added to the layout, the layout owns it and sets its geometry. boxRect reads that
// geometry, so it is only meaningful after the layout has run.
SelectField::SelectField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_caption(new QLabel(label, this))
    , m_box(new QSpacerItem(0, boxHeight(), QSizePolicy::Expanding, QSizePolicy::Fixed))
    , m_error(new QLabel(this))
{
    installKitAccessibility();

    setFocusPolicy(Qt::StrongFocus);
    // Hover changes must repaint, because paintEvent picks the border colour from underMouse.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The box is painted over a spacer, which a layout puts no spacing around: the gaps of 4
    // above and below it are explicit.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_caption->setProperty("role", QStringLiteral("field-label"));
    // With the field as its own buddy, the caption's mnemonic moves focus to the field.
    m_caption->setBuddy(this);
    column->addWidget(m_caption);
    column->addSpacing(4);
    column->addSpacerItem(m_box);
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(0, 4, 0, 0);
    // The label stays hidden until setError gives it text. error() reports an empty string while
    // it is hidden, whatever text the label still holds.
    m_error->hide();
    column->addWidget(m_error);
}

void SelectField::addItem(const QString &text, const QVariant &data)
{
    // With no placeholder, the first addition selects index 0 and emits currentIndexChanged(0).
    // Later additions leave the choice alone. updateGeometry follows because sizeHint depends on
    // the widest text.
    m_items.append({text, data});
    // Without a placeholder there is always a choice, the first item to begin with.
    if (m_current < 0 && m_placeholder.isEmpty())
        setCurrentIndex(0);
    updateGeometry();
}

void SelectField::addItems(const QStringList &texts)
{
    for (const QString &text : texts)
        addItem(text);
}

void SelectField::clear()
{
    // An open popup is closed before its rows' indices vanish. Its hide emits closed, which clears
    // m_popupOpen. setCurrentIndex(-1) then emits only if something had been chosen.
    if (popup())
        m_popup->close();
    m_items.clear();
    setCurrentIndex(-1);
    updateGeometry();
}

QString SelectField::itemText(int index) const
{
    // Any out-of-range index, including -1 for no choice, gives an empty string, so currentText is
    // empty while nothing is chosen.
    return index >= 0 && index < count() ? m_items[index].text : QString();
}

QVariant SelectField::itemData(int index) const
{
    return index >= 0 && index < count() ? m_items[index].data : QVariant();
}

int SelectField::findData(const QVariant &data) const
{
    // This is a linear scan, so for duplicate data the first matching item wins; findText does the
    // same for texts.
    for (int i = 0; i < count(); ++i) {
        if (m_items[i].data == data)
            return i;
    }
    return -1;
}

int SelectField::findText(const QString &text) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_items[i].text == text)
            return i;
    }
    return -1;
}

void SelectField::setCurrentIndex(int index)
{
    // An out-of-range index, such as 5 with three items, is not rejected; it becomes -1, meaning
    // no choice.
    if (index < 0 || index >= count())
        index = -1;
    // Setting the current index again returns here, so no signal or accessibility event is sent
    // for a repeat.
    if (index == m_current)
        return;
    m_current = index;
    update();
    // The event carries the new item's text, which is empty when the choice is cleared.
    QAccessibleValueChangeEvent event(this, currentText());
    QAccessible::updateAccessibility(&event);
    Q_EMIT currentIndexChanged(m_current);
}

void SelectField::setPlaceholderText(const QString &text)
{
    m_placeholder = text;
    update();
}

void SelectField::setError(const QString &error)
{
    // Comparing with error() means that setting the same message twice, or clearing a field that
    // has no error, does nothing and announces nothing.
    if (error == this->error())
        return;
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    announce(this, error);
    update();
}

QString SelectField::error() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

SelectPopup *SelectField::popup() const
{
    // m_popupOpen goes false as soon as the popup hides, before the self-deleting popup is
    // destroyed. The QPointer also becomes null once it is deleted.
    return m_popupOpen ? m_popup.data() : nullptr;
}

void SelectField::showPopup()
{
    // An open popup is never duplicated, and an empty list opens nothing.
    if (popup() || count() == 0)
        return;
    QStringList texts;
    for (const Item &item : std::as_const(m_items))
        texts.append(item.text);
    // The current index is passed so that the popup marks the chosen row and starts its cursor
    // there.
    m_popup = new SelectPopup(texts, m_current, m_label, this);
    if (!objectName().isEmpty())
        m_popup->setObjectName(objectName() + QStringLiteral("-popup"));
    // Picks go through choose, which ignores indices outside the item list.
    connect(m_popup, &SelectPopup::chosen, this, &SelectField::choose);
    connect(m_popup, &SelectPopup::closed, this, [this] {
        m_popupOpen = false;
        update();
        // Both expanded and collapsed are flagged as changed, since closing flips both states at
        // once.
        QAccessibleStateChangeEvent event(this, [] {
            QAccessible::State changed;
            changed.expanded = true;
            changed.collapsed = true;
            return changed;
        }());
        QAccessible::updateAccessibility(&event);
    });
    const QRect box = boxRect();
    // The flag is set before open, so any repaint while the popup appears already draws the
    // focused border and the upward arrow.
    m_popupOpen = true;
    m_popup->open(QRect(mapToGlobal(box.topLeft()), box.size()));
    update();
}

QSize SelectField::sizeHint() const
{
    const QFontMetrics metrics(Theme::font(10));
    // The width fits the widest of the placeholder and the items, plus padding on both sides, the
    // arrow and a gap of 8. For a widest text of 100, that is 100+24+24+8=156, but never less than
    // the layout's own width.
    int widest = metrics.horizontalAdvance(m_placeholder);
    for (const Item &item : m_items)
        widest = std::max(widest, metrics.horizontalAdvance(item.text));
    const QSize base = QWidget::sizeHint();
    return {std::max(base.width(), widest + 2 * textPadding + arrowSize + 8), base.height()};
}

QSize SelectField::minimumSizeHint() const
{
    // 2*12+24+40 gives a minimum width of 88.
    return {2 * textPadding + arrowSize + 40, QWidget::minimumSizeHint().height()};
}

void SelectField::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.38);

    const bool invalid = !error().isEmpty();
    const bool focused = hasFocus() || popup();
    // The colour follows a fixed precedence: error over focus over hover. Both error and focus
    // thicken the border to 2, and an open popup counts as focus.
    const int borderWidth = invalid || focused ? 2 : 1;
    const QColor border = invalid ? theme.error
        : focused                 ? theme.primary
        : underMouse()            ? theme.onSurface
                                  : theme.outline;
    // Insetting by half the pen width keeps the stroke inside boxRect: a width of 2 gives an inset
    // of 1.
    const qreal inset = borderWidth / 2.0;
    const QRectF box = QRectF(boxRect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(box, 10, 10);

    const QRect area = boxRect();
    // The arrow sits 8 in from the box's right edge and is centred vertically. The +1 is there
    // because QRect::right() is left+width-1.
    const QRect arrow(area.right() - 8 - arrowSize + 1,
                      area.top() + (area.height() - arrowSize) / 2, arrowSize, arrowSize);
    painter.drawPixmap(arrow,
                       materialPixmap(popup() ? QStringLiteral("arrow_drop_up")
                                              : QStringLiteral("arrow_drop_down"),
                                      theme.onSurfaceVariant, arrowSize));

    // The text runs from the left padding to 4 short of the arrow. For a box at x=0 that is 200
    // wide, the arrow's left edge is 199-8-24+1=168, so the text starts at 12 and is
    // 168-4-0-12=152 wide.
    const QRect text(area.left() + textPadding, area.top(),
                     arrow.left() - 4 - area.left() - textPadding, area.height());
    const bool chosen = m_current >= 0;
    const QFont font = Theme::font(10);
    painter.setFont(font);
    painter.setPen(chosen ? theme.onSurface : withAlpha(theme.onSurface, 0.6));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(chosen ? currentText() : m_placeholder,
                                                   Qt::ElideRight, text.width()));
}

void SelectField::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    // Alt+Up and Alt+Down must be tested here, before the plain Up and Down branches, or they
    // would move the choice instead of opening the list.
    if (key == Qt::Key_Space || isEnter(key) || key == Qt::Key_F4
        || (alt && (key == Qt::Key_Down || key == Qt::Key_Up))) {
        showPopup();
    } else if (key == Qt::Key_Up) {
        // Up stops at the first item and does nothing while nothing is chosen. Down from -1 goes
        // to item 0.
        if (m_current > 0)
            choose(m_current - 1);
    } else if (key == Qt::Key_Down) {
        if (m_current + 1 < count())
            choose(m_current + 1);
    } else if (key == Qt::Key_Home) {
        // On an empty list, Home's choose(0) and End's choose(-1) are both dropped by choose's
        // range check.
        choose(0);
    } else if (key == Qt::Key_End) {
        choose(count() - 1);
    } else if (!event->text().isEmpty() && event->text().front().isPrint()
               && !event->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier)) {
        typeAhead(event->text());
    } else {
        QWidget::keyPressEvent(event);
    }
}

void SelectField::mousePressEvent(QMouseEvent *event)
{
    // Buttons other than the left one do not open the list.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The field takes focus before the popup opens, so it is focused again once the popup closes.
    setFocus(Qt::MouseFocusReason);
    showPopup();
}

QRect SelectField::boxRect() const
{
    // Before the first layout pass this is the spacer's default, empty rectangle.
    return m_box->geometry();
}

void SelectField::choose(int index)
{
    // Unlike setCurrentIndex, an out-of-range index here is ignored rather than clearing the
    // choice.
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

void SelectField::typeAhead(const QString &text)
{
    // The typed prefix starts over after a pause longer than the application's keyboard input
    // interval.
    if (!m_lastTyped.isValid() || m_lastTyped.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_lastTyped.start();
    m_typed += text;
    // A first letter looks past the chosen item, so that pressing it again goes to the next one.
    const int start = m_typed.size() == 1 ? m_current + 1 : std::max(m_current, 0);
    // If no item matches, the choice stays. On an empty list the loop never runs, so the modulo
    // never divides by zero.
    for (int step = 0; step < count(); ++step) {
        const int index = (start + step) % count();
        if (m_items[index].text.startsWith(m_typed, Qt::CaseInsensitive)) {
            choose(index);
            return;
        }
    }
}

} // namespace kalinor
