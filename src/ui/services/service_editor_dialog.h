#pragma once

#include "domain/drafts.h"
#include "ui/kit/dialog_frame.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

namespace kalinor {

class SegmentedButton;
class TextField;

// The form of a catalogue service, new or edited: the name, the standard duration in minutes,
// the pricing mode (per hour or per lesson) and the amount. A pure form: it checks what was typed
// and hands back a draft, it stores nothing. A name that another service of `services` already
// has, up to case and spacing, is refused; archived services count, the edited one does not.
// Object names: "service-name", "service-duration", "service-amount" (the line edits),
// "service-mode" (the switch: 0 per hour, 1 per lesson), "service-save", "service-cancel".
class ServiceEditorDialog : public DialogFrame
{
    Q_OBJECT

public:
    ServiceEditorDialog(QList<TeachingService> services, std::optional<TeachingService> editing,
                        QWidget *parent = nullptr);

    // Checks the form, marks what is wrong under its field, and gives the draft when all is
    // right.
    std::optional<TeachingServiceDraft> draft();
    // The draft the dialog was closed with by "Сохранить"; none before that or after a cancel.
    const std::optional<TeachingServiceDraft> &savedDraft() const { return m_saved; }

private:
    void showMode(LessonPricingMode mode);
    void save();

    QList<TeachingService> m_services;
    std::optional<QString> m_editingId;
    TextField *m_name;
    TextField *m_duration;
    SegmentedButton *m_mode;
    TextField *m_amount;
    std::optional<TeachingServiceDraft> m_saved;
};

// Shows the form over `parent` (a new service when `editing` is none) and yields the draft it
// was saved with, or none when it was closed without saving. `services` is the catalogue the name
// must not repeat.
QCoro::Task<std::optional<TeachingServiceDraft>>
askServiceDraft(QWidget *parent, QList<TeachingService> services,
                std::optional<TeachingService> editing);

} // namespace kalinor
