/*
 * Builds the dialog for managing document templates. It holds a how-to card, the variable
 * catalogue with sample values, one card per template in the session's library, and a collapsible
 * editor for the quick PDF contract text. Card signals go to act(), which lets one action run at a
 * time through m_busy and picks the action by menu key in perform(). After any change,
 * showTemplates() reloads the session and rebuilds the card list, reusing cards by path. Save
 * writes the contract text through the session's inputs and accepts; if that fails, a snack bar
 * shows the error and the dialog stays open.
 */
#include "template_manager_dialog.h"

#include "ui/kit/dialog_run.h"
#include "documents/contract_document_service.h"
#include "documents/document_variable_samples.h"
#include "domain/errors.h"
#include "growing_text_edit.h"
#include "platform/native_dialogs.h"
#include "template_card.h"
#include "template_library_session.h"
#include "template_rename_dialog.h"
#include "ui/documents/docx_preview_dialog.h"
#include "ui/kit/buttons.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/row_button.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/kit/view_parts.h"
#include "variable_catalog.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

// Width handed to DialogFrame's constructor; heightMargin below is handed to limitHeight() in the
// constructor.
constexpr int managerWidth = 900;
constexpr int heightMargin = 160;
// Line bounds given to the contract's GrowingTextEdit: it starts at 6 lines and grows to at most
// 12.
constexpr int contractMinimumLines = 6;
constexpr int contractMaximumLines = 12;
// How long each snack bar notice of this dialog stays up, in milliseconds.
constexpr int noticeMs = 4000;

// How to put a variable into a Word template, step by step.
QWidget *howToCard(QWidget *parent)
{
    auto *card = new InfoCard(16, parent);
    auto *icon = new QLabel(card);
    icon->setPixmap(materialPixmap(QStringLiteral("lightbulb"), Theme::palette().primary, 24));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(roleLabel(QStringLiteral("Как изменить Word-шаблон"), "strong", card));
    auto *steps =
        new QLabel(QStringLiteral("1. В меню шаблона выберите «Сохранить DOCX для правки».\n"
                                  "2. Скопируйте переменную из списка ниже и вставьте её в Word.\n"
                                  "3. Сохраните документ и выберите «Заменить DOCX»."),
                   card);
    steps->setWordWrap(true);
    texts->addWidget(steps);
    // The row layout is installed on the card itself, with the icon pinned to the top and the text
    // column taking all spare width through stretch 1.
    auto *row = new QHBoxLayout(card);
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    return card;
}

// Keeps a TemplateLibrarySession and shows its template list as cards. After each showTemplates(),
// m_cardByPath and m_shown hold the same cards: the first keyed by template path, the second in
// display order. m_busy is shared by act() and importDocx(), so at most one of them waits on the
// user or the disk.
class TemplateManagerDialog : public DialogFrame
{
public:
    TemplateManagerDialog(DocumentInputs inputs, QWidget *parent);

private:
    // Reads the library again and shows it, keeping the scroll position; the focus goes to the
    // card of `focusPath` when the control that had it went away.
    void showTemplates(const QString &focusPath = {});
    void notify(const QString &text);
    void save();

    // Runs one card action, applying the busy guard, reporting errors and reloading the list.
    QCoro::Task<> act(DocumentTemplateInfo info, QString key);
    // Each action yields the path of the template to keep in view, or none when nothing
    // changed and the list stays as it is.
    QCoro::Task<std::optional<QString>> perform(DocumentTemplateInfo info, QString key);
    QCoro::Task<std::optional<QString>> preview(DocumentTemplateInfo info);
    QCoro::Task<std::optional<QString>> exportCopy(DocumentTemplateInfo info);
    QCoro::Task<std::optional<QString>> replace(DocumentTemplateInfo info);
    QCoro::Task<std::optional<QString>> rename(DocumentTemplateInfo info);
    QCoro::Task<> importDocx();

    // Source of the template list and of the document settings; showTemplates() calls reload() on
    // it before reading templates().
    TemplateLibrarySession m_session;
    QWidget *m_cardsBox = nullptr;
    QVBoxLayout *m_cards = nullptr;
    // Cards survive a reload under their template's path, so a card that had keyboard focus keeps
    // it.
    QHash<QString, TemplateCard *> m_cardByPath;
    QList<TemplateCard *> m_shown; // in the list's order
    GrowingTextEdit *m_contract = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_save = nullptr;
    bool m_busy = false; // an action waits for the user or the disk; another press is ignored
};

