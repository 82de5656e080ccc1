#pragma once

#include "domain/clock.h"
#include "domain/tutor_workspace.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kalinor {

class WorkspaceController;

// A new payment as the dialog hands it over.
struct NewPayment
{
    QString studentId;
    qint64 amount = 0;
    QDateTime paidAt;
    PaymentPurpose purpose = PaymentPurpose::lesson;
    PaymentPayerType payerType = PaymentPayerType::individual;
    std::optional<QString> lessonId;
    std::optional<QString> packageId;
};

// What the new-payment dialog needs from its caller.
struct AddPaymentInputs
{
    std::shared_ptr<const TutorWorkspace> workspace;
    std::function<void(const NewPayment &)> addPayment; // raises kalinor::Error on refusal
    std::shared_ptr<const Clock> clock; // "now" for the paid date
    std::optional<QString> initialStudentId;
    std::optional<qint64> initialAmount;
    PaymentPurpose initialPurpose = PaymentPurpose::lesson;
    std::optional<QString> initialLessonId;
    std::optional<QString> initialPackageId;
};

// The add-payment operation of the dialog, stored through the controller.
std::function<void(const NewPayment &)> storingPayments(WorkspaceController &controller);

// Shows the "Новая оплата" dialog and completes when it closes: true only after a successful
// save. With no students: no dialog, the snack "Сначала добавьте ученика", false.
// Object names: "payment-dialog", "payment-student" (the search field), "payment-purpose",
// "payment-package", "payment-payer", "payment-amount", "payment-remaining", "payment-date",
// "payment-error", "payment-cancel", "payment-save"; the overpayment question
// "payment-overpayment" with "payment-overpayment-cancel" and "payment-overpayment-confirm".
QCoro::Task<bool> showAddPaymentDialog(QWidget *parent, AddPaymentInputs inputs);

// A stored payment as the edit dialog hands it back; its links stay as they are.
struct EditedPayment
{
    QString paymentId;
    QString studentId;
    qint64 amount = 0;
    QDateTime paidAt;
    PaymentPurpose purpose = PaymentPurpose::lesson;
    PaymentPayerType payerType = PaymentPayerType::individual;
};

// What the edit dialog needs from its caller.
struct EditPaymentInputs
{
    std::shared_ptr<const TutorWorkspace> workspace;
    Payment payment;
    std::function<void(const EditedPayment &)> updatePayment; // raises kalinor::Error
};

// Shows the "Редактировать оплату" dialog (same object names, no package, remaining amount or
// overpayment question) and completes when it closes.
QCoro::Task<> showEditPaymentDialog(QWidget *parent, EditPaymentInputs inputs);

} // namespace kalinor
