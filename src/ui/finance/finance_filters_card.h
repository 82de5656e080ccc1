#pragma once

#include "finance_selection.h"
#include "ui/kit/info_card.h"

#include <QList>

class QLabel;
class QPushButton;

namespace kalinor {

class SelectField;

// The filters of the payment list: "Ученик" ("Все ученики" and every student by full name,
// archived ones too), "Статус оплаты" ("Все статусы", "Оплачено", "Ожидает", "Ошибка",
// "Возврат"), "Сброс" (every student, "Оплачено") and "Найдено: N".
// Object names: "finance-filters", "finance-student-filter", "finance-state-filter",
// "finance-reset-filters", "finance-found".
class FinanceFiltersCard : public InfoCard
{
    Q_OBJECT

public:
    explicit FinanceFiltersCard(QWidget *parent = nullptr);

    // The students offered; the list is rebuilt only when they changed.
    void setStudents(const QList<Student> &students);
    void showFilter(const FinanceListFilter &filter, qsizetype found);
    QPushButton *resetButton() const { return m_reset; }

Q_SIGNALS:
    void filterChanged(const kalinor::FinanceListFilter &filter);

private:
    FinanceListFilter chosenFilter() const;

    SelectField *m_student;
    SelectField *m_state;
    QPushButton *m_reset;
    QLabel *m_found;
    QList<std::pair<QString, QString>> m_students; // id and name as offered
    bool m_showing = false;
};

} // namespace kalinor
