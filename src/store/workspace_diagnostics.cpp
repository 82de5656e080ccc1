#include "workspace_controller.h"

#include "store/background_work.h"
#include "store/local_tutor_database.h"

#include <memory>
#include <optional>
#include <utility>

namespace kalinor {

QCoro::Task<DatabaseDiagnosticsReport> WorkspaceController::runDatabaseDiagnosticsInBackground()
{
    std::function<DatabaseDiagnosticsReport()> check = store().diagnosticsOnOwnConnection();
    if (!check)
        co_return runDatabaseDiagnostics();
    // The worker opens, uses and closes its own connection; the controller's stays here and
    // goes on serving the window meanwhile.
    auto report = std::make_shared<std::optional<DatabaseDiagnosticsReport>>();
    std::function<QString()> work = [check = std::move(check), report] {
        *report = check();
        return QString();
    };
    QCoro::Task<QString> running = runInBackground(std::move(work));
    co_await std::move(running);
    co_return std::move(**report);
}

} // namespace kalinor
