#pragma once

#include "documents/document_template_info.h"
#include "ui/kit/info_card.h"

class QLabel;
class QToolButton;

namespace kalinor {

class ElidedLabel;
class RowButton;

// The card of one template of the library: an icon (one for the built-in templates, another for
// the user's own), the display name and below it "По умолчанию", "Встроенный шаблон" or
// "Пользовательский шаблон". A press on the card asks for the preview; its menu button offers
// the actions that fit the template.
// Object names: the card's surface "template-card-<file name>", the menu button
// "template-menu-<file name>" (its items "template-menu-<file name>-menu-<key>", the keys
// "preview", "export", "default", "copy", then "restore" for a built-in template or "replace",
// "rename", "delete" for a user template).
class TemplateCard : public InfoCard
{
    Q_OBJECT

public:
    explicit TemplateCard(const DocumentTemplateInfo &info, QWidget *parent = nullptr);

    const DocumentTemplateInfo &info() const { return m_info; }
    // Shows the template (its name may have changed) and whether it is the default one.
    void showTemplate(const DocumentTemplateInfo &info, bool isDefault);

    RowButton *openButton() const { return m_open; }
    QToolButton *menuButton() const { return m_menu; }

Q_SIGNALS:
    void openClicked();
    void actionChosen(const QString &key);

private:
    DocumentTemplateInfo m_info;
    RowButton *m_open;
    QLabel *m_icon;
    ElidedLabel *m_name;
    QLabel *m_kind;
    QToolButton *m_menu;
};

} // namespace kalinor
