#pragma once

#include "store/database_diagnostics.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kalinor {

// Runs the database self-check; the result comes when it is done (off the UI thread).
using DiagnosticsRunner = std::function<QCoro::Task<DatabaseDiagnosticsReport>()>;

// The page "Диагностика базы": starts a run when it is built and on "Проверить снова", shows a
// progress indicator meanwhile, then the summary, the file, the checks, the counts and
// "Скопировать отчет" (the report as text to the clipboard, "Отчет скопирован"); a failed run
// shows "Не удалось выполнить диагностику: " and the reason.
// Object names: "diagnostics-page", "diagnostics-refresh", "diagnostics-copy",
// "diagnostics-summary", "diagnostics-error".
class DatabaseDiagnosticsPage : public QWidget
{
    Q_OBJECT

public:
    explicit DatabaseDiagnosticsPage(DiagnosticsRunner run, QWidget *parent = nullptr);
    ~DatabaseDiagnosticsPage() override;

    // Starts a new run; a run under way is not started twice.
    void refresh();

Q_SIGNALS:
    // A run ended and its result (or its error) is on screen.
    void finished();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor
