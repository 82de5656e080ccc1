#include "variable_catalog.h"

namespace kalinor {

struct DocumentVariableCatalog::Parts
{
    bool collapsed = true;
};

DocumentVariableCatalog::DocumentVariableCatalog(DocumentVariableValues, bool collapsed,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    m_parts->collapsed = collapsed;
}

DocumentVariableCatalog::~DocumentVariableCatalog() = default;

void DocumentVariableCatalog::setValues(const DocumentVariableValues &)
{ }

bool DocumentVariableCatalog::isCollapsed() const
{
    return m_parts->collapsed;
}

void DocumentVariableCatalog::setCollapsed(bool collapsed)
{
    m_parts->collapsed = collapsed;
}

QCoro::Task<> showDocumentVariablesHelpDialog(QWidget *, DocumentVariableValues)
{
    co_return;
}

} // namespace kalinor