TemplateManagerDialog::TemplateManagerDialog(DocumentInputs inputs, QWidget *parent)
    : DialogFrame(QStringLiteral("Шаблоны документов"), managerWidth, parent)
    , m_session(std::move(inputs))
{
    setObjectName(QStringLiteral("template-manager-dialog"));
    limitHeight(heightMargin);

    // Made in reading order, which is the keyboard's order too.
    body()->addWidget(howToCard(this));
    // The second argument folds the catalogue at start; the user unfolds it through its header.
    body()->addWidget(new DocumentVariableCatalog(documentVariableSampleValues(), true, this));
    m_cardsBox = new QWidget(this);
    m_cardsBox->setObjectName(QStringLiteral("template-manager-cards"));
    m_cards = new QVBoxLayout(m_cardsBox);
    m_cards->setContentsMargins(0, 0, 0, 0);
    // Gap between the template cards is derived from the same 8 that InfoCard uses elsewhere in
    // this dialog.
    m_cards->setSpacing(InfoCard::spacingFor(8));
    body()->addWidget(m_cardsBox);

    const QString contractTitle = QStringLiteral("Текст быстрого PDF-договора");
    auto *contractCard = new InfoCard(8, this);
    // Created without a parent and handed to CollapsibleSection as the part that folds.
    auto *contractBox = new QWidget;
    auto *contractSection = new CollapsibleSection(contractTitle, contractBox, contractCard);
    contractSection->header()->setObjectName(QStringLiteral("template-manager-contract-toggle"));
    m_contract = new GrowingTextEdit(contractMinimumLines, contractMaximumLines, contractBox);
    m_contract->setObjectName(QStringLiteral("template-manager-contract"));
    m_contract->setAccessibleName(contractTitle);
    // Shows the stored contract text, or the service's default text when readSetting yields none.
    m_contract->setPlainText(m_session.inputs()
                                 .readSetting(ContractDocumentService::contractTextKey)
                                 .value_or(ContractDocumentService::defaultContractText()));
    auto *contractColumn = new QVBoxLayout(contractBox);
    contractColumn->setContentsMargins(12, 0, 12, 12);
    contractColumn->addWidget(m_contract);
    auto *contractCardColumn = new QVBoxLayout(contractCard);
    contractCardColumn->setContentsMargins(0, 0, 0, 0);
    contractCardColumn->addWidget(contractSection);
    body()->addWidget(contractCard);
    body()->addStretch(1);

    // Inserted at footer index 0, so it stands before Close and Save, which are appended after it.
    m_import =
        outlinedButton(QStringLiteral("Загрузить DOCX"), QStringLiteral("upload_file"), this);
    m_import->setObjectName(QStringLiteral("template-manager-import"));
    // Only Save is a default button, so Enter in the dialog triggers Save rather than Import or
    // Close, even when one of those has focus.
    m_import->setAutoDefault(false);
    m_close = textButton(QStringLiteral("Закрыть"), {}, this);
    m_close->setObjectName(QStringLiteral("template-manager-close"));
    m_close->setAutoDefault(false);
    m_save = filledButton(QStringLiteral("Сохранить"), {}, this);
    m_save->setObjectName(QStringLiteral("template-manager-save"));
    m_save->setDefault(true);
    footer()->insertWidget(0, m_import);
    footer()->addWidget(m_close);
    footer()->addWidget(m_save);
    // The returned task is not awaited here; importDocx catches library errors itself and shows
    // them.
    connect(m_import, &QPushButton::clicked, this, [this] { importDocx(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &TemplateManagerDialog::save);

    // On the first call m_shown is empty, so focusedPlace stays -1 and focus is not moved.
    showTemplates();
}

// Keeps the scroll offset, reuses the cards by path and rebuilds the layout and tab chain in list
// order.
void TemplateManagerDialog::showTemplates(const QString &focusPath)
{
    // Read before anything changes, so the same offset can be restored after the list is rebuilt.
    QScrollBar *scroll = findChild<QScrollArea *>()->verticalScrollBar();
    const int position = scroll->value();
    try {
        // When reload throws, the old cards stay exactly as they were and only the message
        // appears.
        m_session.reload();
    } catch (const Error &error) {
        notify(error.message());
        return;
    }
    // Where the keyboard was among the cards, for when its card goes.
    const QWidget *focused = focusWidget();
    // Index of the card that holds focus, or -1 when focus is elsewhere (for example in the
    // contract editor); with -1 the focus is left alone.
    qsizetype focusedPlace = -1;
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i]->isAncestorOf(focused))
            focusedPlace = i;
    }

    const QString defaultPath = m_session.defaultPath();
    QHash<QString, TemplateCard *> kept;
    QList<TemplateCard *> shown;
    for (const DocumentTemplateInfo &info : m_session.templates()) {
        // take() removes the card from m_cardByPath, so after the loop that hash holds only the
        // cards whose templates are gone.
        TemplateCard *card = m_cardByPath.take(info.path);
        if (!card) {
            card = new TemplateCard(info, m_cardsBox);
            // The lambdas read card->info() when pressed, not the info value from the time the
            // card was created.
            connect(card, &TemplateCard::openClicked, this,
                    [this, card] { act(card->info(), QStringLiteral("preview")); });
            connect(card, &TemplateCard::actionChosen, this,
                    [this, card](const QString &key) { act(card->info(), key); });
        }
        // The second argument is true only for the card whose path equals the session's default
        // path.
        card->showTemplate(info, info.path == defaultPath);
        kept.insert(info.path, card);
        shown.append(card);
    }
    // Cards whose templates disappeared are handed to discardLater rather than deleted here.
    for (TemplateCard *gone : std::as_const(m_cardByPath))
        discardLater(gone);
    m_cardByPath = std::move(kept);
    // Deletes only the QLayoutItem wrappers; the card widgets themselves survive and are added
    // back below in the new order.
    while (m_cards->count() > 0)
        delete m_cards->takeAt(0);
    QList<QWidget *> stops;
    for (TemplateCard *card : std::as_const(shown)) {
        m_cards->addWidget(card);
        card->show();
        // Each card contributes its open button and then its menu button, so Tab walks card by
        // card. The chain starts after whatever precedes m_cardsBox.
        stops << card->openButton() << card->menuButton();
    }
    if (!stops.isEmpty())
        chainTabStops(tabPredecessor(m_cardsBox), stops);
    m_shown = std::move(shown);

    // The keyboard stays with the template acted on (under its new name, or its copy), or with
    // the card that took the place of a deleted one.
    if (focusedPlace >= 0 && !m_shown.isEmpty()) {
        // Example: focus was on the third card (index 2), and that template was deleted. Its path
        // is no longer in m_cardByPath, so the focus goes to m_shown[min(2, size - 1)]: the card
        // that moved into its place, or the last card when the deleted one was last. An empty
        // focusPath also finds no card.
        TemplateCard *card = m_cardByPath.value(focusPath);
        if (!card)
            card = m_shown[std::min(focusedPlace, m_shown.size() - 1)];
        card->menuButton()->setFocus(Qt::OtherFocusReason);
    }
    // The list may be as long as before only once the body has been laid out again.
    scroll->setValue(position);
    // The zero-delay timer runs after the pending layout pass. It is tied to the scroll bar, so it
    // is dropped if the scroll bar is destroyed first.
    QTimer::singleShot(0, scroll, [scroll, position] { scroll->setValue(position); });
}

