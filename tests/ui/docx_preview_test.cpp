/*
 * Renders Word templates in the preview dialog: each test writes a minimal DOCX package with the
 * given body XML into the fixture's folder, opens the preview as a coroutine task and inspects the
 * rendered QTextDocument, the error label, the mapping card and the buttons by object name.
 * Variables are filled from documentVariableSampleValues, and every mapping the dialog reports is
 * appended to `reported`. Tests expect the task to yield true after "docx-preview-generate" and
 * false after "docx-preview-close", which closeWith returns. TearDown closes dialogs and settles
 * events before dropping the task so no test leaves the flow suspended.
 */
#include "ui/documents/docx_preview_dialog.h"

#include "documents/document_template_service.h"
#include "documents/document_variable_samples.h"
#include "documents/docx_test_support.h"
#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "ui/documents/document_sheet.h"
#include "ui/documents/variable_mapping_card.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/select_field.h"
#include "ui/kit/select_popup.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>

#include <optional>

namespace kalinor::test {
namespace {

constexpr auto sampleName = "Иванов Иван Сергеевич"; // {student_full_name} among the samples

// The Word preview over a shown window, on templates written into the test's folder.
class DocxPreviewTest : public DialogScreenTest
{
protected:
    // A test that stopped half-way leaves no dialog waiting.
    void TearDown() override
    {
        // Dialogs are closed and events settled before the task is dropped, and the base TearDown
        // runs last.
        closeOpenDialogs();
        settle();
        task.reset();
        DialogScreenTest::TearDown();
    }

    // A package with the given body of the main document.
    QString wordFile(const char *name, const char *bodyXml)
    {
        // Written into m_dir, the same folder that inputsFor passes as the documents folder.
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        writeZip(path, minimalPackage(bodyXml));
        return path;
    }

    DocxPreviewInputs inputsFor(const QString &path, bool allowGenerate = true)
    {
        DocxPreviewInputs inputs;
        inputs.documentsFolder = m_dir.path();
        // "Шаблон" is the display name the title shows, as in "Предпросмотр · Шаблон".
        inputs.templateInfo = {utf8("Шаблон"), path, false, std::nullopt};
        // Sample values fill known tokens, so {student_full_name} shows as sampleName.
        inputs.values = documentVariableSampleValues();
        // Each reported change is appended, so a single choice of mapping leaves exactly one
        // entry.
        inputs.mappingsChanged = [this](const DocumentVariableMappings &mappings) {
            reported.append(mappings);
        };
        // With false the dialog has no "docx-preview-generate" button at all, not a disabled one.
        inputs.allowGenerate = allowGenerate;
        return inputs;
    }

    // Opens the preview of the file; the dialog is then `dialog()`.
    void open(const QString &path, bool allowGenerate = true)
    {
        task.emplace(showDocumentPreviewDialog(window.get(), inputsFor(path, allowGenerate)));
        settle();
        // The preview must exist once events settle; the later helpers all look things up inside
        // it.
        ASSERT_NE(dialog(), nullptr);
    }

    DialogFrame *dialog() const
    {
        // Found by object name whether shown or not.
        return window->findChild<DialogFrame *>(QStringLiteral("docx-preview-dialog"));
    }

    DocumentSheet *sheet() const { return child<DocumentSheet>(dialog(), "docx-preview-sheet"); }
    QPushButton *button(const char *name) const { return child<QPushButton>(dialog(), name); }
    QLabel *error() const { return child<QLabel>(dialog(), "docx-preview-error"); }
    VariableMappingCard *card() const
    {
        return child<VariableMappingCard>(dialog(), "docx-preview-unknown");
    }

    // What the dialog yields once it is closed with `buttonName`.
    bool closeWith(const char *buttonName)
    {
        QTest::mouseClick(button(buttonName), Qt::LeftButton);
        // Returns what the dialog's task yields after the click closes it.
        return waitForTask(std::move(*task));
    }

    std::optional<QCoro::Task<bool>> task;
    QList<DocumentVariableMappings> reported;
};

// The first text fragment of a block: its text format.
QTextCharFormat firstFormat(const QTextBlock &block)
{
    // Used on blocks that have text; the first fragment's format is that of the run opening the
    // paragraph.
    return block.begin().fragment().charFormat();
}

// Each paragraph shows its runs with their own look; what the tags say, not what a value switches
// off, decides (a bold switched off is bold).
TEST_F(DocxPreviewTest, ParagraphsShowTheirRunsFormatting)
{
    struct Case
    {
        const char *paragraph;
        const char *text;
        int pixelSize;
        int weight;
        bool italic;
        bool underline;
        Qt::Alignment alignment;
    };
    // A w:sz of 72 is expected at 22 pixels and 10 at 9, while runs without w:sz stay at 12. w:tab
    // becomes "\t" and w:br becomes U+2028, a line break inside the same block. The last case's
    // escaped entities must come out as literal characters, with "&amp;amp;" read once to "&amp;".
    const Case cases[] = {
        {R"(<w:p><w:r><w:rPr><w:b w:val="0"/></w:rPr><w:t>Жирный</w:t></w:r></w:p>)", "Жирный", 12,
         700, false, false, Qt::AlignLeft},
        {R"(<w:p><w:r><w:rPr><w:sz w:val="72"/></w:rPr><w:t>Крупный</w:t></w:r></w:p>)", "Крупный",
         22, 400, false, false, Qt::AlignLeft},
        {R"(<w:p><w:r><w:rPr><w:sz w:val="10"/></w:rPr><w:t>Мелкий</w:t></w:r></w:p>)", "Мелкий", 9,
         400, false, false, Qt::AlignLeft},
        {R"(<w:p><w:r><w:rPr><w:i/><w:u w:val="single"/></w:rPr><w:t>Курсив</w:t></w:r></w:p>)",
         "Курсив", 12, 400, true, true, Qt::AlignLeft},
        {R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t>Центр</w:t></w:r></w:p>)", "Центр",
         12, 400, false, false, Qt::AlignHCenter},
        {R"(<w:p><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:t>Справа</w:t></w:r></w:p>)", "Справа",
         12, 400, false, false, Qt::AlignRight},
        {R"(<w:p><w:pPr><w:jc w:val="both"/></w:pPr><w:r><w:t>По ширине</w:t></w:r></w:p>)",
         "По ширине", 12, 400, false, false, Qt::AlignJustify},
        {R"(<w:p><w:r><w:t>а</w:t><w:tab/><w:t>б</w:t><w:br/><w:t>в</w:t></w:r></w:p>)",
         "а\tб\u2028в", 12, 400, false, false, Qt::AlignLeft},
        // The user's text is shown as it stands, never read as markup.
        {R"(<w:p><w:r><w:t>&lt;b&gt;не тег&lt;/b&gt; &amp;amp;</w:t></w:r></w:p>)",
         "<b>не тег</b> &amp;", 12, 400, false, false, Qt::AlignLeft},
    };
    // All cases go into one document, so block order equals case order and one open serves them
    // all.
    QByteArray body;
    for (const Case &c : cases)
        body += c.paragraph;
    open(wordFile("formats.docx", body.constData()));
    QTextDocument *document = sheet()->document();
    // One block per paragraph; a mismatch would misalign every following case.
    ASSERT_EQ(document->blockCount(), int(std::size(cases)));
    QTextBlock block = document->begin();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paragraph);
        EXPECT_EQ(block.text(), utf8(c.text));
        const QTextCharFormat format = firstFormat(block);
        EXPECT_EQ(format.font().pixelSize(), c.pixelSize);
        EXPECT_EQ(format.fontWeight(), c.weight);
        EXPECT_EQ(format.fontItalic(), c.italic);
        EXPECT_EQ(format.fontUnderline(), c.underline);
        // Every paragraph shares the same family, colour, 135 proportional line height and 9
        // bottom margin, whatever its runs say.
        EXPECT_EQ(format.fontFamilies().toStringList(), QStringList {QStringLiteral("Roboto")});
        EXPECT_EQ(format.foreground().color(), QColor(17, 24, 39));
        // The mask drops any vertical alignment bits so only the horizontal alignment is compared.
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.alignment);
        EXPECT_EQ(block.blockFormat().lineHeightType(), QTextBlockFormat::ProportionalHeight);
        EXPECT_EQ(block.blockFormat().lineHeight(), 135);
        EXPECT_EQ(block.blockFormat().bottomMargin(), 9);
        block = block.next();
    }
}

