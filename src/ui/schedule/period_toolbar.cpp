/*
 * A row of three buttons around a centred title; it only forwards clicks as previousRequested,
 * todayRequested and nextRequested, and the owner works out the period and sets the title back
 * through setTitle.
 */
#include "period_toolbar.h"

#include "ui/kit/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace kalinor {

PeriodToolbar::PeriodToolbar(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
{
    auto *previous =
        iconButton(QStringLiteral("chevron_left"), QStringLiteral("Предыдущий период"), this);
    previous->setObjectName(QStringLiteral("period-previous"));
    auto *today = textButton(QStringLiteral("Сегодня"), {}, this);
    today->setObjectName(QStringLiteral("period-today"));
    auto *next =
        iconButton(QStringLiteral("chevron_right"), QStringLiteral("Следующий период"), this);
    next->setObjectName(QStringLiteral("period-next"));

    m_title->setObjectName(QStringLiteral("period-title"));
    m_title->setProperty("role", QStringLiteral("strong"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setMinimumWidth(0);
    // With an ignored horizontal size policy and no minimum width, a long title is clipped instead
    // of widening the row, and the stretch factor of 1 below gives it all the spare space between
    // the buttons.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(previous);
    row->addWidget(m_title, 1);
    row->addWidget(today);
    row->addWidget(next);

    connect(previous, &QToolButton::clicked, this, &PeriodToolbar::previousRequested);
    connect(today, &QPushButton::clicked, this, &PeriodToolbar::todayRequested);
    connect(next, &QToolButton::clicked, this, &PeriodToolbar::nextRequested);
}

void PeriodToolbar::setTitle(const QString &title)
{
    m_title->setText(title);
}

} // namespace kalinor
