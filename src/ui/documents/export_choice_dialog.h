#pragma once

#include "documents/document_template_info.h"
#include "domain/tutor_models.h"
#include "ui/kit/dialog_frame.h"

#include <QList>

#include <optional>

namespace kalinor {

class RowButton;

// What the user chose to create: a Word document from a template, or the quick PDF contract.
struct ExportChoice
{
    std::optional<DocumentTemplateInfo> wordTemplate; // none: the PDF contract
};

// "Создать документ": for a lesson, its student, date, time and topic (and whether a package
// pays for it); the entry "PDF-договор"; one entry per template (its icon, name and kind, the
// default one marked), or "Word-шаблоны не найдены" without any; and "Отмена". Choosing an entry
// closes it with that choice. The templates are shown in the order given.
class ExportChoiceDialog : public DialogFrame
{
    Q_OBJECT

public:
    ExportChoiceDialog(QWidget *parent, const Student &student, const std::optional<Lesson> &lesson,
                       const QList<DocumentTemplateInfo> &templates, const QString &defaultPath);

    const std::optional<ExportChoice> &choice() const { return m_choice; }

private:
    RowButton *entry(const QString &icon, const QString &title, const QString &subtitle,
                     const QString &objectName);
    void addLessonHeader(const Student &student, const Lesson &lesson);
    void addDivider();

    std::optional<ExportChoice> m_choice;
};

} // namespace kalinor
