#pragma once

#include "domain/clock.h"
#include "domain/tutor_workspace.h"
#include "ui/documents/document_inputs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QWidget;

namespace kalinor {

class WorkspaceController;

// What the profile needs from its caller.
struct StudentProfileInputs
{
    Student student;
    std::shared_ptr<const TutorWorkspace> workspace; // the data shown, as of the opening
    WorkspaceController *controller = nullptr; // every action stores through it
    std::shared_ptr<const Clock> clock; // "now" for the new lesson, series, payment and package
    std::function<void()> openServices; // optional: "Открыть услуги" of the lesson dialogs
    DocumentInputs documents; // the monthly report, the documents and the message
};

// Shows the student's profile (header with "Править" and the status menu, contacts and contract,
// the five figures, the action buttons, the note, and the sections "Абонементы", "Домашние
// задания", "Занятия", "Оплаты") and completes when it closes. The data are those of the opening;
// changing the status or saving an edit closes it. The monthly report ("PDF"), the documents
// ("Договор") and the message ("Сообщение") are made from the data as stored when pressed.
// Object names: "student-profile", "profile-edit", "profile-status" (its menu
// "profile-status-menu" with the items "active", "paused", "archived"), "profile-close",
// "profile-contacts", "profile-metric-<balance|lessons|completed|price|packages>",
// "profile-action-<lesson|series|payment|services|package|homework|report|documents|message>",
// "profile-note",
// "profile-packages", "profile-homework", "profile-lessons", "profile-payments" (the sections),
// "profile-homework-menu-<id>" (a homework item's menu with the items "edit", "done",
// "skipped", "assigned", "archive"). Also: "profile-name", "profile-details", the figures'
// "<metric>-value" and "<metric>-label", the contacts' values "profile-contacts-student",
// "profile-contacts-person", "profile-contacts-contract", the rows
// "profile-<lesson|payment|package|homework>-<id>", a section's empty text "<section>-empty",
// and in the large dialog the scrolling "profile-sections-list" or "profile-sections-left" and
// "profile-sections-right".
QCoro::Task<> showStudentProfileDialog(QWidget *parent, StudentProfileInputs inputs);

} // namespace kalinor