// Runs of one paragraph keep their own looks side by side; an empty paragraph is a 12 high gap.
TEST_F(DocxPreviewTest, RunsShareAParagraphAndAnEmptyParagraphIsAGap)
{
    open(wordFile(
        "runs.docx",
        R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Кто: </w:t></w:r>)"
        R"(<w:r><w:t>ученик</w:t></w:r></w:p><w:p/><w:p><w:r><w:t>Конец</w:t></w:r></w:p>)"));
    QTextDocument *document = sheet()->document();
    ASSERT_EQ(document->blockCount(), 3);
    const QTextBlock first = document->begin();
    EXPECT_EQ(first.text(), utf8("Кто: ученик"));
    QList<std::pair<QString, int>> fragments;
    // QTextDocument splits a block into fragments where the character format changes, so the bold
    // and plain runs give two fragments, each with its own weight.
    for (auto it = first.begin(); !it.atEnd(); ++it)
        fragments.append({it.fragment().text(), it.fragment().charFormat().fontWeight()});
    EXPECT_EQ(fragments,
              (QList<std::pair<QString, int>> {{utf8("Кто: "), 700}, {utf8("ученик"), 400}}));
    const QTextBlock gap = first.next();
    EXPECT_EQ(gap.text(), QString());
    // The empty paragraph becomes a fixed-height line of 12 rather than taking the height of a
    // font line.
    EXPECT_EQ(gap.blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
    EXPECT_EQ(gap.blockFormat().lineHeight(), 12);
    // What follows starts 12 lower (the layout's own box of the line may be taller).
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    // Measures the real distance between the tops of the two blocks, since the gap block's own box
    // may be taller than 12.
    EXPECT_EQ(layout->blockBoundingRect(gap.next()).top() - layout->blockBoundingRect(gap).top(),
              12);
}

