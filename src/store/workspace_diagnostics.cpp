#include "workspace_controller.h"

#include "store/background_work.h"
#include "store/local_tutor_database.h"

#include <utility>

namespace kalinor {

QCoro::Task<DatabaseDiagnosticsReport> WorkspaceController::runDatabaseDiagnosticsInBackground()
{
    std::function<DatabaseDiagnosticsReport()> check = store().diagnosticsOnOwnConnection();
    if (!check)
        co_return runDatabaseDiagnostics();
    // The worker opens, uses and closes its own connection; the controller's stays here and
    // goes on serving the window meanwhile.
    QCoro::Task<DatabaseDiagnosticsReport> running = computeInBackground(std::move(check));
    co_return co_await std::move(running);
}

} // namespace kalinor
