/*
 * Implements the frameless modal dialog shell and the scrim that dims its host window.
 * fitToContent manages the height. It runs on show, on the dialog's own layout requests, and
 * queued after layout requests of the body. It sets the height the layout wants, clamped between a
 * floor and the window height less m_margin. GrowingScrollArea reports the body's full height at
 * the current width, so the wanted height covers the whole body until the limit caps it and the
 * area scrolls. The scrim is made on the first show and is deleted with the dialog.
 */
#include "dialog_frame.h"

#include "buttons.h"
#include "icons.h"
#include "theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

// This is the floor for the height: the limit is never below 240, so every fitted height is at
// least 240.
constexpr int smallestHeight = 240;

// A scroll area that asks for as much height as its content needs at its width, so that the
// dialog grows with the content and scrolls only once it reaches its limit.
class GrowingScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        if (!content || !content->layout())
            return QScrollArea::sizeHint();
        // The viewport's width is used, or the content's width before the viewport is laid out.
        // With height-for-width, wrapping labels report their height at that width.
        const int width = viewport()->width() > 0 ? viewport()->width() : content->width();
        const int height = content->layout()->hasHeightForWidth()
            ? content->layout()->totalHeightForWidth(width)
            : content->layout()->totalSizeHint().height();
        return {content->sizeHint().width(), height};
    }
    // Room for a couple of lines while the dialog is squeezed; a body that needs less keeps to
    // its own height, so no gap opens under it.
    QSize minimumSizeHint() const override { return {0, std::min(48, sizeHint().height())}; }
};

} // namespace

DialogFrame::DialogFrame(const QString &title, int maxWidth, QWidget *parent,
                         const QString &subtitle, const QString &icon)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    setWindowFlag(Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("dialog-frame"));
    setAccessibleName(title);
    // The width is the window's width less 32, clamped to 280…maxWidth. With maxWidth 480, a
    // 600-pixel window gives 480, a 400-pixel one gives 368 and a 250-pixel one gives 280. Without
    // a parent the width is maxWidth.
    const int available = parent ? parent->window()->width() - 32 : maxWidth;
    setFixedWidth(std::clamp(available, 280, maxWidth));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    if (!icon.isEmpty()) {
        auto *iconLabel = new QLabel(this);
        iconLabel->setPixmap(materialPixmap(icon, Theme::palette().primary, 28));
        titleRow->addWidget(iconLabel, 0, Qt::AlignTop);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setProperty("role", QStringLiteral("dialog-title"));
    titleLabel->setObjectName(QStringLiteral("dialog-title"));
    titleLabel->setWordWrap(true);
    titles->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *subtitleLabel = new QLabel(subtitle, this);
        subtitleLabel->setProperty("role", QStringLiteral("subtitle"));
        subtitleLabel->setWordWrap(true);
        titles->addWidget(subtitleLabel);
    }
    titleRow->addLayout(titles, 1);
    m_close = iconButton(QStringLiteral("close"), QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("dialog-close"));
    // The close button rejects, so a caller awaiting finished sees Rejected.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    m_scroll = new GrowingScrollArea(this);
    // A stop of the keyboard (it scrolls with the arrow keys): named after the dialog for screen
    // readers.
    m_scroll->setAccessibleName(title);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // m_content is created without a parent; setWidget moves it into the scroll area.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("dialog-body"));
    m_body = new QVBoxLayout(m_content);
    m_body->setContentsMargins(0, 0, 4, 0);
    m_body->setSpacing(12);
    m_scroll->setWidget(m_content);
    // The body sits inside the scroll area, so its layout requests are caught here to reach
    // fitToContent.
    m_content->installEventFilter(this);
    column->addWidget(m_scroll, 1);

    m_footer = new QHBoxLayout;
    m_footer->setSpacing(8);
    // The stretch comes first, so the buttons added later line up at the right.
    m_footer->addStretch(1);
    column->addLayout(m_footer);
}

DialogFrame::~DialogFrame()
{
    // The scrim is a child of the host window, not of the dialog, so it is deleted here. The
    // QPointer makes this a no-op if the window already destroyed it.
    delete m_scrim;
}

QWidget *DialogFrame::host() const
{
    return parentWidget() ? parentWidget()->window() : nullptr;
}

void DialogFrame::limitHeight(int margin)
{
    m_margin = margin;
    fitToContent();
}

