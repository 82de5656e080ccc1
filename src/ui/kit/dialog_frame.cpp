#include "dialog_frame.h"

#include "buttons.h"
#include "icons.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

DialogFrame::DialogFrame(const QString &title, int maxWidth, QWidget *parent,
                         const QString &subtitle, const QString &icon)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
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
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 4, 0);
    m_body->setSpacing(12);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    m_footer = new QHBoxLayout;
    m_footer->setSpacing(8);
    m_footer->addStretch(1);
    column->addLayout(m_footer);
}

void DialogFrame::limitHeight(int margin)
{
    const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    const int height = host ? host->height() : (screen() ? screen()->availableGeometry().height() : 800);
    setMaximumHeight(std::max(240, height - margin));
}

} // namespace kalinor
