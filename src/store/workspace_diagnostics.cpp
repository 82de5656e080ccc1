#include "workspace_controller.h"

namespace kalinor {

QCoro::Task<DatabaseDiagnosticsReport> WorkspaceController::runDatabaseDiagnosticsInBackground()
{
    co_return runDatabaseDiagnostics(); // placeholder, replaced by the worker-thread run
}

} // namespace kalinor
