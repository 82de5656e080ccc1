/*
 * Builds the card of one template: a clickable row with icon, name and kind label, and a menu
 * button whose items depend on whether the template is built in. The card keeps its own copy of
 * the template info. `showTemplate` replaces that copy and updates the labels, and the menu's
 * items are produced by a lambda reading that copy. A press on the row is forwarded as
 * `openClicked`, and a chosen menu key as `actionChosen`.
 */
#include "template_card.h"

#include "ui/kit/action_menu.h"
#include "ui/kit/buttons.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/row_button.h"
#include "ui/kit/theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int iconSize = 28;

// Four items are common to every template. Built-in templates get one more, and user templates get
// three more. The first field of each item is the key.
QList<ActionMenuItem> menuItems(bool builtIn)
{
    QList<ActionMenuItem> items {
        {QStringLiteral("preview"), QStringLiteral("Предпросмотр"), QStringLiteral("visibility")},
        {QStringLiteral("export"), QStringLiteral("Сохранить DOCX для правки"),
         QStringLiteral("file_download")},
        {QStringLiteral("default"), QStringLiteral("Использовать по умолчанию"),
         QStringLiteral("star")},
        {QStringLiteral("copy"), QStringLiteral("Создать копию"), QStringLiteral("content_copy")},
    };
    if (builtIn) {
        items.append({QStringLiteral("restore"), QStringLiteral("Вернуть встроенный шаблон"),
                      QStringLiteral("restore")});
    } else {
        items.append({QStringLiteral("replace"), QStringLiteral("Заменить DOCX"),
                      QStringLiteral("find_replace")});
        items.append({QStringLiteral("rename"), QStringLiteral("Переименовать"),
                      QStringLiteral("drive_file_rename_outline")});
        items.append(
            {QStringLiteral("delete"), QStringLiteral("Удалить"), QStringLiteral("delete")});
    }
    return items;
}

} // namespace

// `m_icon`, `m_name` and `m_kind` are parented to `m_open`. This works because `m_open` is
// declared before them and so is created first.
TemplateCard::TemplateCard(const DocumentTemplateInfo &info, QWidget *parent)
    : InfoCard(4, parent)
    , m_info(info)
    , m_open(new RowButton(this))
    , m_icon(new QLabel(m_open))
    , m_name(new ElidedLabel({}, m_open))
    , m_kind(roleLabel({}, "caption", m_open))
    , m_menu(iconButton(QStringLiteral("more_vert"), QStringLiteral("Действия"), this))
{
    // Object names use only the file-name part of the path. For example, a path ending in
    // `letter.docx` gives `template-card-letter.docx`.
    const QString fileName = QFileInfo(info.path).fileName();
    m_open->setObjectName(QStringLiteral("template-card-") + fileName);
    m_menu->setObjectName(QStringLiteral("template-menu-") + fileName);
    m_name->setProperty("role", QStringLiteral("strong"));
    // The icon is chosen once from the constructor's template and is not changed by
    // `showTemplate`.
    m_icon->setPixmap(
        materialPixmap(info.isBuiltIn ? QStringLiteral("description") : QStringLiteral("edit_note"),
                       Theme::palette().primary, iconSize));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(m_kind);
    auto *inside = new QHBoxLayout(m_open);
    inside->setContentsMargins(12, 10, 12, 10);
    inside->setSpacing(12);
    inside->addWidget(m_icon, 0, Qt::AlignVCenter);
    inside->addLayout(texts, 1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_open, 1);
    row->addWidget(m_menu, 0, Qt::AlignVCenter);

    connect(m_open, &RowButton::clicked, this, &TemplateCard::openClicked);
    // The items are given as a lambda over `m_info` rather than as a list fixed now. After
    // `showTemplate` changes the template, the menu can therefore offer the items of the new one.
    attachActionMenu(
        m_menu, [this] { return menuItems(m_info.isBuiltIn); },
        [this](const QString &key) { Q_EMIT actionChosen(key); });
}

void TemplateCard::showTemplate(const DocumentTemplateInfo &info, bool isDefault)
{
    m_info = info;
    // The default mark outranks the built-in/user distinction, so a built-in default template
    // reads "По умолчанию".
    const QString kind = isDefault ? QStringLiteral("По умолчанию")
        : info.isBuiltIn           ? QStringLiteral("Встроенный шаблон")
                         : QStringLiteral("Пользовательский шаблон");
    // The text is reset only when the name differs, so repeated refreshes with the same name leave
    // the label untouched.
    if (m_name->fullText() != info.displayName)
        m_name->setFullText(info.displayName);
    m_kind->setText(kind);
    // The accessible name and description mirror the visible name and kind label.
    m_open->setAccessibleName(info.displayName);
    m_open->setAccessibleDescription(kind);
    // Which template the menu acts on, since every card has one.
    m_menu->setAccessibleDescription(info.displayName);
}

} // namespace kalinor
