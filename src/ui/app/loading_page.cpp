/*
 * Paints the loading page's spinner. A QVariantAnimation loops from 0 to 1 every turnMs, stores
 * the value in m_phase and asks for a repaint. paintEvent turns that phase into the start angle
 * and span of an arc drawn over a fixed ring in the middle of the widget. The animation runs only
 * while the page is shown: showEvent starts it and hideEvent stops it. An accessibility factory,
 * installed by the first page built, reports every LoadingPage as a progress bar whose state is
 * always busy.
 */
#include "loading_page.h"

#include "ui/kit/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace kalinor {

namespace {

constexpr int diameter = 44;
constexpr int strokeWidth = 4;
constexpr int turnMs = 1400;

// A busy progress indicator for screen readers.
class LoadingAccessible : public QAccessibleWidget
{
public:
    explicit LoadingAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::ProgressBar)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = true;
        return state;
    }
};

QAccessibleInterface *loadingAccessible(const QString &className, QObject *object)
{
    // Any other class or object gets nullptr from this factory, so Qt's usual accessible
    // interfaces still apply to it.
    if (className == QLatin1StringView("kalinor::LoadingPage") && object->isWidgetType())
        return new LoadingAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

LoadingPage::LoadingPage(QWidget *parent)
    : QWidget(parent)
    , m_turn(new QVariantAnimation(this))
{
    // A function-local static is initialised only once, so the factory is installed a single time
    // however many pages are built.
    static const bool installed = [] {
        QAccessible::installFactory(loadingAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("loading-page"));
    setAccessibleName(QStringLiteral("Открываем данные"));
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(1.0);
    m_turn->setDuration(turnMs);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

void LoadingPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void LoadingPage::hideEvent(QHideEvent *event)
{
    m_turn->stop();
    QWidget::hideEvent(event);
}

void LoadingPage::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.fillRect(rect(), theme.background);
    painter.setRenderHint(QPainter::Antialiasing);
    // The square is centred in the widget; at 160×160 its corner is at (58, 58). Insetting it by
    // half the stroke keeps the 4-wide pen inside the 44 square.
    const QRectF circle(QPointF(width() - diameter, height() - diameter) / 2.0,
                        QSizeF(diameter, diameter));
    const QRectF ring = circle.adjusted(strokeWidth / 2.0, strokeWidth / 2.0, -strokeWidth / 2.0,
                                        -strokeWidth / 2.0);
    painter.setPen(QPen(withAlpha(theme.primary, 0.14), strokeWidth));
    painter.drawEllipse(ring);
    // The arc turns once per cycle while it grows from a quarter to three quarters and back.
    const qreal growth = (1 - std::cos(2 * std::numbers::pi * m_phase)) / 2;
    const int span = int((90 + 180 * growth) * 16);
    const int start = int(-360 * 16 * m_phase) + 90 * 16;
    painter.setPen(QPen(theme.primary, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, start, -span);
}

} // namespace kalinor
