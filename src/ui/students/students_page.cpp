/*
 * Builds the students page and keeps it in step with the WorkspaceController's snapshot. All state
 * lives in Parts: the search text, filter and selection that the user sets, plus what the last
 * refresh computed (the snapshot, the listed students and whether the wide layout applies).
 * refresh() takes that state to the widgets: it filters the snapshot, updates the chip counts,
 * chooses which of the empty, not-found, wide and narrow views is visible, and fills them. Search
 * and filter changes, the controller's workspaceChanged signal and a body resize across the 900
 * threshold all reach the widgets through refresh. Selection changes go through select() and
 * showSelection(), which update only the wide layout's rows and card.
 */
#include "students_page.h"

#include "store/workspace_controller.h"
#include "student_card.h"
#include "student_card_list.h"
#include "student_dialogs.h"
#include "student_profile_dialog.h"
#include "student_roster_list.h"
#include "student_roster_row.h"
#include "students_search_card.h"
#include "ui/finance/payment_dialog.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_errors.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/row_button.h"
#include "ui/kit/theme.h"
#include "ui/kit/view_parts.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int sectionSpacing = InfoCard::spacingFor(16);
// Body widths from 900 upward use the wide layout; both refresh and eventFilter test with >=.
constexpr int wideFrom = 900;
constexpr int listWidth = 340;
// The wide view has a fixed height, so the page does not grow with a long roster, and the selected
// card scrolls inside its own area.
constexpr int wideHeight = 650;
constexpr int paneGap = 16;
// From a row's column up to the page's scroll area.
constexpr int layoutLevels = 6;

