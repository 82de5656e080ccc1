#include "database_diagnostics_page.h"

namespace kalinor {

// Placeholder, replaced by the page.
struct DatabaseDiagnosticsPage::Parts
{
    DiagnosticsRunner run;
};

DatabaseDiagnosticsPage::DatabaseDiagnosticsPage(DiagnosticsRunner run, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>(Parts {std::move(run)}))
{
    setObjectName(QStringLiteral("diagnostics-page"));
}

DatabaseDiagnosticsPage::~DatabaseDiagnosticsPage() = default;

void DatabaseDiagnosticsPage::refresh()
{ }

} // namespace kalinor
