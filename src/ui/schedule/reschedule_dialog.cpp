/*
 * Runs the "Перенести занятие" dialog for one lesson. RescheduleForm holds a copy of the lesson
 * and the workspace, and on every date or time edit recomputes the new start and asks
 * ScheduleConflictNotice for overlaps at the lesson's own duration. showRescheduleDialog wires the
 * save button: validStart checks the time, then the caller's reschedule runs through
 * runShowingRefusal, and the form is accepted only when that succeeds. Once the dialog closes
 * accepted, the snack is shown through a guarded pointer to the parent.
 */
#include "reschedule_dialog.h"

#include "domain/clock.h"
#include "domain/formatters.h"
#include "lesson_actions.h"
#include "schedule_conflict_notice.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/time_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace kalinor {

namespace {

constexpr int maxWidth = 380;

// The new date and time of one lesson; its caller moves the lesson.
class RescheduleForm : public DialogFrame
{
public:
    RescheduleForm(const Lesson &lesson, std::shared_ptr<const TutorWorkspace> workspace,
                   QWidget *parent)
        : DialogFrame(QStringLiteral("Перенести занятие"), maxWidth, parent)
        , m_lesson(lesson)
        , m_workspace(std::move(workspace))
        , m_date(new DateButton(lesson.startsAt.date(), QDate(2020, 1, 1), QDate(2035, 1, 1)))
        , m_time(new TimeField(QStringLiteral("Новое время"), this))
        , m_conflicts(new ScheduleConflictNotice(this))
        , m_error(refusalLabel(QStringLiteral("reschedule-error"), this))
        , m_save(filledButton(QStringLiteral("Сохранить"), {}, this))
    {
        setObjectName(QStringLiteral("reschedule-dialog"));
        m_date->setObjectName(QStringLiteral("reschedule-date"));
        m_date->setLabel(QStringLiteral("Дата"));
        body()->addWidget(captioned(QStringLiteral("Дата"), m_date, this, Qt::AlignLeft));
        m_time->edit()->setObjectName(QStringLiteral("reschedule-time"));
        m_time->edit()->setPlaceholderText(QStringLiteral("10:00"));
        m_time->setText(lessonTime(lesson.startsAt));
        body()->addWidget(m_time);
        m_conflicts->setObjectName(QStringLiteral("reschedule-conflicts"));
        body()->addWidget(m_conflicts);
        body()->addWidget(m_error);
        body()->addStretch(1);

        auto *cancel = textButton(QStringLiteral("Отмена"), {}, this);
        cancel->setObjectName(QStringLiteral("reschedule-cancel"));
        // With auto-default off on both buttons, pressing Enter in the time field does not fall
        // through to Cancel or Save.
        cancel->setAutoDefault(false);
        m_save->setObjectName(QStringLiteral("reschedule-save"));
        m_save->setAutoDefault(false);
        footer()->addWidget(cancel);
        footer()->addWidget(m_save);
        // Each neighbouring pair is linked in turn, giving date, time, cancel, save as the tab
        // order.
        const QList<QWidget *> chain {m_date, m_time->edit(), cancel, m_save};
        for (qsizetype i = 0; i + 1 < chain.size(); ++i)
            setTabOrder(chain[i], chain[i + 1]);

        connect(m_date, &DateButton::dateChanged, this, [this] { onEdited(); });
        connect(m_time, &TimeField::timeEdited, this, [this] { onEdited(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Runs once at construction so the notice already reflects the lesson's current date and
        // time before any edit.
        onEdited();
    }

    QPushButton *saveButton() const { return m_save; }
    QLabel *errorLabel() const { return m_error; }

    // The new start, or none (with the error under the time) while the time is not HH:MM.
    std::optional<QDateTime> validStart()
    {
        // From the first save attempt on, errors stay switched on, so onEdited re-checks the time
        // on every later edit and shows or clears the message live; before that, typing shows no
        // error.
        m_showErrors = true;
        const std::optional<QDateTime> start = newStart();
        m_time->setError(start ? QString() : QStringLiteral("Введите время в формате ЧЧ:ММ"));
        return start;
    }

private:
    std::optional<QDateTime> newStart() const
    {
        const std::optional<QTime> time = m_time->time();
        // An unparseable time gives no start, which checkLesson treats as nothing to check and so
        // hides the notice.
        return time ? std::optional(localDateTime(m_date->date(), *time)) : std::nullopt;
    }

    void onEdited()
    {
        m_conflicts->checkLesson(*m_workspace, m_lesson.id, newStart(), m_lesson.durationMinutes);
        if (m_showErrors)
            validStart();
    }

    Lesson m_lesson;
    std::shared_ptr<const TutorWorkspace> m_workspace;
    bool m_showErrors = false;
    DateButton *m_date;
    TimeField *m_time;
    ScheduleConflictNotice *m_conflicts;
    QLabel *m_error;
    QPushButton *m_save;
};

} // namespace

QCoro::Task<> showRescheduleDialog(
    QWidget *parent, Lesson lesson,
    std::function<void(const QString &lessonId, const QDateTime &startsAt)> reschedule,
    std::shared_ptr<const TutorWorkspace> workspace)
{
    // The QPointer becomes null if the parent is destroyed while the dialog is open across the
    // co_await, and snackWhileShown gets that guarded pointer rather than the raw parent.
    const QPointer<QWidget> context(parent);
    const QString lessonId = lesson.id;
    auto *form = new RescheduleForm(lesson, std::move(workspace), parent);
    // The form is the connection's context object, so the handler goes away with the form;
    // reschedule and lessonId are captured by value and do not depend on the coroutine's locals.
    QObject::connect(form->saveButton(), &QPushButton::clicked, form, [form, reschedule, lessonId] {
        const std::optional<QDateTime> start = form->validStart();
        // When the time is invalid or reschedule is refused, accept is skipped, so the form stays
        // open with its error.
        if (start && runShowingRefusal(form->errorLabel(), [&] { reschedule(lessonId, *start); }))
            form->accept();
    });
    if (co_await runLessonDialog(form) == QDialog::Accepted)
        snackWhileShown(context, QStringLiteral("Занятие перенесено"));
}

} // namespace kalinor
