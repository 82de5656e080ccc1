#pragma once

#include "domain/tutor_models.h"
#include "ui/kit/info_card.h"

class QToolButton;

namespace kalinor {

class ClampedLabel;
class ElidedLabel;
class RowButton;
class StatusPill;
class StudentBalance;

// The card of one student, clickable as a whole (it opens the profile): the name in bold with
// the status pill; the subject and contact; "Предметы: " with the service names; the note, the
// balance and the round button "Добавить оплату" — beside one another from 280 wide, the note
// above the balance and the button when narrower. Its text lines are clamped, so every card has
// one height for a given width (lists build cards as they scroll in). Cards are reused for other
// students: showStudent() changes only what differs.
// Object names: the clickable surface is "student-card-open", the pay button "student-card-pay";
// the owner names the card.
class StudentCard : public InfoCard
{
    Q_OBJECT

public:
    explicit StudentCard(QWidget *parent = nullptr);

    // Shows a student (or the same one changed) with the names of its services.
    void showStudent(const Student &student, const QString &serviceNames);
    // Forgets the student (a list keeps the card for reuse).
    void forgetStudent();
    const QString &studentId() const { return m_id; }

    // The clickable surface (it takes the focus) and the pay button.
    RowButton *openButton() const { return m_open; }
    QToolButton *payButton() const { return m_pay; }
    const StudentBalance *balance() const { return m_balance; }

    // The height every card has at `width`.
    static int heightFor(int width);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return heightFor(width); }
    // As high as a card as wide as its parent (a list's cards all take its width).
    QSize sizeHint() const override;

Q_SIGNALS:
    void openClicked(const QString &studentId);
    void payClicked(const QString &studentId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeParts();
    void showStatus(StudentStatus status);

    QString m_id;
    StudentStatus m_status = StudentStatus::active;
    RowButton *m_open;
    ElidedLabel *m_name;
    StatusPill *m_pill;
    ClampedLabel *m_subtitle;
    ClampedLabel *m_services;
    ClampedLabel *m_note;
    StudentBalance *m_balance;
    QToolButton *m_pay;
};

} // namespace kalinor
