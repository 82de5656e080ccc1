/*
 * Keeps two drop-downs in step with a FinanceListFilter and reports the user's changes to it.
 * setStudents and showFilter set the drop-downs while m_showing is true, so the shared
 * currentIndexChanged handler stays quiet when the state comes from outside. User changes go out
 * through chosenFilter, which reads the student id from the item's data and the state from the
 * states table by index. The reset button sends a default filter without touching the drop-downs.
 */
#include "finance_filters_card.h"

#include "ui/kit/buttons.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/select_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

struct StateChoice
{
    // No state means every payment state.
    std::optional<PaymentState> state;
    const char *label;
};

// The order here is the item order of the status drop-down; showFilter and chosenFilter convert
// between index and state through it.
const StateChoice states[] = {
    {std::nullopt, "Все статусы"},       {PaymentState::paid, "Оплачено"},
    {PaymentState::pending, "Ожидает"},  {PaymentState::failed, "Ошибка"},
    {PaymentState::refunded, "Возврат"},
};

// A field in a box as wide as its fixed width: the row places its items by their size hints.
QWidget *fixedBox(QWidget *field)
{
    // The box has no parent until the row adds it.
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    return box;
}

} // namespace

FinanceFiltersCard::FinanceFiltersCard(QWidget *parent)
    : InfoCard(16, parent)
    , m_student(new SelectField(QStringLiteral("Ученик")))
    , m_state(new SelectField(QStringLiteral("Статус оплаты")))
    , m_reset(textButton(QStringLiteral("Сброс"), QStringLiteral("filter_alt_off")))
    , m_found(new QLabel)
{
    setObjectName(QStringLiteral("finance-filters"));
    m_student->setObjectName(QStringLiteral("finance-student-filter"));
    m_student->setFixedWidth(260);
    m_state->setObjectName(QStringLiteral("finance-state-filter"));
    m_state->setFixedWidth(220);
    for (const StateChoice &choice : states)
        m_state->addItem(QString::fromUtf8(choice.label));
    m_reset->setObjectName(QStringLiteral("finance-reset-filters"));
    m_found->setObjectName(QStringLiteral("finance-found"));
    m_found->setProperty("role", QStringLiteral("strong"));

    auto *row = new FlowRow(12, 12, this);
    row->addWidget(fixedBox(m_student));
    row->addWidget(fixedBox(m_state));
    // The button and the count sit on the fields' line, not on their labels.
    auto *tail = new QWidget;
    auto *tailRow = new QHBoxLayout(tail);
    // The 18-pixel top margin lowers the button and the count to the fields' line.
    tailRow->setContentsMargins(0, 18, 0, 0);
    tailRow->setSpacing(12);
    tailRow->addWidget(m_reset);
    tailRow->addWidget(m_found);
    row->addWidget(tail);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(row);

    const auto changed = [this] {
        if (!m_showing)
            Q_EMIT filterChanged(chosenFilter());
    };
    connect(m_student, &SelectField::currentIndexChanged, this, changed);
    connect(m_state, &SelectField::currentIndexChanged, this, changed);
    connect(m_reset, &QPushButton::clicked, this,
            [this] { Q_EMIT filterChanged(FinanceListFilter {}); });
}

void FinanceFiltersCard::setStudents(const QList<Student> &students)
{
    QList<std::pair<QString, QString>> offered;
    offered.reserve(students.size());
    for (const Student &student : students)
        offered.append({student.id, student.fullName()});
    // The count check makes the first call fill the drop-down even when there are no students, so
    // "Все ученики" is always present.
    if (offered == m_students && m_student->count() > 0)
        return;
    const QVariant chosen = m_student->currentData();
    m_students = offered;
    m_showing = true;
    m_student->clear();
    m_student->addItem(QStringLiteral("Все ученики"));
    for (const auto &[id, name] : m_students)
        m_student->addItem(name, id);
    // "Все ученики" carries no data, so it maps back to index 0. A chosen student who is no longer
    // offered gives -1 from findData, which std::max turns into 0.
    const int index = chosen.isValid() ? m_student->findData(chosen) : 0;
    m_student->setCurrentIndex(std::max(index, 0));
    m_showing = false;
}

void FinanceFiltersCard::showFilter(const FinanceListFilter &filter, qsizetype found)
{
    m_showing = true;
    m_student->setCurrentIndex(
        filter.studentId ? std::max(m_student->findData(*filter.studentId), 0) : 0);
    int stateIndex = 0;
    // The last matching entry wins; with no match the status stays at "Все статусы".
    for (int i = 0; i < int(std::size(states)); ++i) {
        if (states[i].state == filter.state)
            stateIndex = i;
    }
    m_state->setCurrentIndex(stateIndex);
    m_showing = false;
    const QString text = QStringLiteral("Найдено: %1").arg(found);
    if (m_found->text() != text)
        m_found->setText(text);
}

FinanceListFilter FinanceFiltersCard::chosenFilter() const
{
    FinanceListFilter filter;
    const QVariant student = m_student->currentData();
    if (student.isValid())
        filter.studentId = student.toString();
    // An empty drop-down reports -1, which is clamped to 0: no state.
    filter.state = states[std::max(m_state->currentIndex(), 0)].state;
    return filter;
}

} // namespace kalinor
