/*
 * Shows the document variables as clickable chips inside a collapsible card, and offers a help
 * dialog built around the same panel. One chip is made per entry of
 * DocumentVariableService::catalog(), in that order. Pressing a chip copies its variable to the
 * clipboard and shows a short notice. setValues() refreshes the value shown on every chip, and
 * setCollapsed() folds or unfolds the section.
 */
#include "variable_catalog.h"

#include "ui/kit/buttons.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialog_run.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "variable_chip.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

// The copy notice is brief, because the user is expected to paste right away.
constexpr int copiedNoticeMs = 1000;
constexpr int helpDialogWidth = 720;

} // namespace

// Kept behind a unique_ptr so the header needs no layout or chip types.
struct DocumentVariableCatalog::Parts
{
    CollapsibleSection *section = nullptr;
    QList<VariableChip *> chips;
};

DocumentVariableCatalog::DocumentVariableCatalog(DocumentVariableValues values, bool collapsed,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("variable-catalog"));
    auto *card = new InfoCard(8, this);
    auto *chips = new FlowRow(8, 8);
    chips->setOneLineMinimum(true);
    for (const DocumentVariableDefinition &definition : DocumentVariableService::catalog()) {
        auto *chip = new VariableChip(definition.variable, definition.label, chips);
        const QString &name = definition.variable;
        // mid(1, size - 2) drops the first and the last character; for example "{name}" gives
        // "variable-chip-name".
        chip->setObjectName(QStringLiteral("variable-chip-") + name.mid(1, name.size() - 2));
        connect(chip, &VariableChip::clicked, this, [this, chip] {
            // Copies the variable itself, with its braces, not the value shown next to it.
            QGuiApplication::clipboard()->setText(chip->variable());
            SnackBar::show(this, chip->variable() + QStringLiteral(" скопирована"), copiedNoticeMs);
        });
        chips->addWidget(chip);
        m_parts->chips.append(chip);
    }
    auto *chipsBox = new QWidget;
    auto *chipsColumn = new QVBoxLayout(chipsBox);
    chipsColumn->setContentsMargins(16, 0, 16, 8);
    chipsColumn->addWidget(chips);

    m_parts->section = new CollapsibleSection(QStringLiteral("Каталог переменных"), chipsBox, card);
    m_parts->section->header()->setObjectName(QStringLiteral("variable-catalog-toggle"));
    const QString subtitle = QStringLiteral("Нажмите переменную, чтобы скопировать её");
    m_parts->section->header()->setAccessibleDescription(subtitle);
    auto *subtitleLabel = roleLabel(subtitle, "subtitle", m_parts->section);
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setContentsMargins(16, 0, 16, 0);
    // Under the title, shown folded or not: it says what the chips are for.
    static_cast<QVBoxLayout *>(m_parts->section->layout())->insertWidget(1, subtitleLabel);

    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(m_parts->section);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(card);

    // Values are applied after all chips exist, and the fold state is set last.
    setValues(values);
    setCollapsed(collapsed);
}

// Defined here, where Parts is a complete type, so that unique_ptr can delete it.
DocumentVariableCatalog::~DocumentVariableCatalog() = default;

void DocumentVariableCatalog::setValues(const DocumentVariableValues &values)
{
    // A chip whose value did not change skips its relayout, so calling this again with the same
    // values costs little.
    for (VariableChip *chip : std::as_const(m_parts->chips))
        chip->setValue(documentVariableValue(values, chip->variable()));
}

bool DocumentVariableCatalog::isCollapsed() const
{
    return !m_parts->section->isExpanded();
}

void DocumentVariableCatalog::setCollapsed(bool collapsed)
{
    m_parts->section->setExpanded(!collapsed);
}

QCoro::Task<> showDocumentVariablesHelpDialog(QWidget *parent, DocumentVariableValues values)
{
    auto *dialog = new DialogFrame(QStringLiteral("Переменные Kalinor"), helpDialogWidth, parent);
    dialog->setObjectName(QStringLiteral("document-variables-dialog"));
    auto *intro = new QLabel(QStringLiteral("Нажмите переменную, скопируйте её в Word и вставьте в "
                                            "нужное место документа. Затем сохраните DOCX и "
                                            "замените файл шаблона."),
                             dialog);
    intro->setWordWrap(true);
    dialog->body()->addWidget(intro);
    // Passing false opens the catalogue unfolded in the help dialog, unlike its folded state in
    // the template manager.
    dialog->body()->addWidget(new DocumentVariableCatalog(std::move(values), false, dialog));
    dialog->body()->addStretch(1);
    QPushButton *close = filledButton(QStringLiteral("Закрыть"), {}, dialog);
    close->setObjectName(QStringLiteral("document-variables-close"));
    close->setDefault(true);
    // Closing with the button accepts the dialog; runUntilClosed() hands back the task that waits
    // for that.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->footer()->addWidget(close);
    return runUntilClosed(dialog);
}

} // namespace kalinor
