#include "student_profile_sections.h"

#include "student_profile_card_parts.h"
#include "ui/kit/info_card.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int cardGap = 12;
constexpr int columnGap = 16;

using Section = ProfileSections::Section;

// A column of sections, made in it, ending in a stretch so that short content stays at the top.
void fillColumn(QWidget *content, const QList<Section> &sections,
                const ProfileSections::MakeSection &make)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(InfoCard::spacingFor(cardGap));
    for (const Section section : sections)
        column->addWidget(make(section, content));
}

// A scrolling column that takes the room its layout gives it: asking the whole content for its
// size, as a scroll area does, would cost a measure of every row for nothing.
class ColumnArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override { return {0, ProfileSections::smallestFramedHeight}; }
};

// A column of sections that scrolls by itself.
QScrollArea *scrollingColumn(const QString &name, const QList<Section> &sections,
                             const ProfileSections::MakeSection &make, QWidget *parent)
{
    auto *area = new ColumnArea(parent);
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The controls inside take the keyboard; the column itself is scrolled to them.
    area->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget;
    area->setWidget(content);
    fillColumn(content, sections, make);
    auto *column = static_cast<QVBoxLayout *>(content->layout());
    column->setContentsMargins(0, 0, 6, 0);
    column->addStretch(1);
    return area;
}

} // namespace

QWidget *profileSection(QWidget *parent, const QString &objectName, const QString &title,
                        qsizetype count, const std::function<QWidget *(qsizetype, QWidget *)> &row,
                        const QString &emptyText)
{
    auto *card = new InfoCard(16, parent);
    card->setObjectName(objectName);
    QBoxLayout *column = cardLayout(card, QBoxLayout::TopToBottom, 6);
    column->addWidget(roleLabel(title, "section", card));
    if (count == 0) {
        QLabel *empty = roleLabel(emptyText, "muted", card);
        empty->setObjectName(objectName + QStringLiteral("-empty"));
        empty->setWordWrap(true);
        column->addWidget(empty);
        return card;
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0) {
            auto *divider = new QFrame(card);
            divider->setProperty("role", QStringLiteral("hdivider"));
            column->addWidget(divider);
        }
        column->addWidget(row(i, card));
    }
    return card;
}

ProfileSections::ProfileSections(Mode mode, const MakeSection &make, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("profile-sections"));
    const QList<Section> inOrder {Section::packages, Section::homework, Section::lessons,
                                  Section::payments};
    if (mode == Mode::flowing) {
        fillColumn(this, inOrder, make);
        return;
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(columnGap);
    QList<QScrollArea *> columns;
    if (mode == Mode::list) {
        columns = {scrollingColumn(QStringLiteral("profile-sections-list"), inOrder, make, this)};
    } else {
        columns = {scrollingColumn(QStringLiteral("profile-sections-left"), {Section::lessons},
                                   make, this),
                   scrollingColumn(QStringLiteral("profile-sections-right"),
                                   {Section::packages, Section::homework, Section::payments}, make,
                                   this)};
    }
    for (QScrollArea *column : std::as_const(columns))
        row->addWidget(column, 1);
    // A control that Tab reaches inside a column is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [columns](QWidget *, QWidget *now) {
        for (QScrollArea *column : columns) {
            if (now && column->widget()->isAncestorOf(now))
                column->ensureWidgetVisible(now);
        }
    });
}

QSize ProfileSections::sizeHint() const
{
    return m_mode == Mode::flowing ? QWidget::sizeHint() : QSize(0, smallestFramedHeight);
}

QSize ProfileSections::minimumSizeHint() const
{
    return m_mode == Mode::flowing ? QWidget::minimumSizeHint() : QSize(0, smallestFramedHeight);
}

} // namespace kalinor