void TemplateManagerDialog::notify(const QString &text)
{
    SnackBar::show(this, text, noticeMs);
}

// Stores the contract text and closes the dialog with accept.
void TemplateManagerDialog::save()
{
    try {
        m_session.inputs().saveSetting(ContractDocumentService::contractTextKey,
                                       m_contract->toPlainText());
    } catch (const Error &error) {
        // On failure the dialog stays open with the typed text intact.
        notify(error.message());
        return;
    }
    accept();
}

// Entry point for every card signal. It wraps perform() with the busy guard, the check that the
// dialog still exists, and error reporting.
QCoro::Task<> TemplateManagerDialog::act(DocumentTemplateInfo info, QString key)
{
    // A second press while a preview, file or rename dialog is still open is dropped, not queued.
    if (m_busy)
        co_return;
    m_busy = true;
    // The dialog can be destroyed while perform() is suspended, so after resuming, members are
    // touched only if this pointer is still set.
    QPointer<TemplateManagerDialog> self(this);
    std::optional<QString> changed;
    QString failure;
    try {
        changed = co_await perform(info, key);
    } catch (const Error &error) {
        failure = error.message();
    }
    // When the dialog is gone, the coroutine ends without touching m_busy or any other member.
    if (!self)
        co_return;
    m_busy = false;
    // An error takes precedence over a result. A returned path reloads the list and keeps that
    // template's card in view; nullopt leaves the list untouched.
    if (!failure.isEmpty())
        notify(failure);
    else if (changed)
        showTemplates(*changed);
}