// Sums the size hints of the visible footer widgets plus the spacing between them; the stretch
// item has no widget and is skipped. Two buttons of 120 and 200 with spacing 8 need 328. A
// 480-wide dialog with margins of 24 on each side has 432, so they stay in a row. The direction is
// set only when it changes.
void DialogFrame::arrangeFooter()
{
    int needed = 0;
    int buttons = 0;
    for (int i = 0; i < m_footer->count(); ++i) {
        const QWidget *button = m_footer->itemAt(i)->widget();
        if (!button || button->isHidden())
            continue;
        needed += button->sizeHint().width();
        ++buttons;
    }
    needed += m_footer->spacing() * std::max(0, buttons - 1);
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    const QBoxLayout::Direction direction =
        needed > room ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_footer->direction() != direction)
        m_footer->setDirection(direction);
}

void DialogFrame::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    arrangeFooter();
}

void DialogFrame::fitToContent()
{
    // Re-entry is refused while a fit runs, since resizing and activating the layout inside it can
    // lead back here.
    if (m_fitting)
        return;
    m_fitting = true;
    arrangeFooter();
    const QWidget *window = host();
    // The room is the host window's height, else the screen's available height, else 800.
    const int room =
        window ? window->height() : (screen() ? screen()->availableGeometry().height() : 800);
    // With a 700-pixel window and margin 48 the limit is 652. Content wanting 900 is held to 652
    // and the body scrolls; content wanting 150 is raised to 240.
    const int limit = std::max(smallestHeight, room - m_margin);
    setMaximumHeight(limit);
    // The body's wish changed with its content: the cached hints go.
    m_scroll->updateGeometry();
    // Invalidating before activating makes totalSizeHint read fresh hints instead of cached ones.
    layout()->invalidate();
    layout()->activate();
    // What the frame needs around the body, plus what the body needs at this width.
    const int wanted = layout()->totalSizeHint().height();
    const int height = std::clamp(wanted, std::min(smallestHeight, limit), limit);
    if (height != this->height())
        resize(width(), height);
    // While shown, the dialog is centred again over the window because its height may have
    // changed.
    if (window && isVisible()) {
        const QRect area = window->geometry();
        move(area.center().x() - width() / 2, area.center().y() - height / 2);
    }
    m_fitting = false;
}

bool DialogFrame::event(QEvent *event)
{
    // The base class handles the event first; a layout request on the dialog itself then refits
    // it.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitToContent();
    return handled;
}

bool DialogFrame::eventFilter(QObject *watched, QEvent *event)
{
    // A field or message that appears in the body makes the dialog grow (or shrink).
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &DialogFrame::fitToContent, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void DialogFrame::showEvent(QShowEvent *event)
{
    // The scrim is created once, on the first show that has a host window. On each show it is
    // shown and raised above the window's other children, before the dialog is fitted, centred and
    // given its focus.
    if (QWidget *window = host(); window && !m_scrim)
        m_scrim = new Scrim(window);
    if (m_scrim) {
        m_scrim->show();
        m_scrim->raise();
    }
    fitToContent();
    if (const QWidget *window = host()) {
        const QRect area = window->geometry();
        move(area.center().x() - width() / 2, area.center().y() - height() / 2);
    }
    QDialog::showEvent(event);
    focusFirstField();
}

void DialogFrame::hideEvent(QHideEvent *event)
{
    if (m_scrim)
        m_scrim->hide();
    QDialog::hideEvent(event);
}

// Nothing changes if the focus is already inside the dialog on something other than the close
// button. Otherwise it takes the first body child, in findChildren's object-tree order, that is
// visible, enabled, takes Tab focus and is not a scroll bar.
void DialogFrame::focusFirstField()
{
    // The first control of the body that takes the keyboard, unless the dialog chose one.
    QWidget *focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused) && focused != m_close)
        return;
    for (QWidget *child : m_content->findChildren<QWidget *>()) {
        if (child->isVisibleTo(this) && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)
            && !qobject_cast<QScrollBar *>(child)) {
            child->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void DialogFrame::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.fillRect(rect(), theme.surface);
    // The outline rectangle is shrunk by one pixel so its right and bottom edges land inside the
    // widget.
    painter.setPen(QPen(theme.outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The scrim covers the whole window and follows its resizes through the event filter.
// WA_NoSystemBackground lets the window show through the translucent fill.
Scrim::Scrim(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("scrim"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
}

bool Scrim::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void Scrim::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The black fill is 55% in the dark theme and 32% otherwise.
    painter.fillRect(rect(), withAlpha(Qt::black, Theme::palette().dark ? 0.55 : 0.32));
}

} // namespace kalinor
