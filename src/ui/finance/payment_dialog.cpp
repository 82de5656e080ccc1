/*
 * Opens the add and edit payment dialogs on a PaymentDialogForm and turns a save click into a call
 * of the caller's store function. Each show function fills a PaymentFormSetup, creates the form,
 * connects its save button to saveNewPayment or saveEditedPayment, and awaits runForm. runForm
 * opens the form and deletes it once it has finished. The inputs move into a shared pointer held
 * by the save connection, so they stay alive as long as the form does. submit is the common save
 * step: a kalinor::Error keeps the form open with its message, and success accepts the form.
 */
#include "payment_dialog.h"

#include "domain/errors.h"
#include "domain/formatters.h"
#include "payment_dialog_form.h"
#include "store/workspace_controller.h"
#include "ui/kit/confirmation_dialog.h"
#include "ui/kit/snack_bar.h"

#include <QPointer>
#include <QPushButton>

#include <QCoro/QCoroSignal>

#include <utility>

namespace kalinor {

namespace {

// The lesson with that id, if the snapshot still holds it.
std::optional<Lesson> findLesson(const TutorWorkspace &workspace, const QString &lessonId)
{
    // lessonById raises StateError for an id the snapshot no longer holds. That becomes an empty
    // result instead.
    try {
        return workspace.lessonById(lessonId);
    } catch (const StateError &) {
        return std::nullopt;
    }
}

// Asks over the payment form whether to take more than the lesson still costs; true only for
// "Принять".
QCoro::Task<bool> confirmOverpayment(QWidget *form, qint64 overpayment)
{
    return confirmAction(form, QStringLiteral("payment-overpayment"), QStringLiteral("Переплата"),
                         QStringLiteral("Переплата составит ") + money(overpayment)
                             + QStringLiteral(". Она останется у этого занятия и не будет "
                                              "распределена на другие."),
                         QStringLiteral("Принять"));
}

// Runs the save operation with the form's values: the form closes on success and shows the
// store's message, the values kept, on a refusal.
template<typename Save> void submit(PaymentDialogForm *form, Save &&save)
{
    // The form is marked as saving before the call, so the isSaving check of the callers ignores a
    // second click. The previous error line is cleared first.
    form->setSaving(true);
    form->showError({});
    try {
        save();
    } catch (const Error &error) {
        form->setSaving(false);
        form->showError(error.message());
        return;
    }
    form->setSaving(false);
    form->accept();
}

QCoro::Task<> saveNewPayment(QPointer<PaymentDialogForm> form,
                             std::shared_ptr<const AddPaymentInputs> inputs)
{
    // Validation comes before anything else. An invalid form stays open with its field errors.
    if (form->isSaving() || !form->validate())
        co_return;
    const qint64 amount = form->amount();
    const bool paysLesson = form->purpose() == PaymentPurpose::lesson;
    // The overpayment question comes only when the dialog was opened for a lesson and the purpose
    // is still lesson. For example, with 1 500 left, entering 2 000 asks about 500; entering 1 500
    // or less saves at once.
    if (inputs->initialLessonId && paysLesson) {
        const std::optional<Lesson> lesson =
            findLesson(*inputs->workspace, *inputs->initialLessonId);
        const qint64 remaining = lesson ? inputs->workspace->lessonRemainingAmount(*lesson) : 0;
        if (lesson && amount > remaining) {
            const bool accepted = co_await confirmOverpayment(form, amount - remaining);
            // The form may be closed or deleted while the question is open. The QPointer then
            // reads null and nothing is saved.
            if (!accepted || !form || !form->isVisible())
                co_return;
        }
    }
    NewPayment payment {form->studentId(), amount,       form->paidAt(), form->purpose(),
                        form->payerType(), std::nullopt, std::nullopt};
    // The lesson link is attached only while the student is still the one the dialog opened with.
    if (paysLesson && payment.studentId == inputs->initialStudentId)
        payment.lessonId = inputs->initialLessonId;
    if (form->purpose() == PaymentPurpose::package)
        payment.packageId = form->packageId();
    // The lambda captures payment by reference. That holds because submit calls it before
    // returning.
    submit(form, [&] { inputs->addPayment(payment); });
}

void saveEditedPayment(PaymentDialogForm *form, const EditPaymentInputs &inputs)
{
    if (form->isSaving() || !form->validate())
        return;
    // EditedPayment carries no links, so an edit never changes a payment's lesson or package.
    const EditedPayment payment {inputs.payment.id, form->studentId(), form->amount(),
                                 form->paidAt(),    form->purpose(),   form->payerType()};
    submit(form, [&] { inputs.updatePayment(payment); });
}

bool hasLink(const std::optional<QString> &id)
{
    // An empty id counts as no link, the same as none.
    return id && !id->isEmpty();
}

QCoro::Task<int> runForm(PaymentDialogForm *form)
{
    const QPointer<PaymentDialogForm> guard(form);
    form->open();
    // open() returns at once, and the coroutine resumes on finished with the result code. The
    // guard covers the form being deleted, for example with its parent, before that.
    const int result = co_await qCoro(form, &QDialog::finished);
    if (guard)
        guard->deleteLater();
    co_return result;
}

} // namespace

std::function<void(const NewPayment &)> storingPayments(WorkspaceController &controller)
{
    // The controller is captured by reference, so it must outlive the returned function.
    return [&controller](const NewPayment &payment) {
        controller.addPayment(payment.studentId, payment.amount, payment.paidAt, payment.purpose,
                              payment.payerType, payment.lessonId, payment.packageId);
    };
}

QCoro::Task<bool> showAddPaymentDialog(QWidget *parent, AddPaymentInputs inputs)
{
    if (!inputs.workspace || inputs.workspace->students().isEmpty()) {
        if (parent)
            SnackBar::show(parent, QStringLiteral("Сначала добавьте ученика"), 4000);
        co_return false;
    }
    // Without a clock from the caller, the system clock supplies the paid date.
    const std::shared_ptr<const Clock> clock = inputs.clock ? inputs.clock : systemClock();
    PaymentFormSetup setup;
    setup.title = QStringLiteral("Новая оплата");
    setup.workspace = inputs.workspace;
    // Without a given student, the first student of the snapshot is preselected. The check above
    // ensures one exists.
    setup.studentId =
        inputs.initialStudentId ? inputs.initialStudentId : inputs.workspace->students().front().id;
    setup.purpose = inputs.initialPurpose;
    setup.paidAt = clock->now();
    setup.amount = inputs.initialAmount;
    // A dialog opened for a lesson or a package locks the student and purpose fields.
    setup.bound = inputs.initialLessonId || inputs.initialPackageId;
    setup.offersPackages = true;
    setup.packageId = inputs.initialPackageId;
    if (inputs.initialLessonId) {
        if (const auto lesson = findLesson(*inputs.workspace, *inputs.initialLessonId))
            setup.remaining = inputs.workspace->lessonRemainingAmount(*lesson);
    }
    auto *form = new PaymentDialogForm(setup, parent);
    const auto shared = std::make_shared<const AddPaymentInputs>(std::move(inputs));
    QObject::connect(form->saveButton(), &QPushButton::clicked, form,
                     [form, shared] { saveNewPayment(form, shared); });
    co_return co_await runForm(form) == QDialog::Accepted;
}

QCoro::Task<> showEditPaymentDialog(QWidget *parent, EditPaymentInputs inputs)
{
    const Payment &payment = inputs.payment;
    PaymentFormSetup setup;
    setup.title = QStringLiteral("Редактировать оплату");
    setup.workspace = inputs.workspace;
    setup.studentId = payment.studentId;
    setup.purpose = payment.purpose;
    setup.payerType = payment.payerType;
    // The stored time is converted to local time for the date field.
    setup.paidAt = payment.paidAt.toLocalTime();
    setup.amount = payment.amount;
    setup.bound = hasLink(payment.lessonId) || hasLink(payment.packageId);
    auto *form = new PaymentDialogForm(setup, parent);
    const auto shared = std::make_shared<const EditPaymentInputs>(std::move(inputs));
    QObject::connect(form->saveButton(), &QPushButton::clicked, form,
                     [form, shared] { saveEditedPayment(form, *shared); });
    co_await runForm(form);
}

} // namespace kalinor
