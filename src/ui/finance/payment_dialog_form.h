#pragma once

#include "domain/tutor_workspace.h"
#include "ui/kit/dialog_frame.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace kalinor {

class AmountField;
class DateButton;
class SelectField;
class StudentSearchField;

// What the payment form starts from; the new-payment and the edit dialog differ only here.
struct PaymentFormSetup
{
    QString title;
    std::shared_ptr<const TutorWorkspace> workspace;
    std::optional<QString> studentId;
    PaymentPurpose purpose = PaymentPurpose::lesson;
    PaymentPayerType payerType = PaymentPayerType::individual;
    QDateTime paidAt;
    std::optional<qint64> amount; // shown when at least 1
    // Paying a particular lesson or package: the student and the purpose cannot change.
    bool bound = false;
    // Only the new-payment dialog asks which package a package payment pays.
    bool offersPackages = false;
    std::optional<QString> packageId;
    // What is still to pay for the lesson being paid, shown while the purpose is a lesson.
    std::optional<qint64> remaining;
};

// The payment form: student, purpose, package, payer, amount, the remaining amount of a lesson
// and the paid date, then the error of the last save and "Отмена" / "Сохранить". It only
// collects values; its caller saves them.
class PaymentDialogForm : public DialogFrame
{
public:
    PaymentDialogForm(const PaymentFormSetup &setup, QWidget *parent);

    // Shows the error of every field that is not filled in right; true when none is.
    bool validate();

    // The values; the student and the amount are meaningful once validate() said yes.
    QString studentId() const;
    qint64 amount() const;
    PaymentPurpose purpose() const;
    PaymentPayerType payerType() const;
    QDateTime paidAt() const { return m_paidAt; }
    std::optional<QString> packageId() const;

    QPushButton *saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }
    void setSaving(bool saving);
    // The message over the buttons; empty hides it.
    void showError(const QString &message);

private:
    void onStudentChosen();
    void onPurposeChosen();
    void rebuildPackages(const std::optional<QString> &chosen);
    bool asksForPackage() const;
    void refreshVisibility();

    std::shared_ptr<const TutorWorkspace> m_workspace;
    bool m_offersPackages;
    std::optional<qint64> m_remaining;
    QDateTime m_paidAt;
    bool m_saving = false;
    QPointer<QWidget> m_focusBeforeSaving;
    bool m_showErrors = false;
    StudentSearchField *m_student;
    SelectField *m_purpose;
    SelectField *m_package;
    SelectField *m_payer;
    AmountField *m_amount;
    QLabel *m_remainingLine;
    DateButton *m_date;
    QLabel *m_error;
    QPushButton *m_save;
};

} // namespace kalinor
