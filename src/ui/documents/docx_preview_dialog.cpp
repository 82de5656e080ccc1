/*
 * Shows a Word template filled with the given values as a page, and lets the user map unknown
 * tokens to variables. The constructor fills the body, puts the sheet and a spacer into the
 * frame's column, adds the footer buttons and then calls rebuild. rebuild reads the template
 * through DocumentTemplateService with the current mappings. Each mapping choice updates
 * m_inputs.mappings, passes the whole map to mappingsChanged and rebuilds. showError sets the
 * error text and whether "Создать DOCX" is enabled. The sheet and m_sheetRoom stand in for each
 * other, so the dialog keeps the same room whether the template could be read or not.
 */
#include "docx_preview_dialog.h"

#include "document_sheet.h"
#include "documents/document_template_service.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_errors.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialog_run.h"
#include "ui/kit/theme.h"
#include "variable_catalog.h"
#include "variable_mapping_card.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace kalinor {

namespace {

constexpr int dialogMaxWidth = 820;
// Example: a window 700 high gives 480, a window 400 high gives 300 and a window 1000 high gives
// 620.
constexpr int heightBelowWindow = 220; // the least height: the window's less this...
constexpr int leastHeight = 300; // ...kept to 300...620
constexpr int mostLeastHeight = 620;
constexpr int heightMargin = 170; // the greatest height: the window's less this

// The Word preview: the filled template on a sheet, the foreign tokens to map, and the way to
// generation when nothing stands in its way.
class DocxPreviewDialog : public DialogFrame
{
public:
    DocxPreviewDialog(QWidget *parent, DocxPreviewInputs inputs)
        : DialogFrame(QStringLiteral("Предпросмотр · ") + inputs.templateInfo.displayName,
                      dialogMaxWidth, parent)
        , m_inputs(std::move(inputs))
        , m_service(m_inputs.documentsFolder)
        , m_error(new QLabel(this))
        , m_card(new VariableMappingCard(this))
        , m_sheet(new DocumentSheet(this))
        , m_variables(outlinedButton(QStringLiteral("Переменные"), {}, this))
        , m_close(textButton(QStringLiteral("Закрыть"), {}, this))
    {
        setObjectName(QStringLiteral("docx-preview-dialog"));
        limitHeight(heightMargin);

        auto *info = roleLabel(
            QStringLiteral("Упрощённый просмотр. Итоговый DOCX сохраняет оформление Word."),
            "muted", this);
        info->setWordWrap(true);
        body()->addWidget(info);
        m_error->setObjectName(QStringLiteral("docx-preview-error"));
        m_error->setProperty("role", QStringLiteral("error"));
        m_error->setWordWrap(true);
        m_error->hide();
        body()->addWidget(m_error);
        m_card->hide();
        body()->addWidget(m_card);
        body()->addStretch(1);
        // Without a parent the window height counts as 0, so the least height is 300.
        placeSheet(parent ? parent->window()->height() : 0);
        connect(m_card, &VariableMappingCard::mappingChosen, this,
                &DocxPreviewDialog::chooseMapping);

        m_variables->setObjectName(QStringLiteral("docx-preview-variables"));
        m_variables->setAutoDefault(false);
        m_close->setObjectName(QStringLiteral("docx-preview-close"));
        m_close->setAutoDefault(false);
        footer()->addWidget(m_variables);
        footer()->addWidget(m_close);
        connect(m_variables, &QPushButton::clicked, this, [this] {
            showingErrors(this, showDocumentVariablesHelpDialog(this, m_inputs.values));
        });
        connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
        // Without generation m_generate stays null, and showError checks for that.
        if (m_inputs.allowGenerate) {
            m_generate = filledButton(QStringLiteral("Создать DOCX"), {}, this);
            m_generate->setObjectName(QStringLiteral("docx-preview-generate"));
            m_generate->setDefault(true);
            footer()->addWidget(m_generate);
            connect(m_generate, &QPushButton::clicked, this, &QDialog::accept);
        }
        // rebuild comes last because it uses m_sheetRoom, which placeSheet creates, and
        // m_generate, which is set just above.
        rebuild();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        DialogFrame::showEvent(event);
        // Without tokens to map the page is the first thing to read.
        if (m_card->isHidden() && m_sheet->isVisible())
            m_sheet->setFocus(Qt::TabFocusReason);
    }

private:
    // The sheet fills the height between the body above it and the buttons, scrolling on its
    // own. It asks for the dialog's least height, so that the frame grows the dialog to at least
    // that (and at most to its limit); without a sheet an empty space asks for the same.
    void placeSheet(int windowHeight)
    {
        const int least =
            std::clamp(windowHeight - heightBelowWindow, leastHeight, mostLeastHeight);
        auto *column = static_cast<QVBoxLayout *>(layout());
        for (int i = 0; i < column->count(); ++i) {
            // A scroll area in the column stops stretching, so the spare height goes to the sheet.
            if (qobject_cast<QScrollArea *>(column->itemAt(i)->widget()))
                column->setStretch(i, 0); // the body keeps to its content
        }
        m_sheet->setPreferredHeight(least);
        m_sheet->hide();
        // The sheet and its spacer go before the column's last item, the sheet with stretch 1. The
        // sheet starts hidden until rebuild has data for it.
        column->insertWidget(column->count() - 1, m_sheet, 1);
        m_sheetRoom = new QSpacerItem(0, least, QSizePolicy::Minimum, QSizePolicy::Expanding);
        column->insertSpacerItem(column->count() - 1, m_sheetRoom);
    }

