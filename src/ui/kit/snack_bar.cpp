/*
 * Shows one transient message per window as a direct child of the window's top-level widget. show
 * closes any earlier visible bar, builds the new one, places and raises it, announces the text,
 * and arms a single-shot timer to close it. The bar deletes itself whenever it closes, whether
 * through the timer, the action button or a later show. It watches its window's resize events to
 * stay centred near the bottom.
 */
#include "snack_bar.h"

#include "announcements.h"
#include "theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace kalinor {

SnackBar::SnackBar(QWidget *window, const QString &text, const QString &actionText,
                   std::function<void()> action)
    : QWidget(window)
    , m_label(new QLabel(text, this))
{
    setObjectName(QStringLiteral("snack-bar"));
    setAccessibleName(text);
    setAttribute(Qt::WA_DeleteOnClose);
    // The text colour is picked from the same dark flag as the background in paintEvent, so the
    // two must change together.
    const bool dark = Theme::palette().dark;
    const QColor textColor = dark ? QColor(0x1E, 0x29, 0x3B) : QColor(0xF1, 0xF5, 0xF9);
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(textColor.name()));
    m_label->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, 12, 12);
    row->addWidget(m_label, 1);
    if (!actionText.isEmpty()) {
        auto *button = new QPushButton(actionText, this);
        button->setProperty("variant", QStringLiteral("text"));
        button->setStyleSheet(QStringLiteral("color: %1;")
                                  .arg(Theme::palette().primary.lighter(dark ? 80 : 150).name()));
        // An empty action function is skipped, and the bar closes after the action has run.
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (action)
                action();
            close();
        });
        row->addWidget(button);
    }
    window->installEventFilter(this);
}

SnackBar *SnackBar::show(QWidget *anchor, const QString &text, int durationMs,
                         const QString &actionText, std::function<void()> action)
{
    QWidget *window = anchor->window();
    // Only one bar is visible per window at a time; the earlier one deletes itself on close.
    if (SnackBar *earlier = current(anchor))
        earlier->close();
    auto *snack = new SnackBar(window, text, actionText, std::move(action));
    snack->place();
    // The qualification is needed because the static show hides QWidget::show.
    snack->QWidget::show();
    snack->raise();
    announce(snack, text);
    // With the bar as the context object, the timer is cancelled if the bar is destroyed first,
    // for example by a later show.
    QTimer::singleShot(durationMs, snack, &QWidget::close);
    return snack;
}

SnackBar *SnackBar::current(QWidget *anchor)
{
    const auto snacks =
        anchor->window()->findChildren<SnackBar *>(QString(), Qt::FindDirectChildrenOnly);
    for (SnackBar *snack : snacks) {
        if (snack->isVisible())
            return snack;
    }
    return nullptr;
}

QString SnackBar::text() const
{
    return m_label->text();
}

void SnackBar::place()
{
    QWidget *window = parentWidget();
    // The width is 560 at most, leaves 16 on each side of the window, and is never below 120. A
    // window 400 wide gives 368; a window 100 wide gives 120.
    const int width = std::min(560, window->width() - 32);
    setFixedWidth(std::max(width, 120));
    adjustSize();
    // The bar is centred horizontally and sits 24 above the window's bottom edge.
    move((window->width() - this->width()) / 2, window->height() - height() - 24);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only the parent window's resizes move the bar.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::palette().dark ? QColor(0xE2, 0xE8, 0xF0) : QColor(0x1E, 0x29, 0x3B));
    painter.drawRoundedRect(rect(), 10, 10);
}

} // namespace kalinor
