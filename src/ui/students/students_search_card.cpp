/*
 * Builds the search bar at the top of the students page: a text field and one choice chip per
 * student filter, in studentFilters() order. User edits are passed on as queryEdited and chip
 * clicks as filterChosen. The page holds the state and pushes it back through setQuery and
 * showFilter after each refresh; both change only widgets whose text differs. Esc in a non-empty
 * field clears it and emits an empty query.
 */
#include "students_search_card.h"

#include "ui/kit/choice_chips.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int fieldWidth = 320;

// Gives each chip's object-name suffix, for example "students-filter-debt"; the all case breaks
// out of the switch and reaches the shared return.
QString filterKey(StudentFilter filter)
{
    switch (filter) {
    case StudentFilter::current:
        return QStringLiteral("current");
    case StudentFilter::active:
        return QStringLiteral("active");
    case StudentFilter::debt:
        return QStringLiteral("debt");
    case StudentFilter::paused:
        return QStringLiteral("paused");
    case StudentFilter::archived:
        return QStringLiteral("archived");
    case StudentFilter::all:
        break;
    }
    return QStringLiteral("all");
}

// The chip labels without counts; showFilter appends the counts after each refresh.
QStringList filterLabels()
{
    QStringList labels;
    for (const StudentFilter filter : studentFilters())
        labels.append(studentFilterLabel(filter));
    return labels;
}

} // namespace

StudentsSearchCard::StudentsSearchCard(QWidget *parent)
    : InfoCard(16, parent)
    , m_search(new TextField(QStringLiteral("Поиск"), QStringLiteral("Имя, предмет или контакт")))
    , m_chips(new ChoiceChips(filterLabels()))
{
    setObjectName(QStringLiteral("students-search-card"));
    QLineEdit *edit = m_search->edit();
    edit->setObjectName(QStringLiteral("students-search"));
    QAction *icon = edit->addAction(
        materialIcon(QStringLiteral("search"), Theme::palette().onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    icon->setText(QStringLiteral("Поиск"));
    // The card filters its own field's keys for Esc; the page installs a second filter on the same
    // field for Up, Down and Enter.
    edit->installEventFilter(this);
    // 320 wide, narrower only when the page is.
    m_search->setMaximumWidth(fieldWidth);
    const QList<StudentFilter> filters = studentFilters();
    // Chip i stands for filters[i], and both the chipClicked handler and showFilter rely on that
    // pairing.
    for (int i = 0; i < filters.size(); ++i)
        m_chips->chip(i)->setObjectName(QStringLiteral("students-filter-") + filterKey(filters[i]));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_search);
    column->addWidget(m_chips);

    connect(edit, &QLineEdit::textEdited, this, &StudentsSearchCard::queryEdited);
    connect(m_chips, &ChoiceChips::chipClicked, this,
            [this, filters](int index) { Q_EMIT filterChosen(filters.value(index)); });
}

QLineEdit *StudentsSearchCard::edit() const
{
    return m_search->edit();
}

void StudentsSearchCard::setQuery(const QString &query)
{
    // Compared first, so a refresh does not reset the text, and with it the cursor, while the user
    // is typing.
    if (m_search->text() != query)
        m_search->setText(query);
}

void StudentsSearchCard::showFilter(StudentFilter filter, const QList<qsizetype> &counts)
{
    const QList<StudentFilter> filters = studentFilters();
    for (int i = 0; i < filters.size(); ++i) {
        const QString text =
            studentFilterLabel(filters[i]) + QLatin1Char(' ') + QString::number(counts.value(i));
        QPushButton *chip = m_chips->chip(i);
        // Only chips whose text changed are updated, and updateGeometry tells the layout that
        // their width may have changed.
        if (chip->text() != text) {
            chip->setText(text);
            chip->updateGeometry();
        }
    }
    m_chips->setCurrentIndex(int(filters.indexOf(filter)));
}

QWidget *StudentsSearchCard::lastChip() const
{
    // Where the roster rows and the narrow cards join the tab chain; this assumes there is at
    // least one chip.
    return m_chips->chip(m_chips->count() - 1);
}

QList<QWidget *> StudentsSearchCard::tabStops() const
{
    QList<QWidget *> stops {m_search->edit()};
    for (int i = 0; i < m_chips->count(); ++i)
        stops.append(m_chips->chip(i));
    return stops;
}

bool StudentsSearchCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search->edit() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && !m_search->text().isEmpty()) {
        m_search->edit()->clear();
        // clear() does not emit textEdited, so the empty query is emitted here explicitly.
        Q_EMIT queryEdited(QString());
        return true;
    }
    return InfoCard::eventFilter(watched, event);
}

} // namespace kalinor
