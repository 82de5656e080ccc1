/*
 * Builds the schedule filter bar and keeps one ScheduleFilter in sync with its controls. Each
 * control handler copies the current filter, changes one field and passes it to change, which
 * stores it, refreshes the controls through showControls and emits filterChanged only when the
 * filter differs. showFilter takes a filter from outside and updates the controls without
 * emitting. makeSearch rebuilds the student search field whenever the extra search terms change,
 * carrying over its text and focus, and resizeEvent lays the fields out in one row from 900 px
 * wide.
 */
#include "schedule_filters_card.h"

#include "ui/kit/buttons.h"
#include "ui/kit/chip.h"
#include "ui/kit/filter_chip.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/select_field.h"
#include "ui/kit/theme.h"
#include "ui/students/student_search_field.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int oneRowFrom = 900;
constexpr int statusWidth = 220;
constexpr int rowHeight = 40; // a button with its focus border

// Combo index 0 is "Все статусы" and index i from 1 maps to statuses[i - 1], so both the status
// handler and showControls depend on this order.
const LessonStatus statuses[] = {LessonStatus::planned, LessonStatus::completed,
                                 LessonStatus::canceled, LessonStatus::moved};

// `control` in the middle of a box as high as the row's buttons, so that the row lines up.
QWidget *centredInRow(QWidget *control, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setFixedHeight(rowHeight);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return box;
}

} // namespace

struct ScheduleFiltersCard::Parts
{
    ScheduleFilter filter;
    QList<Student> students;
    QHash<QString, QStringList> extraTerms;

    QBoxLayout *fields = nullptr;
    StudentSearchField *search = nullptr;
    SelectField *status = nullptr;
    QPushButton *conflicts = nullptr;
    Chip *found = nullptr;
    QPushButton *allStudents = nullptr;
    QPushButton *reset = nullptr;

    const Student *student(const QString &id) const
    {
        const auto it = std::find_if(students.cbegin(), students.cend(),
                                     [&id](const Student &student) { return student.id == id; });
        // The pointer points into students and stays valid only until setStudents reassigns that
        // list.
        return it == students.cend() ? nullptr : &*it;
    }
};

ScheduleFiltersCard::ScheduleFiltersCard(QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    Parts &p = *m_parts;
    auto *card = new InfoCard(16, this);

    p.status = new SelectField(QStringLiteral("Статус"), card);
    p.status->setObjectName(QStringLiteral("schedule-status"));
    p.status->addItem(QStringLiteral("Все статусы"));
    for (const LessonStatus status : statuses)
        p.status->addItem(label(status), QVariant::fromValue(int(status)));
    p.status->setMinimumWidth(statusWidth);
    p.status->setMaximumWidth(statusWidth);

    auto *controls = new FlowRow(8, 8, card);
    p.conflicts = filterChip(QStringLiteral("Накладки"), controls);
    // While off the chip shows what it filters by: a warning sign.
    const QIcon warning = materialIcon(QStringLiteral("warning"), Theme::palette().warning, 18);
    p.conflicts->setIcon(warning);
    // Switching the chip off puts the warning icon back; nothing is set here when it is switched
    // on.
    connect(p.conflicts, &QPushButton::toggled, p.conflicts,
            [chip = p.conflicts, warning](bool on) {
                if (!on)
                    chip->setIcon(warning);
            });
    p.conflicts->setObjectName(QStringLiteral("schedule-conflicts-only"));
    p.found = new Chip({}, Chip::Tone::neutral, controls);
    p.found->setObjectName(QStringLiteral("schedule-found"));
    p.allStudents = textButton(QStringLiteral("Все ученики"), QStringLiteral("group"), controls);
    p.allStudents->setObjectName(QStringLiteral("schedule-all-students"));
    p.allStudents->hide();
    p.reset = outlinedButton(QStringLiteral("Сброс"), QStringLiteral("filter_alt_off"), controls);
    p.reset->setObjectName(QStringLiteral("schedule-reset"));
    p.reset->setEnabled(false);
    controls->addWidget(centredInRow(p.conflicts, controls));
    controls->addWidget(centredInRow(p.found, controls));
    controls->addWidget(p.allStudents);
    controls->addWidget(p.reset);

    p.fields = new QBoxLayout(QBoxLayout::TopToBottom);
    p.fields->setContentsMargins(0, 0, 0, 0);
    p.fields->setSpacing(12);
    p.fields->addWidget(p.status, 0, Qt::AlignLeft | Qt::AlignBottom);
    p.fields->addWidget(controls, 0, Qt::AlignBottom);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addLayout(p.fields);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    // Runs after p.fields exists, since the first call inserts the search field at the front of
    // that layout.
    makeSearch();

    connect(p.status, &SelectField::currentIndexChanged, this, [this](int index) {
        ScheduleFilter filter = m_parts->filter;
        // Index 0 means no status filter; for example index 2 gives statuses[1], completed.
        filter.status = index > 0 ? std::optional(statuses[index - 1]) : std::nullopt;
        change(filter);
    });
    connect(p.conflicts, &QPushButton::clicked, this, [this](bool checked) {
        ScheduleFilter filter = m_parts->filter;
        filter.conflictsOnly = checked;
        change(filter);
    });
    connect(p.allStudents, &QPushButton::clicked, this, [this] {
        // Clears the field's selection first, then removes studentId from the filter and returns
        // focus to the search text.
        m_parts->search->setSelectedStudent(std::nullopt);
        ScheduleFilter filter = m_parts->filter;
        filter.studentId.reset();
        change(filter);
        m_parts->search->edit()->setFocus(Qt::OtherFocusReason);
    });
    connect(p.reset, &QPushButton::clicked, this, [this] {
        change(ScheduleFilter {});
        m_parts->search->edit()->setFocus(Qt::OtherFocusReason);
    });
}

