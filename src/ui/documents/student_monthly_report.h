#pragma once

#include "domain/tutor_workspace.h"
#include "ui/documents/document_inputs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QWidget;

namespace kalinor {

// The student's report for the current month: the save dialog proposes
// "kalinor_<name>_<YYYY>_<MM>.pdf"; a chosen file is built through the report runner from
// `workspace` and announced over `parent` ("PDF сохранен: " + path, with "Открыть папку"); an
// error is shown as its message. Nothing happens when the dialog is cancelled, nor when the
// student's report is already on its way. `busy`, when given, is told true when the build starts
// and false when it has ended (only while `parent` is still there).
QCoro::Task<> saveStudentMonthlyReport(QWidget *parent, DocumentInputs inputs, Student student,
                                       std::shared_ptr<const TutorWorkspace> workspace,
                                       std::function<void(bool busy)> busy = {});

} // namespace kalinor