// Picks the action by menu key. preview, export, replace and rename await a dialog and return that
// action's result. default, copy, restore and delete run at once and throw library errors up to
// act(). A key that matches nothing falls through and returns info.path, which reloads the list.
QCoro::Task<std::optional<QString>> TemplateManagerDialog::perform(DocumentTemplateInfo info,
                                                                   QString key)
{
    if (key == QStringLiteral("preview"))
        co_return co_await preview(info);
    if (key == QStringLiteral("export"))
        co_return co_await exportCopy(info);
    if (key == QStringLiteral("replace"))
        co_return co_await replace(info);
    if (key == QStringLiteral("rename"))
        co_return co_await rename(info);
    if (key == QStringLiteral("default")) {
        m_session.useAsDefault(info);
    } else if (key == QStringLiteral("copy")) {
        const DocumentTemplateInfo copied = m_session.copy(info);
        notify(QStringLiteral("Создана копия «") + copied.displayName + QStringLiteral("»"));
        // Returns the copy's path, so the keyboard focus moves to the new card.
        co_return copied.path;
    } else if (key == QStringLiteral("restore")) {
        m_session.service().restoreBuiltInTemplate(info);
        notify(QStringLiteral("Встроенный шаблон восстановлен"));
    } else if (key == QStringLiteral("delete")) {
        // After deletion info.path is no longer listed, so showTemplates() falls back to the card
        // that took the deleted card's place.
        m_session.remove(info);
    }
    co_return info.path;
}

// Previewing changes nothing, so it always yields nullopt and the list is not reloaded.
QCoro::Task<std::optional<QString>> TemplateManagerDialog::preview(DocumentTemplateInfo info)
{
    co_await showDocumentPreviewDialog(this, m_session.previewInputs(info));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TemplateManagerDialog::exportCopy(DocumentTemplateInfo info)
{
    QPointer<TemplateManagerDialog> self(this);
    QCoro::Task<std::optional<QString>> asking =
        showSaveFileDialog(info.displayName + QStringLiteral(".docx"),
                           QStringLiteral("Word Document (*.docx)|*.docx"), this);
    const std::optional<QString> target = co_await std::move(asking);
    // Nothing is exported when the save dialog was cancelled or this dialog was destroyed while it
    // was open.
    if (!self || !target)
        co_return std::nullopt;
    // The save dialog has asked before a file there is replaced.
    m_session.exportTo(info, *target);
    announceSavedFile(this, QStringLiteral("DOCX сохранён для правки: ") + *target, *target);
    // Exporting leaves the library as it was, so the list is not reloaded.
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TemplateManagerDialog::replace(DocumentTemplateInfo info)
{
    // Same pattern as exportCopy: the native picker is awaited, and the dialog's survival is
    // checked before the session is used.
    QPointer<TemplateManagerDialog> self(this);
    QCoro::Task<std::optional<QString>> picking = pickDocxPath(this);
    const std::optional<QString> source = co_await std::move(picking);
    if (!self || !source)
        co_return std::nullopt;
    m_session.service().replaceTemplate(*source, info);
    notify(QStringLiteral("Файл шаблона заменён"));
    // Returns the same path, so the card is refreshed and keeps focus.
    co_return info.path;
}

QCoro::Task<std::optional<QString>> TemplateManagerDialog::rename(DocumentTemplateInfo info)
{
    QPointer<TemplateManagerDialog> self(this);
    QCoro::Task<std::optional<QString>> asking = askTemplateName(this, info.displayName);
    const std::optional<QString> name = co_await std::move(asking);
    if (!self || !name)
        co_return std::nullopt;
    // The session's rename yields the template's new info; its path may differ from info.path and
    // becomes the focus target.
    co_return m_session.rename(*name, info).path;
}

// Imports a chosen DOCX as a new template and focuses its card.
QCoro::Task<> TemplateManagerDialog::importDocx()
{
    // Shares m_busy with act(), so importing cannot start while a card action waits, or the other
    // way round.
    if (m_busy)
        co_return;
    m_busy = true;
    QPointer<TemplateManagerDialog> self(this);
    QCoro::Task<std::optional<QString>> picking = pickDocxPath(this);
    const std::optional<QString> source = co_await std::move(picking);
    if (!self)
        co_return;
    // Cleared as soon as the picker returns, because the import below runs without waiting.
    m_busy = false;
    if (!source)
        co_return;
    try {
        // When importTemplate yields none, the list is not reloaded and nothing is announced.
        if (const std::optional<DocumentTemplateInfo> added =
                m_session.service().importTemplate(*source))
            showTemplates(added->path);
    } catch (const Error &error) {
        notify(error.message());
    }
}

} // namespace

QCoro::Task<> showDocumentTemplateManagerDialog(QWidget *parent, DocumentInputs inputs)
{
    return runUntilClosed(new TemplateManagerDialog(std::move(inputs), parent));
}

} // namespace kalinor
