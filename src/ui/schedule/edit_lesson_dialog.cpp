/*
 * Builds and runs the form for editing one stored lesson and hands its values to a caller-supplied
 * update function. EditLessonForm lays out the fields and fills them from the lesson. Each edit of
 * the student, date, time or duration rechecks schedule conflicts against the shared workspace,
 * and once a save has been tried each such edit also re-runs validation. showEditLessonDialog
 * wires the save button: the form is validated, the update runs under runShowingRefusal, and only
 * a run that throws no Error accepts the dialog. After that a snack is shown if the parent still
 * exists and is visible.
 */
#include "edit_lesson_dialog.h"

#include "domain/clock.h"
#include "domain/formatters.h"
#include "schedule_conflict_notice.h"
#include "ui/kit/amount_field.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/time_field.h"
#include "ui/students/student_search_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace kalinor {

namespace {

// Widest the form gets; with a parent the constructor also narrows it to the window's width less
// 80.
constexpr int maxWidth = 672;

// The students a lesson may be given to: those not archived, and always its own.
QList<Student> lessonStudents(const TutorWorkspace &workspace, const QString &ownId)
{
    QList<Student> students;
    for (const Student &student : workspace.students()) {
        // The lesson's own student stays in the list even when archived, so an archived student's
        // lesson still shows its student.
        if (!student.isArchived() || student.id == ownId)
            students.append(student);
    }
    return students;
}

// A lesson keeps its student once money is tied to it: it is in a package, or a payment is
// linked to it.
bool studentCanChange(const TutorWorkspace &workspace, const Lesson &lesson)
{
    // Both checks are needed: a lesson marked inPackage without a packageId can still change
    // student if no payment points to it.
    if (lesson.paymentStatus == PaymentStatus::inPackage && lesson.packageId)
        return false;
    // Scans every payment; any one whose lessonId matches locks the student.
    return std::none_of(workspace.payments().cbegin(), workspace.payments().cend(),
                        [&](const Payment &payment) { return payment.lessonId == lesson.id; });
}

// A whole number of minutes, at least 1, or none.
std::optional<qint64> minutes(const QString &text)
{
    bool ok = false;
    // Trimmed, so " 45 " gives 45; "0", "-5", "1.5" or empty give none, which validate() reports
    // and update() replaces by 60.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= 1 ? std::optional(value) : std::nullopt;
}

// The form of one stored lesson; it collects the values, its caller saves them.
class EditLessonForm : public DialogFrame
{
public:
    EditLessonForm(const Lesson &lesson, std::shared_ptr<const TutorWorkspace> workspace,
                   QWidget *parent)
        : DialogFrame(QStringLiteral("Редактировать занятие"), maxWidth, parent)
        , m_lesson(lesson)
        , m_workspace(std::move(workspace))
        , m_student(new StudentSearchField(QStringLiteral("edit-lesson-student"),
                                           lessonStudents(*m_workspace, lesson.studentId), {},
                                           this))
        , m_date(new DateButton(lesson.startsAt.date(), QDate(2020, 1, 1), QDate(2035, 1, 1)))
        , m_time(new TimeField(QStringLiteral("Время"), this))
        , m_duration(new TextField(QStringLiteral("Длительность"), {}, QStringLiteral("мин"), this))
        , m_topic(new TextField(QStringLiteral("Тема"), {}, {}, this))
        , m_price(new AmountField(QStringLiteral("Стоимость"), this))
        , m_conflicts(new ScheduleConflictNotice(this))
        , m_error(refusalLabel(QStringLiteral("edit-lesson-error"), this))
        , m_save(filledButton(QStringLiteral("Сохранить"), {}, this))
    {
        setObjectName(QStringLiteral("edit-lesson-dialog"));
        // Example: a 600-pixel window gives 520; a 70-pixel window clamps to 0 instead of a
        // negative width.
        if (parent)
            setFixedWidth(std::clamp(parent->window()->width() - 80, 0, maxWidth));
        limitHeight(160);

        m_student->setSelectedStudent(lesson.studentId);
        // A locked student disables both the inner field and the whole search widget.
        if (!studentCanChange(*m_workspace, lesson)) {
            m_student->setFieldEnabled(false);
            m_student->setEnabled(false);
        }
        body()->addWidget(m_student);

        m_date->setObjectName(QStringLiteral("edit-lesson-date"));
        m_date->setLabel(QStringLiteral("Дата"));
        body()->addWidget(captioned(QStringLiteral("Дата"), m_date, this, Qt::AlignLeft));

        m_time->edit()->setObjectName(QStringLiteral("edit-lesson-time"));
        m_time->edit()->setPlaceholderText(QStringLiteral("10:00"));
        m_time->setText(lessonTime(lesson.startsAt));
        m_duration->edit()->setObjectName(QStringLiteral("edit-lesson-duration"));
        m_duration->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        m_duration->setText(QString::number(lesson.durationMinutes));
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(m_time, 1, Qt::AlignTop);
        row->addWidget(m_duration, 1, Qt::AlignTop);
        body()->addLayout(row);

        m_topic->edit()->setObjectName(QStringLiteral("edit-lesson-topic"));
        m_topic->setText(lesson.topic);
        body()->addWidget(m_topic);
        m_price->edit()->setObjectName(QStringLiteral("edit-lesson-price"));
        m_price->setValue(lesson.price);
        body()->addWidget(m_price);

        m_conflicts->setObjectName(QStringLiteral("edit-lesson-conflicts"));
        body()->addWidget(m_conflicts);
        body()->addWidget(m_error);
        body()->addStretch(1);

        auto *cancel = textButton(QStringLiteral("Отмена"), {}, this);
        cancel->setObjectName(QStringLiteral("edit-lesson-cancel"));
        cancel->setAutoDefault(false);
        m_save->setObjectName(QStringLiteral("edit-lesson-save"));
        m_save->setAutoDefault(false);
        footer()->addWidget(cancel);
        footer()->addWidget(m_save);

        // Tab runs through the fields in display order and ends on the save button; the loop links
        // each pair of neighbours.
        const QList<QWidget *> chain {
            m_student->edit(), m_date,          m_time->edit(), m_duration->edit(),
            m_topic->edit(),   m_price->edit(), cancel,         m_save};
        for (qsizetype i = 0; i + 1 < chain.size(); ++i)
            setTabOrder(chain[i], chain[i + 1]);

        // Topic and price edits are not connected because neither the conflict check nor
        // validate() reads them.
        connect(m_student, &StudentSearchField::studentSelected, this,
                [this](const Student &student) { onStudentChosen(student); });
        connect(m_student, &StudentSearchField::textEdited, this, [this] { onEdited(); });
        connect(m_date, &DateButton::dateChanged, this, [this] { onEdited(); });
        connect(m_time, &TimeField::timeEdited, this, [this] { onEdited(); });
        connect(m_duration->edit(), &QLineEdit::textEdited, this, [this] { onEdited(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Run once up front so the notice reflects the lesson's current slot before any edit.
        refreshConflicts();
    }

    QPushButton *saveButton() const { return m_save; }
    QLabel *errorLabel() const { return m_error; }

    // Shows the error of every field that is not filled in right; true when none is.
    bool validate()
    {
        // From the first save attempt on, onEdited re-runs this, so errors appear or clear as the
        // user types.
        m_showErrors = true;
        const bool studentValid = m_student->validate();
        const bool timeValid = m_time->time().has_value();
        m_time->setError(timeValid ? QString() : QStringLiteral("ЧЧ:ММ"));
        const bool durationValid = minutes(m_duration->text()).has_value();
        m_duration->setError(durationValid ? QString() : QStringLiteral("Введите минуты"));
        return studentValid && timeValid && durationValid;
    }

    // The values of a valid form.
    LessonUpdate update() const
    {
        // The time and duration fallbacks are unreachable after validate() returns true; an empty
        // price becomes 0.
        return {m_lesson.id,
                m_student->selectedStudentId().value_or(QString()),
                localDateTime(m_date->date(), m_time->time().value_or(QTime(0, 0))),
                minutes(m_duration->text()).value_or(60),
                m_topic->text(),
                m_price->value().value_or(0)};
    }

private:
    void onStudentChosen(const Student &student)
    {
        // Choosing a student overwrites the price with that student's default, even a price typed
        // by hand.
        m_price->setValue(student.defaultPrice);
        onEdited();
    }

    void onEdited()
    {
        refreshConflicts();
        if (m_showErrors)
            validate();
    }

    void refreshConflicts()
    {
        const std::optional<QTime> time = m_time->time();
        // An unreadable time or duration is passed as none; the lesson's own id goes along with
        // the edited slot.
        m_conflicts->checkLesson(*m_workspace, m_lesson.id,
                                 time ? std::optional(localDateTime(m_date->date(), *time))
                                      : std::nullopt,
                                 minutes(m_duration->text()));
    }

    // A copy of the lesson as opened; after construction only its id is read.
    Lesson m_lesson;
    // Shared ownership keeps the workspace alive as long as the form.
    std::shared_ptr<const TutorWorkspace> m_workspace;
    // Off until the first validate(), so no errors show before a save is tried.
    bool m_showErrors = false;
    StudentSearchField *m_student;
    DateButton *m_date;
    TimeField *m_time;
    TextField *m_duration;
    TextField *m_topic;
    AmountField *m_price;
    ScheduleConflictNotice *m_conflicts;
    QLabel *m_error;
    QPushButton *m_save;
};

} // namespace

QCoro::Task<> showEditLessonDialog(QWidget *parent, Lesson lesson,
                                   std::function<void(const LessonUpdate &)> updateLesson,
                                   std::shared_ptr<const TutorWorkspace> workspace)
{
    // Lets the snack after the await be skipped if the parent was destroyed meanwhile.
    const QPointer<QWidget> context(parent);
    auto *form = new EditLessonForm(lesson, std::move(workspace), parent);
    // The connection's context is the form, so it ends with the form; a refusal leaves the dialog
    // open with its message.
    QObject::connect(form->saveButton(), &QPushButton::clicked, form, [form, updateLesson] {
        if (form->validate()
            && runShowingRefusal(form->errorLabel(), [&] { updateLesson(form->update()); }))
            form->accept();
    });
    // runLessonDialog also schedules the form's deletion once it finishes.
    if (co_await runLessonDialog(form) == QDialog::Accepted)
        snackWhileShown(context, QStringLiteral("Занятие обновлено"));
}

} // namespace kalinor
