#include "lesson_series_body.h"

#include "lesson_series_preview.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>

namespace kalinor {

namespace {

constexpr int stackedPreviewHeight = 420;
// What the body asks for side by side: the dialog then grows to its greatest height.
constexpr int sideBySideHeight = 700;

} // namespace

LessonSeriesBody::LessonSeriesBody(QWidget *form, LessonSeriesPreview *preview, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
    , m_preview(preview)
    , m_scroll(new QScrollArea(this))
    , m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    m_scroll->setObjectName(QStringLiteral("series-form-scroll"));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(20);
    m_layout->addWidget(m_scroll);
    m_layout->addWidget(m_form);
    m_layout->addWidget(m_preview);
    m_scroll->hide();
    arrange(false);
}

void LessonSeriesBody::arrange(bool sideBySide)
{
    if (sideBySide != m_sideBySide) {
        m_sideBySide = sideBySide;
        // Moving the form between the layouts must not lose the user's place in it.
        const QPointer<QWidget> focused = QApplication::focusWidget();
        const bool inForm = focused && m_form->isAncestorOf(focused);
        if (sideBySide) {
            m_layout->removeWidget(m_form);
            m_scroll->setWidget(m_form);
            m_layout->setDirection(QBoxLayout::LeftToRight);
            m_layout->setStretchFactor(m_scroll, 1);
            m_layout->setStretchFactor(m_preview, 1);
            m_scroll->show();
        } else {
            m_scroll->takeWidget();
            m_form->setParent(this);
            m_layout->insertWidget(1, m_form);
            m_form->show();
            m_scroll->hide();
            m_layout->setDirection(QBoxLayout::TopToBottom);
            m_layout->setStretchFactor(m_preview, 0);
        }
        if (inForm && focused)
            focused->setFocus(Qt::OtherFocusReason);
    }
    if (m_sideBySide || m_preview->isEmpty()) {
        m_preview->setMinimumHeight(0);
        m_preview->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_preview->setFixedHeight(stackedPreviewHeight);
    }
    updateGeometry();
}

QSize LessonSeriesBody::sizeHint() const
{
    return m_sideBySide ? QSize(QWidget::sizeHint().width(), sideBySideHeight)
                        : QWidget::sizeHint();
}

QSize LessonSeriesBody::minimumSizeHint() const
{
    // Side by side the parts scroll on their own: the dialog's body need not.
    return m_sideBySide ? QSize(0, 160) : QWidget::minimumSizeHint();
}

bool LessonSeriesBody::hasHeightForWidth() const
{
    return !m_sideBySide && QWidget::hasHeightForWidth();
}

void LessonSeriesBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Switched after this round of layout, which the change asks to run again.
    if ((width() >= sideBySideWidth) != m_sideBySide)
        QTimer::singleShot(0, this, [this] { arrange(width() >= sideBySideWidth); });
}

} // namespace kalinor