// Centres and wraps a label and returns it, so the call can be nested inside addWidget.
QLabel *centred(QLabel *label)
{
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// "Список учеников пуст" with the button that adds the first student.
InfoCard *emptyState(QPushButton *addFirst)
{
    auto *card = new InfoCard(24);
    card->setObjectName(QStringLiteral("students-empty"));
    auto *icon = new QLabel(card);
    icon->setPixmap(materialPixmap(QStringLiteral("school"), Theme::palette().primary, 40));
    icon->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(icon);
    column->addWidget(centred(roleLabel(QStringLiteral("Список учеников пуст"), "section", card)));
    column->addWidget(centred(roleLabel(QStringLiteral("Добавьте первого ученика. Паспорт, ИНН, "
                                                       "СНИЛС и налоговый статус не нужны."),
                                        "muted", card)));
    column->addSpacing(8);
    // The button is created by the constructor and passed in, so the constructor can connect it
    // and place it in the tab chain.
    column->addWidget(addFirst, 0, Qt::AlignHCenter);
    return card;
}

InfoCard *notFoundState()
{
    auto *card = new InfoCard(24);
    card->setObjectName(QStringLiteral("students-not-found"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(centred(roleLabel(QStringLiteral("Ученики не найдены"), "strong", card)));
    return card;
}

// Sets the object name and returns the button, so creating and naming fit in one expression.
QPushButton *named(QPushButton *button, const char *name)
{
    button->setObjectName(QLatin1StringView(name));
    return button;
}

} // namespace

struct StudentsPage::Parts
{
    WorkspaceController &controller;
    std::shared_ptr<const Clock> clock;
    // Passed unchanged to the profile dialog.
    std::function<void()> openServices;

    // The page's state.
    QString query;
    StudentFilter filter = StudentFilter::current;
    // Used only by the wide layout; refresh replaces it with the first listed student when it is
    // unset or not among the listed.
    std::optional<QString> selected;

    // What is shown, from the last refresh.
    std::shared_ptr<const TutorWorkspace> workspace;
    // The students that match both the query and the filter, in the snapshot's order.
    QList<Student> listed;
    // Whether the body was at least 900 wide at the last refresh; eventFilter compares the body's
    // current width against it to detect a crossing.
    bool wide = false;

    QPushButton *reset = nullptr;
    QPushButton *add = nullptr;
    StudentsSearchCard *search = nullptr;
    QWidget *body = nullptr;
    QPushButton *addFirst = nullptr;
    QWidget *empty = nullptr;
    QWidget *notFound = nullptr;
    QWidget *wideView = nullptr;
    StudentRosterList *rows = nullptr;
    StudentCard *selectedCard = nullptr;
    StudentCardList *cards = nullptr;
};

StudentsPage::StudentsPage(WorkspaceController &controller, std::shared_ptr<const Clock> clock,
                           std::function<void()> openServices, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>(controller, std::move(clock), std::move(openServices)))
{
    setObjectName(QStringLiteral("students-page"));
    Parts &p = *m_parts;
    p.reset =
        named(outlinedButton(QStringLiteral("Сброс"), QStringLiteral("search")), "students-reset");
    p.add = named(filledButton(QStringLiteral("Добавить"), QStringLiteral("person_add")),
                  "students-add");
    p.search = new StudentsSearchCard;
    p.addFirst =
        named(filledButton(QStringLiteral("Добавить ученика"), QStringLiteral("person_add")),
              "students-add-first");
    p.empty = emptyState(p.addFirst);
    p.notFound = notFoundState();

    // Wide: the list of rows at the left, the selected student's card at the right.
    p.rows = new StudentRosterList;
    p.rows->setObjectName(QStringLiteral("students-list"));
    p.rows->setFixedWidth(listWidth);
    // One card, reused for whichever student is selected.
    p.selectedCard = new StudentCard;
    p.selectedCard->setObjectName(QStringLiteral("students-selected-card"));
    auto *cardContent = new QWidget;
    auto *cardColumn = new QVBoxLayout(cardContent);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(p.selectedCard);
    cardColumn->addStretch(1);
    auto *cardArea = new QScrollArea;
    cardArea->setWidget(cardContent);
    cardArea->setWidgetResizable(true);
    cardArea->setFrameShape(QFrame::NoFrame);
    cardArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area itself takes no focus, so tabbing goes straight to the card's buttons.
    cardArea->setFocusPolicy(Qt::NoFocus);
    p.wideView = new QWidget;
    p.wideView->setObjectName(QStringLiteral("students-wide"));
    p.wideView->setFixedHeight(wideHeight);
    auto *panes = new QHBoxLayout(p.wideView);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(paneGap);
    panes->addWidget(p.rows);
    panes->addWidget(cardArea, 1);

    // Narrow: the cards one under another.
    p.cards = new StudentCardList;
    p.cards->setObjectName(QStringLiteral("students-cards"));

    p.body = new QWidget;
    auto *column = new QVBoxLayout(p.body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionSpacing);
    // All five sections always stay in the layout; refresh only decides which of them are visible.
    for (QWidget *part : {static_cast<QWidget *>(p.search), p.empty, p.notFound, p.wideView,
                          static_cast<QWidget *>(p.cards)})
        column->addWidget(part);
    column->addStretch(1);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new PageFrame(QStringLiteral("Ученики"),
                                  QStringLiteral("Минимальные карточки, предметы, баланс и "
                                                 "рабочие заметки."),
                                  {p.reset, p.add}, p.body, this));

    // The keyboard goes down the page: the header's actions, the search bar, then the body.
    QList<QWidget *> stops {p.add};
    stops += p.search->tabStops();
    stops += {p.addFirst, p.selectedCard->openButton(), p.selectedCard->payButton()};
    chainTabStops(p.reset, stops);
    // The roster rows and the narrow cards change with each refresh, so they are not part of the
    // fixed chain and instead follow the last filter chip.
    p.rows->setTabPredecessor(p.search->lastChip());
    p.cards->setTabPredecessor(p.search->lastChip());

    // Reset restores the default query and filter but leaves the selection to refresh's rules.
    connect(p.reset, &QPushButton::clicked, this, [this] {
        m_parts->query.clear();
        m_parts->filter = StudentFilter::current;
        showFound();
    });
    connect(p.add, &QPushButton::clicked, this, &StudentsPage::addStudent);
    connect(p.addFirst, &QPushButton::clicked, this, &StudentsPage::addStudent);
    // The search card emits queryEdited for user edits and Esc, so setQuery inside refresh does
    // not loop back here.
    connect(p.search, &StudentsSearchCard::queryEdited, this, [this](const QString &query) {
        m_parts->query = query;
        showFound();
    });
    connect(p.search, &StudentsSearchCard::filterChosen, this, [this](StudentFilter filter) {
        m_parts->filter = filter;
        showFound();
    });
    // The page watches key presses in the search field so that Up, Down and Enter can steer the
    // wide list from it.
    p.search->edit()->installEventFilter(this);
    connect(p.rows, &StudentRosterList::rowClicked, this, &StudentsPage::select);
    // Activation selects the row first, so the card beside the list matches the profile being
    // opened.
    connect(p.rows, &StudentRosterList::rowActivated, this, [this](const QString &id) {
        select(id);
        openProfile(id);
    });
    connect(p.rows, &StudentRosterList::stepRequested, this, &StudentsPage::moveSelection);
    connect(p.selectedCard, &StudentCard::openClicked, this, &StudentsPage::openProfile);
    connect(p.selectedCard, &StudentCard::payClicked, this, &StudentsPage::addPayment);
    connect(p.cards, &StudentCardList::openClicked, this, &StudentsPage::openProfile);
    connect(p.cards, &StudentCardList::payClicked, this, &StudentsPage::addPayment);
    // Watched for resizes that cross the 900 threshold.
    p.body->installEventFilter(this);
    // Every new snapshot re-runs refresh with the current query, filter and selection kept.
    connect(&controller, &WorkspaceController::workspaceChanged, this, &StudentsPage::refresh);

    refresh();
}

// Defaulted here, where Parts is a complete type, because unique_ptr's deleter needs the full
// type.
StudentsPage::~StudentsPage() = default;

QString StudentsPage::query() const
{
    return m_parts->query;
}

StudentFilter StudentsPage::filter() const
{
    return m_parts->filter;
}

std::optional<QString> StudentsPage::selectedStudentId() const
{
    return m_parts->selected;
}

void StudentsPage::refresh()
{
    Parts &p = *m_parts;
    p.workspace = p.controller.workspace();
    // The layout is decided at each refresh rather than on every resize; eventFilter queues a
    // refresh only when the body crosses 900.
    p.wide = p.body->width() >= wideFrom;

    // The students the text finds, what each chip would keep of them, and those of the filter.
    const QList<StudentFilter> filters = studentFilters();
    // One count per chip, in studentFilters() order, so that showFilter can pair the counts with
    // the chips by index.
    QList<qsizetype> counts(filters.size(), 0);
    p.listed.clear();
    for (const Student &student : p.workspace->students()) {
        // The query narrows every chip's count, and the filter narrows only the list: if 10
        // students match the text and 3 of them are in debt, the debt chip shows 3 whichever
        // filter is chosen.
        if (!studentMatchesQuery(student, p.query))
            continue;
        for (qsizetype i = 0; i < filters.size(); ++i) {
            if (studentPassesFilter(student, filters[i]))
                ++counts[i];
        }
        if (studentPassesFilter(student, p.filter))
            p.listed.append(student);
    }
    p.search->setQuery(p.query);
    p.search->showFilter(p.filter, counts);

    // "none" separates an empty roster (the empty state with its add button) from a search that
    // found nobody (the not-found card).
    const bool none = p.workspace->students().isEmpty();
    const bool found = !p.listed.isEmpty();
    p.empty->setVisible(none);
    p.notFound->setVisible(!none && !found);
    p.wideView->setVisible(found && p.wide);
    p.cards->setVisible(found && !p.wide);
    // In the wide layout someone must be selected whenever anyone is listed, so a selection that
    // the filter removed moves to the first listed student; in the narrow layout the old selection
    // is left as it is.
    if (found && p.wide) {
        const bool selectedListed = p.selected
            && std::any_of(p.listed.cbegin(), p.listed.cend(),
                           [&p](const Student &s) { return s.id == *p.selected; });
        if (!selectedListed)
            p.selected = p.listed.constFirst().id;
    }
    showSelection();
    // The hidden layout lets its rows go.
    p.cards->showStudents(found && !p.wide ? p.listed : QList<Student>(), p.workspace);
    settleLayout();
}

void StudentsPage::showFound()
{
    refresh();
    // Another list: the selected student stays in view in it (a new snapshot keeps the user's
    // place instead).
    const Parts &p = *m_parts;
    if (p.wide && p.selected)
        p.rows->scrollTo(*p.selected);
}

void StudentsPage::showSelection()
{
    Parts &p = *m_parts;
    // Outside the wide layout the rows get an empty list, and the card keeps whatever it last
    // showed.
    const bool shown = p.wide && !p.listed.isEmpty();
    p.rows->showStudents(shown ? p.listed : QList<Student>(), p.selected);
    // The selected id is looked up in the snapshot; if it is not found there, the card is not
    // updated.
    const Student *student = shown && p.selected ? p.workspace->findStudent(*p.selected) : nullptr;
    if (student)
        p.selectedCard->showStudent(*student, studentServiceNames(*p.workspace, *student));
}

void StudentsPage::select(const QString &studentId)
{
    Parts &p = *m_parts;
    // Choosing the student who is already selected does nothing, so a click on the selected row
    // does not re-fill the rows.
    if (p.selected == studentId)
        return;
    p.selected = studentId;
    showSelection();
}

void StudentsPage::moveSelection(int step)
{
    Parts &p = *m_parts;
    // Only the wide layout has a selection to move.
    if (!p.wide || p.listed.isEmpty())
        return;
    // index stays −1 when the selection is not listed; then a step of 1 lands on the first row (−1
    // + 1 = 0), and a step of −1 is clamped to 0 as well.
    qsizetype index = -1;
    for (qsizetype i = 0; i < p.listed.size(); ++i) {
        if (p.listed[i].id == p.selected)
            index = i;
    }
    // Clamped at both ends: Down on the last of 5 rows (index 4) stays at 4 instead of wrapping
    // round.
    const qsizetype next = std::clamp<qsizetype>(index + step, 0, p.listed.size() - 1);
    const QString id = p.listed[next].id;
    // Checked before select() changes the rows: focus follows onto the new row only if it was on a
    // row, and it stays in the search field when Up or Down came from there.
    const bool onRow = qobject_cast<StudentRosterRow *>(QApplication::focusWidget()) != nullptr;
    select(id);
    p.rows->scrollTo(id);
    if (onRow) {
        if (StudentRosterRow *row = p.rows->rowOf(id))
            row->setFocus(Qt::TabFocusReason);
    }
}

bool StudentsPage::eventFilter(QObject *watched, QEvent *event)
{
    Parts &p = *m_parts;
    // Only a change of side queues a refresh; resizes within one layout leave the page alone.
    if (watched == p.body && event->type() == QEvent::Resize
        && (p.body->width() >= wideFrom) != p.wide) {
        // Shown on the next turn of the loop: the body is in the middle of its own resize.
        QMetaObject::invokeMethod(this, &StudentsPage::refresh, Qt::QueuedConnection);
    }
    // Applies only in the wide layout; in the narrow one these keys reach the line edit as usual.
    if (watched == p.search->edit() && event->type() == QEvent::KeyPress && p.wide) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
            moveSelection(-1);
            return true;
        case Qt::Key_Down:
            moveSelection(1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter is consumed even when nobody is selected, so it never reaches the line edit.
            if (p.selected && !p.listed.isEmpty())
                openProfile(*p.selected);
            return true;
        default:
            break;
        }
    }
    // Every other event, including the body's resize, goes on to normal handling.
    return QWidget::eventFilter(watched, event);
}

