#include "students_page.h"

#include "store/workspace_controller.h"

namespace kalinor {

struct StudentsPage::Parts
{
};

StudentsPage::StudentsPage(WorkspaceController &, std::shared_ptr<const Clock>,
                           std::function<void()>, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("students-page"));
}

StudentsPage::~StudentsPage() = default;

QString StudentsPage::query() const
{
    return {};
}

StudentFilter StudentsPage::filter() const
{
    return StudentFilter::current;
}

std::optional<QString> StudentsPage::selectedStudentId() const
{
    return std::nullopt;
}

void StudentsPage::refresh() {}

} // namespace kalinor