// A table is a grid as wide as its longest row: a shorter row ends in an empty cell.
TEST_F(DocxPreviewTest, ShortRowsOfATableArePaddedWithEmptyCells)
{
    open(wordFile("table.docx",
                  "<w:p><w:r><w:t>До</w:t></w:r></w:p>"
                  "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A1</w:t></w:r></w:p></w:tc>"
                  "<w:tc><w:p><w:r><w:rPr><w:b/></w:rPr><w:t>B1</w:t></w:r></w:p></w:tc></w:tr>"
                  "<w:tr><w:tc><w:p><w:r><w:t>A2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                  "<w:p><w:r><w:t>После</w:t></w:r></w:p>"));
    QTextDocument *document = sheet()->document();
    QList<QTextTable *> tables;
    // Only direct children of the root frame are searched, which is where a top-level table sits.
    for (QTextFrame *frame : document->rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables.append(table);
    }
    ASSERT_EQ(tables.size(), 1);
    QTextTable *table = tables.front();
    ASSERT_EQ(table->rows(), 2);
    ASSERT_EQ(table->columns(), 2);
    // Selects from the cell's first to its last position, so an empty cell yields an empty string.
    const auto cellText = [&](int row, int column) {
        QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
        cursor.setPosition(table->cellAt(row, column).lastPosition(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), QStringLiteral("A1"));
    EXPECT_EQ(cellText(0, 1), QStringLiteral("B1"));
    EXPECT_EQ(cellText(1, 0), QStringLiteral("A2"));
    // The second row had one cell; the grid is two wide, so its second cell exists and is empty.
    EXPECT_EQ(cellText(1, 1), QString());
    // The bold run inside a cell keeps its weight like a run in a paragraph.
    EXPECT_EQ(firstFormat(table->cellAt(0, 1).firstCursorPosition().block()).fontWeight(), 700);
    const QTextTableFormat format = table->format();
    EXPECT_EQ(format.cellPadding(), 8);
    EXPECT_EQ(format.border(), 1);
    EXPECT_EQ(format.bottomMargin(), 12);
    // The paragraph before the table stays first in the document's text.
    EXPECT_EQ(document->toPlainText().split(QLatin1Char('\n')).front(), utf8("До"));
    EXPECT_TRUE(document->toPlainText().contains(utf8("После")));
}

// A body with nothing but the section's properties shows an empty page of full height.
TEST_F(DocxPreviewTest, OnlySectionPropertiesGiveAnEmptySheet)
{
    open(wordFile("empty.docx", R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)"));
    EXPECT_TRUE(sheet()->isVisible());
    // No paragraphs means an empty document, yet the sheet is shown and generation stays allowed.
    EXPECT_TRUE(sheet()->document()->isEmpty());
    EXPECT_FALSE(error()->isVisible());
    EXPECT_FALSE(card()->isVisible());
    EXPECT_TRUE(button("docx-preview-generate")->isEnabled());
    // The page keeps its full height of 780 even with no content; its width is at most 690.
    const QRect page = sheet()->pageRect();
    EXPECT_EQ(page.height(), 780);
    EXPECT_LE(page.width(), 690);
    // The text area sits inside the page with margins of 54 left and right and 58 top and bottom.
    EXPECT_EQ(child<QTextEdit>(dialog(), "docx-preview-text")->geometry(),
              page.adjusted(54, 58, -54, -58));
}

// A file that cannot be previewed says why inside the dialog, without a sheet and without a way
// to generate.
TEST_F(DocxPreviewTest, UnreadableFilesShowTheReason)
{
    struct Case
    {
        const char *name;
        QList<ZipPart> parts; // none: a text file, not an archive
        const char *message; // the start of the shown text
    };
    const Case cases[] = {
        {"not_a_docx.docx", {}, "Не удалось прочитать DOCX. Выберите исправный файл Word."},
        {"no_document.docx",
         {{QStringLiteral("word/styles.xml"), "<w:styles/>"}},
         "В DOCX отсутствует основной документ Word."},
        {"malformed.docx",
         {{QStringLiteral("word/document.xml"), "<w:document><w:body><w:p></w:body>"}},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_dir.filePath(QString::fromUtf8(c.name));
        // No parts means a plain text file is written instead of an archive.
        if (c.parts.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("Просто текст, не архив.");
        } else {
            writeZip(path, c.parts);
        }
        open(path);
        EXPECT_TRUE(error()->isVisible());
        EXPECT_FALSE(error()->text().isEmpty());
        EXPECT_TRUE(error()->text().startsWith(utf8(c.message))) << qPrintable(error()->text());
        // The error's accessible description equals its text, so a screen reader reads the reason.
        EXPECT_EQ(descriptionOf(error()), error()->text());
        EXPECT_FALSE(sheet()->isVisible());
        EXPECT_FALSE(button("docx-preview-generate")->isEnabled());
        // An unreadable file can only be closed, and closing yields false.
        EXPECT_FALSE(closeWith("docx-preview-close"));
        // Events settle between cases before the next preview is opened.
        settle();
    }
}

// Mapping the only foreign token takes the warning away, fills the token's place with the
// variable's value and lets the document be generated.
TEST_F(DocxPreviewTest, MappingTheOnlyForeignTokenEnablesGeneration)
{
    open(wordFile("foreign.docx", "<w:p><w:r><w:t>Клиент: {client_name}</w:t></w:r></w:p>"));
    VariableMappingCard *warning = card();
    ASSERT_TRUE(warning->isVisible());
    // The header counts the foreign tokens, here one.
    EXPECT_EQ(warning->header()->text(), utf8("Переменные другого формата: 1"));
    EXPECT_FALSE(warning->isExpanded());
    // An unmapped token is shown as written in the template.
    EXPECT_EQ(sheet()->document()->toPlainText(), utf8("Клиент: {client_name}"));
    EXPECT_FALSE(button("docx-preview-generate")->isEnabled());

    QTest::mouseClick(warning->header(), Qt::LeftButton);
    auto *field = child<SelectField>(dialog(), "docx-preview-map-client_name");
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->label(), QStringLiteral("{client_name}"));
    // The list has 41 items, long enough to scroll in a popup at most 260 high.
    ASSERT_EQ(field->count(), 41);
    const QString choice = utf8("ФИО ученика · {student_full_name}");
    // Items read as the variable's label, " · ", then the variable in braces.
    ASSERT_GE(field->findText(choice), 0) << "the items read as label · variable";

    field->setFocus();
    // Space on the focused field opens its list as the active popup; Escape closes it without
    // choosing.
    QTest::keyClick(field, Qt::Key_Space);
    auto *popup = qobject_cast<SelectPopup *>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_LE(popup->height(), 260);
    EXPECT_GT(popup->list()->verticalScrollBar()->maximum(), 0) << "the long list scrolls";
    QTest::keyClick(popup, Qt::Key_Escape);
    settle();

    chooseItem(field, choice);
    settle();
    const DocumentVariableMappings expected {
        {QStringLiteral("{client_name}"), QStringLiteral("{student_full_name}")}};
    // One choice gives exactly one report, holding that single mapping.
    EXPECT_EQ(reported, QList<DocumentVariableMappings> {expected});
    // With no token left unmapped the card is hidden and generation becomes possible.
    EXPECT_FALSE(card()->isVisible());
    // The token's place now holds the sample value of {student_full_name}.
    EXPECT_EQ(sheet()->document()->toPlainText(), utf8("Клиент: ") + utf8(sampleName));
    EXPECT_FALSE(error()->isVisible());
    EXPECT_TRUE(button("docx-preview-generate")->isEnabled());
    EXPECT_TRUE(closeWith("docx-preview-generate"));
}

// With several tokens, mapping one leaves the others in the card, which stays open.
TEST_F(DocxPreviewTest, MappingOneOfSeveralTokensKeepsTheRest)
{
    open(wordFile("two.docx", "<w:p><w:r><w:t>{client_name}, {client_phone}</w:t></w:r></w:p>"));
    QTest::mouseClick(card()->header(), Qt::LeftButton);
    // Tokens are listed in the order they appear in the text.
    EXPECT_EQ(card()->tokens(),
              (QStringList {QStringLiteral("{client_name}"), QStringLiteral("{client_phone}")}));
    chooseItem(child<SelectField>(dialog(), "docx-preview-map-client_phone"),
               utf8("Контакт ученика · {student_contact}"));
    settle();
    // The mapped token leaves the card and its field is removed, while the card stays expanded.
    EXPECT_EQ(card()->tokens(), QStringList {QStringLiteral("{client_name}")});
    EXPECT_EQ(card()->header()->text(), utf8("Переменные другого формата: 1"));
    EXPECT_TRUE(card()->isExpanded());
    EXPECT_EQ(dialog()->findChild<SelectField *>(QStringLiteral("docx-preview-map-client_phone")),
              nullptr);
    // One token is still unmapped, so generation stays disabled.
    EXPECT_FALSE(button("docx-preview-generate")->isEnabled());
    EXPECT_FALSE(closeWith("docx-preview-close"));
}

// A page filled again after a mapping stays where the user had scrolled it.
TEST_F(DocxPreviewTest, ARefilledPageKeepsItsScroll)
{
    // 80 lines make the page scroll; the only token is in the last paragraph, which the refill
    // changes.
    QByteArray body;
    for (int i = 0; i < 80; ++i)
        body += "<w:p><w:r><w:t>Строка</w:t></w:r></w:p>";
    body += "<w:p><w:r><w:t>Клиент: {client_name}</w:t></w:r></w:p>";
    open(wordFile("long.docx", body.constData()));
    QScrollBar *scroll = sheet()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    // Scrolled to half of the maximum so a reset to the top or to the end would both be detected.
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
    QTest::mouseClick(card()->header(), Qt::LeftButton);
    chooseItem(child<SelectField>(dialog(), "docx-preview-map-client_name"),
               utf8("ФИО ученика · {student_full_name}"));
    settle();
    EXPECT_TRUE(sheet()->document()->toPlainText().endsWith(utf8("Клиент: ") + utf8(sampleName)));
    EXPECT_EQ(scroll->value(), scrolled);
    // The refill puts the cursor back at position 0, yet the scroll position is restored.
    EXPECT_EQ(child<QTextEdit>(dialog(), "docx-preview-text")->textCursor().position(), 0);
    EXPECT_TRUE(closeWith("docx-preview-generate"));
}

// A mapping that cannot be stored says so, and generation waits.
TEST_F(DocxPreviewTest, AMappingThatCannotBeStoredIsShown)
{
    DocxPreviewInputs inputs =
        inputsFor(wordFile("store.docx", "<w:p><w:r><w:t>{client_name}</w:t></w:r></w:p>"));
    // Every report throws, as when the setting cannot be saved.
    inputs.mappingsChanged = [](const DocumentVariableMappings &) {
        throw Error(utf8("Не удалось сохранить настройку. Повторите попытку."));
    };
    task.emplace(showDocumentPreviewDialog(window.get(), std::move(inputs)));
    settle();
    QTest::mouseClick(card()->header(), Qt::LeftButton);
    chooseItem(child<SelectField>(dialog(), "docx-preview-map-client_name"),
               utf8("ФИО ученика · {student_full_name}"));
    settle();
    EXPECT_TRUE(error()->isVisible());
    // The exception's message is shown verbatim in the error label.
    EXPECT_EQ(error()->text(), utf8("Не удалось сохранить настройку. Повторите попытку."));
    // A mapping that failed to store leaves generation disabled.
    EXPECT_FALSE(button("docx-preview-generate")->isEnabled());
    EXPECT_FALSE(closeWith("docx-preview-close"));
}

// A built-in template filled for a student: its bold title first, the values in their places.
// Without generation there is no "Создать DOCX"; the window's size bounds the dialog.
TEST_F(DocxPreviewTest, BuiltInTemplateIsFilledWithoutGeneration)
{
    DocumentTemplateService service(m_dir.path(), m_clock);
    service.ensureBuiltInTemplates();
    // false removes the generate button for this preview.
    open(m_dir.filePath(QStringLiteral("document_templates/dogovor_s_uchenikom.docx")), false);
    EXPECT_EQ(dialog()->windowTitle(), utf8("Предпросмотр · Шаблон"));
    EXPECT_LE(dialog()->width(), 820);
    // The height lies between clamp(window height - 220, 300, 620) and window height - 170: for a
    // window 820 high, at least 600 and at most 650.
    EXPECT_GE(dialog()->height(), std::clamp(window->height() - 220, 300, 620));
    EXPECT_LE(dialog()->height(), window->height() - 170);
    EXPECT_EQ(dialog()->findChild<QPushButton *>(QStringLiteral("docx-preview-generate")), nullptr);
    // With nothing to map the document text takes the focus first.
    EXPECT_EQ(QApplication::focusWidget(), child<QTextEdit>(dialog(), "docx-preview-text"))
        << "without tokens to map, the page is read first";
    const QTextBlock title = sheet()->document()->begin();
    EXPECT_EQ(title.text(), utf8("Договор с учеником"));
    EXPECT_EQ(firstFormat(title).fontWeight(), 700);
    EXPECT_TRUE(sheet()->document()->toPlainText().contains(utf8("Ученик: ") + utf8(sampleName)));
    EXPECT_FALSE(card()->isVisible());
    EXPECT_FALSE(closeWith("docx-preview-close"));
}

// "Переменные" opens the variables' help over the preview, with the values the preview fills in.
TEST_F(DocxPreviewTest, VariablesHelpShowsTheValues)
{
    open(wordFile("help.docx", "<w:p><w:r><w:t>{student_full_name}</w:t></w:r></w:p>"));
    QTest::mouseClick(button("docx-preview-variables"), Qt::LeftButton);
    settle();
    // The help is a child frame of the preview, found inside it.
    auto *help = dialog()->findChild<DialogFrame *>(QStringLiteral("document-variables-dialog"));
    ASSERT_NE(help, nullptr) << "the help opens over the preview";
    ASSERT_TRUE(help->isVisible());
    // The chip is named after the variable; its text includes the value the preview fills in.
    auto *chip = child<QAbstractButton>(help, "variable-chip-student_full_name");
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->text().contains(utf8(sampleName))) << qPrintable(chip->text());
    help->reject();
    settle();
    // Closing the help leaves the preview open.
    EXPECT_TRUE(dialog()->isVisible()) << "the preview stays open under it";
    EXPECT_FALSE(closeWith("docx-preview-close"));
}

// Every control that Tab reaches is named for screen readers, in reading order; "Создать DOCX"
// waits, disabled, while a token is not mapped.
TEST_F(DocxPreviewTest, ControlsAreNamedInReadingOrder)
{
    open(wordFile("named.docx", "<w:p><w:r><w:t>{client_name}</w:t></w:r></w:p>"));
    QTest::mouseClick(card()->header(), Qt::LeftButton);
    // The chain starts from the card's header, which is where the Tab order is checked from.
    card()->header()->setFocus();
    QStringList chain;
    // Six Tab stops are recorded; the disabled generate button is not among them, so the chain
    // goes from "docx-preview-close" to "dialog-close".
    for (int i = 0; i < 6; ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // Each stop is recorded as object name plus accessible name, so both the order and the
        // naming are checked at once.
        chain.append(focused->objectName() + QStringLiteral(": ")
                     + QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(chain,
              (QStringList {utf8("docx-preview-unknown-header: Переменные другого формата: 1"),
                            utf8("docx-preview-map-client_name: {client_name}"),
                            utf8("docx-preview-text: Текст документа"),
                            utf8("docx-preview-variables: Переменные"),
                            utf8("docx-preview-close: Закрыть"), utf8("dialog-close: Закрыть")}));
    EXPECT_FALSE(button("docx-preview-generate")->isEnabled());
    // The header's description tells that the document is shown below and the card need only be
    // opened to map tokens.
    EXPECT_EQ(descriptionOf(card()->header()),
              utf8("Документ показан ниже. Раскройте только если нужно сопоставление."));
    EXPECT_FALSE(closeWith("docx-preview-close"));
}

} // namespace
} // namespace kalinor::test