ScheduleFiltersCard::~ScheduleFiltersCard() = default;

void ScheduleFiltersCard::setStudents(const QList<Student> &students,
                                      const QHash<QString, QStringList> &extraTerms)
{
    Parts &p = *m_parts;
    p.students = students;
    if (extraTerms != p.extraTerms) {
        // The field takes its extra words when it is made.
        p.extraTerms = extraTerms;
        makeSearch();
    } else {
        p.search->setStudents(students);
    }
}

void ScheduleFiltersCard::showFilter(const ScheduleFilter &filter, qsizetype found)
{
    Parts &p = *m_parts;
    // A student chosen elsewhere shows by name; a student cleared keeps the typed text.
    if (filter.studentId && filter.studentId != p.filter.studentId)
        p.search->setSelectedStudent(filter.studentId);
    // Stored only after the comparison above, and read by showControls next; no filterChanged is
    // emitted here, since the filter came from outside.
    p.filter = filter;
    p.found->setText(QStringLiteral("Найдено: ") + QString::number(found));
    showControls();
}

void ScheduleFiltersCard::resizeEvent(QResizeEvent *event)
{
    // Example: a width of 900 lays status and controls beside the search field, while 899 stacks
    // them.
    const bool oneRow = event->size().width() >= oneRowFrom;
    m_parts->fields->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    QWidget::resizeEvent(event);
}

void ScheduleFiltersCard::makeSearch()
{
    Parts &p = *m_parts;
    StudentSearchField *old = p.search;
    p.search = new StudentSearchField(QStringLiteral("schedule-student-search"), p.students,
                                      p.extraTerms, this);
    if (old) {
        p.search->edit()->setText(old->text());
        const bool focused = old->edit()->hasFocus();
        // The new field takes the old one's place in the layout; focus is read and the text copied
        // before the old field is deleted, so a rebuild while typing keeps both.
        p.fields->replaceWidget(old, p.search);
        delete old;
        if (focused)
            p.search->edit()->setFocus(Qt::OtherFocusReason);
    } else {
        p.fields->insertWidget(0, p.search, 1, Qt::AlignBottom);
    }
    setTabOrder(p.search->edit(), p.status);
    connect(p.search, &StudentSearchField::studentSelected, this, [this](const Student &student) {
        ScheduleFilter filter = m_parts->filter;
        filter.studentId = student.id;
        change(filter);
    });
    connect(p.search, &StudentSearchField::textEdited, this, [this](const QString &text) {
        const Parts &p = *m_parts;
        ScheduleFilter filter = p.filter;
        const Student *chosen = filter.studentId ? p.student(*filter.studentId) : nullptr;
        // Example: with "Анна Петрова" chosen, the text "Анна Петрова " still matches after
        // trimming and keeps the student, while "Анна" or an empty field drops studentId.
        if (text.isEmpty() || !chosen || text.trimmed() != chosen->fullName())
            filter.studentId.reset();
        change(filter);
    });
}

void ScheduleFiltersCard::change(const ScheduleFilter &filter)
{
    Parts &p = *m_parts;
    // Compared before storing, so filterChanged fires only on a real difference; showControls
    // still runs each time, because the visibility of "Все ученики" also follows the search text,
    // which is not part of the filter.
    const bool changed = filter != p.filter;
    p.filter = filter;
    showControls(); // "Все ученики" follows the text too
    if (changed)
        Q_EMIT filterChanged(filter);
}

void ScheduleFiltersCard::showControls()
{
    const Parts &p = *m_parts;
    const auto *status = std::find(std::begin(statuses), std::end(statuses), p.filter.status);
    // Example: canceled is at position 2 in statuses, giving combo index 3; no status gives index
    // 0.
    p.status->setCurrentIndex(p.filter.status ? int(status - std::begin(statuses)) + 1 : 0);
    p.conflicts->setChecked(p.filter.conflictsOnly);
    p.allStudents->setVisible(p.filter.studentId || !p.search->text().isEmpty());
    p.reset->setEnabled(p.filter.isSet());
}

} // namespace kalinor
