#pragma once

#include "domain/student_roster.h"
#include "ui/kit/info_card.h"

#include <QList>

class QLineEdit;

namespace kalinor {

class ChoiceChips;
class TextField;

// The roster's search bar: the field "Поиск" (320 wide, with a search icon) and the six filter
// chips, each with the number of students it would keep for the text typed ("Долг 12"). The
// field reports every edit; Esc in it clears the text. Object names: the field's line edit
// "students-search", the chips "students-filter-<current|active|debt|paused|archived|all>".
class StudentsSearchCard : public InfoCard
{
    Q_OBJECT

public:
    explicit StudentsSearchCard(QWidget *parent = nullptr);

    QLineEdit *edit() const;
    // Puts a text in the field (nothing when it reads so already) without reporting it.
    void setQuery(const QString &query);
    // Selects the chip of `filter` and shows each filter's count (in the order of studentFilters).
    void showFilter(StudentFilter filter, const QList<qsizetype> &counts);
    // The last chip, the end of the bar for the keyboard.
    QWidget *lastChip() const;
    QList<QWidget *> tabStops() const;

Q_SIGNALS:
    void queryEdited(const QString &query);
    void filterChosen(StudentFilter filter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TextField *m_search;
    ChoiceChips *m_chips;
};

} // namespace kalinor
