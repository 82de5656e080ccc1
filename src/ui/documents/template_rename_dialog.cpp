/*
 * Asks for a new template name in a small form dialog and returns what was typed. The dialog and
 * the awaiting coroutine share a heap-held optional through shared_ptr: store() fills it, and
 * awaitName reads it once runSmallForm finishes. The optional stays empty unless store() ran.
 */
#include "template_rename_dialog.h"

#include "ui/kit/form_fields.h"
#include "ui/students/small_form_dialog.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace kalinor {

namespace {

using ChosenName = std::shared_ptr<std::optional<QString>>;

class TemplateRenameDialog : public SmallFormDialog
{
public:
    TemplateRenameDialog(const QString &currentName, ChosenName chosen, QWidget *parent)
        : SmallFormDialog(QStringLiteral("Переименовать шаблон"), QStringLiteral("template-rename"),
                          parent)
        , m_chosen(std::move(chosen))
        , m_name(new TextField(QStringLiteral("Название"), {}, {}, this))
    {
        m_name->edit()->setObjectName(QStringLiteral("template-rename-name"));
        m_name->setText(currentName);
        // The whole old name is selected, so typing replaces it.
        m_name->edit()->selectAll();
        body()->addWidget(m_name);
        finish({m_name->edit()});
    }

private:
    // The library tells what is wrong with a name.
    bool validate() override { return true; }
    // Writes into the shared slot, which outlives the dialog because awaitName holds its own
    // reference.
    void store() override { *m_chosen = m_name->text(); }

    ChosenName m_chosen;
    TextField *m_name;
};

QCoro::Task<std::optional<QString>> awaitName(SmallFormDialog *dialog, ChosenName chosen)
{
    co_await runSmallForm(dialog);
    co_return *chosen;
}

} // namespace

QCoro::Task<std::optional<QString>> askTemplateName(QWidget *parent, const QString &currentName)
{
    // The optional starts empty, which is what the caller receives if store() is never called.
    auto chosen = std::make_shared<std::optional<QString>>();
    return awaitName(new TemplateRenameDialog(currentName, chosen, parent), chosen);
}

} // namespace kalinor
