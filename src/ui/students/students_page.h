#pragma once

#include "domain/clock.h"
#include "domain/student_roster.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kalinor {

class WorkspaceController;

// The page "Ученики": the roster with its search, the six filter chips with their counts, and the
// students' cards (one under another when narrow; from 900 wide a list of compact rows with the
// selected student's card beside it). A card opens the student's profile; its payment button the
// payment dialog for that student. The page follows the controller's changes in place, keeping
// the search text, the filter, the selection, the scroll position and the focus.
// Keys: typing in the search filters at once; Esc in the search clears it; Up/Down move the
// selection in the wide layout; Enter opens the selected student's profile.
// Object names: "students-page", "students-reset", "students-add", "students-search",
// "students-filter-<current|active|debt|paused|archived|all>", "students-empty" (with
// "students-add-first"), "students-not-found", "students-list" (the wide layout's rows, each
// "student-row-<id>"), "students-selected-card", "students-cards" (the narrow layout's cards,
// each "student-card-<id>"); in a card: "student-card-pay".
class StudentsPage : public QWidget
{
    Q_OBJECT

public:
    StudentsPage(WorkspaceController &controller, std::shared_ptr<const Clock> clock,
                 std::function<void()> openServices, QWidget *parent = nullptr);
    ~StudentsPage() override;

    QString query() const;
    StudentFilter filter() const;
    // The selected student of the wide layout.
    std::optional<QString> selectedStudentId() const;

    // Shows the controller's current snapshot for the page's state.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the students of a new search text or filter.
    void showFound();
    void showSelection();
    void select(const QString &studentId);
    void moveSelection(int step);
    void settleLayout();
    void openProfile(const QString &studentId);
    void addPayment(const QString &studentId);
    void addStudent();

    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor
