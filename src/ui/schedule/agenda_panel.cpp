#include "agenda_panel.h"

namespace kalinor {

// Being built: the class's parts come next.
struct AgendaPanel::Parts
{
};

AgendaPanel::AgendaPanel(QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
}

AgendaPanel::~AgendaPanel() = default;

} // namespace kalinor
