#include "student_profile_sections.h"

#include "ui/kit/info_card.h"
#include "ui/kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int cardGap = 12;
constexpr int columnGap = 16;

// A scrolling column of `cards`, ending in a stretch so that short content stays at the top.
QScrollArea *scrollingColumn(const QString &name, const QList<QWidget *> &cards, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The controls inside take the keyboard; the column itself is scrolled to them.
    area->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(InfoCard::spacingFor(cardGap));
    for (QWidget *card : cards)
        column->addWidget(card);
    column->addStretch(1);
    area->setWidget(content);
    return area;
}

} // namespace

QWidget *profileSection(const QString &objectName, const QString &title,
                        const QList<QWidget *> &items, const QString &emptyText)
{
    auto *card = new InfoCard(16);
    card->setObjectName(objectName);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(roleLabel(title, "section", card));
    if (items.isEmpty()) {
        QLabel *empty = roleLabel(emptyText, "muted", card);
        empty->setObjectName(objectName + QStringLiteral("-empty"));
        empty->setWordWrap(true);
        column->addWidget(empty);
        return card;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) {
            auto *divider = new QFrame(card);
            divider->setProperty("role", QStringLiteral("hdivider"));
            column->addWidget(divider);
        }
        items[i]->setParent(card);
        column->addWidget(items[i]);
    }
    return card;
}

ProfileSections::ProfileSections(QWidget *packages, QWidget *homework, QWidget *lessons,
                                 QWidget *payments, Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("profile-sections"));
    if (mode == Mode::flowing) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(InfoCard::spacingFor(cardGap));
        for (QWidget *card : {packages, homework, lessons, payments})
            column->addWidget(card);
        return;
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(columnGap);
    if (mode == Mode::list) {
        m_columns = {scrollingColumn(QStringLiteral("profile-sections-list"),
                                     {packages, homework, lessons, payments}, this)};
    } else {
        m_columns = {scrollingColumn(QStringLiteral("profile-sections-left"), {lessons}, this),
                     scrollingColumn(QStringLiteral("profile-sections-right"),
                                     {packages, homework, payments}, this)};
    }
    for (QScrollArea *column : std::as_const(m_columns))
        row->addWidget(column, 1);
}

QSize ProfileSections::sizeHint() const
{
    return m_mode == Mode::flowing ? QWidget::sizeHint()
                                   : QSize(QWidget::sizeHint().width(), smallestFramedHeight);
}

QSize ProfileSections::minimumSizeHint() const
{
    return m_mode == Mode::flowing ? QWidget::minimumSizeHint() : QSize(0, smallestFramedHeight);
}

} // namespace kalinor