    // Reads the template again with the current mappings: its foreign tokens and the sheet.
    void rebuild()
    {
        // Both reads share one try block. If the first throws, no tokens and no page are shown. If
        // the second throws, the unknown tokens are still shown next to the error.
        std::optional<QString> failure;
        QStringList unknown;
        std::optional<DocumentPreviewData> data;
        try {
            unknown = m_service.findUnknownVariablesInTemplate(m_inputs.templateInfo.path,
                                                               m_inputs.mappings);
            data = m_service.previewDocument(m_inputs.values, m_inputs.templateInfo.path,
                                             m_inputs.mappings);
        } catch (const Error &error) {
            failure = error.message();
        }
        m_card->setTokens(unknown);
        m_card->setVisible(!unknown.isEmpty());
        if (data)
            m_sheet->setData(*data);
        m_sheet->setVisible(data.has_value());
        // While the sheet shows, the spacer shrinks to a fixed zero. While the sheet is hidden,
        // the spacer takes the sheet's preferred height and expands, so the dialog does not shrink
        // around the error.
        m_sheetRoom->changeSize(0, data ? 0 : m_sheet->sizeHint().height(), QSizePolicy::Minimum,
                                data ? QSizePolicy::Fixed : QSizePolicy::Expanding);
        layout()->invalidate();
        // An empty string clears and hides the error left from an earlier rebuild.
        showError(failure.value_or(QString()));
    }

    void chooseMapping(const QString &token, const QString &variable)
    {
        // The choice is applied before it is stored, and rebuild runs even if storing fails, so
        // the preview always shows the choice.
        setDocumentVariableMapping(m_inputs.mappings, token, variable);
        std::optional<QString> storing;
        try {
            if (m_inputs.mappingsChanged)
                m_inputs.mappingsChanged(m_inputs.mappings);
        } catch (const Error &error) {
            storing = error.message();
        }
        rebuild();
        // The storing error is shown after rebuild, because rebuild's own showError would
        // otherwise clear it.
        if (storing)
            showError(*storing);
    }

    void showError(const QString &text)
    {
        // Only a changed text is set and announced, so rebuilding with the same error does not
        // announce it again.
        if (text != m_error->text()) {
            m_error->setText(text);
            announce(m_error, text);
        }
        m_error->setVisible(!text.isEmpty());
        if (m_generate)
            m_generate->setEnabled(text.isEmpty() && m_card->tokens().isEmpty());
    }

    DocxPreviewInputs m_inputs;
    DocumentTemplateService m_service;
    QLabel *m_error;
    VariableMappingCard *m_card;
    DocumentSheet *m_sheet;
    QPushButton *m_variables;
    QPushButton *m_close;
    QPushButton *m_generate = nullptr;
    QSpacerItem *m_sheetRoom = nullptr;
};

QCoro::Task<bool> runPreview(DocxPreviewDialog *dialog)
{
    // Yields true only when the dialog was accepted, which only "Создать DOCX" does.
    const int result = co_await runDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace

QCoro::Task<bool> showDocumentPreviewDialog(QWidget *parent, DocxPreviewInputs inputs)
{
    return runPreview(new DocxPreviewDialog(parent, std::move(inputs)));
}

} // namespace kalinor