// Parts that came, went or changed their height move what is below them. The page is laid out
// now, level by level up to its scroll area, so that the next frame shows it in its final place.
void StudentsPage::settleLayout()
{
    // Each pass delivers the LayoutRequest events posted so far, and a layout that changes size
    // can post a request to its parent's layout, so six passes carry the change from a row's
    // column up to the scroll area.
    for (int level = 0; level < layoutLevels; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void StudentsPage::openProfile(const QString &studentId)
{
    Parts &p = *m_parts;
    // Uses the controller's current snapshot rather than p.workspace, so the student is looked up
    // in the latest data; an unknown id opens nothing.
    const std::shared_ptr<const TutorWorkspace> workspace = p.controller.workspace();
    const Student *student = workspace->findStudent(studentId);
    if (!student)
        return;
    // The dialogs belong to the window: they outlive the page if the page goes meanwhile.
    showingErrors(
        window(),
        showStudentProfileDialog(window(),
                                 {*student, workspace, &p.controller, p.clock, p.openServices,
                                  documentInputs(p.controller, p.clock)}));
}

void StudentsPage::addPayment(const QString &studentId)
{
    Parts &p = *m_parts;
    AddPaymentInputs inputs;
    inputs.workspace = p.controller.workspace();
    inputs.addPayment = storingPayments(p.controller);
    inputs.clock = p.clock;
    // The dialog starts with the student whose pay button was pressed.
    inputs.initialStudentId = studentId;
    showingErrors(window(), showAddPaymentDialog(window(), std::move(inputs)));
}

void StudentsPage::addStudent()
{
    showingErrors(window(), showAddStudentDialog(window(), m_parts->controller));
}

} // namespace kalinor
