/*
 * Turns DocumentPreviewData into a QTextDocument and shows it as a white page on a grey ground.
 * fillPreviewDocument clears the document and gives each block to a BlockWriter. The BlockWriter
 * writes paragraphs as styled blocks and tables as grids, using a fresh writer for each cell.
 * DocumentSheet scrolls a SheetCanvas, which paints the ground, the shadow, the page and a focus
 * ring, and it lays a read-only QTextEdit over the page. placePage derives the text width, the
 * canvas size and the page rectangle from the viewport width, and runs after every setData and
 * resize. The canvas's `page` is shared state: placePage writes it, while paintEvent and pageRect
 * read it.
 */
#include "document_sheet.h"

#include "ui/kit/theme.h"

#include <QEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <variant>

namespace kalinor {

namespace {

constexpr int pageMaxWidth = 690;
constexpr int pageMinHeight = 780;
constexpr int sideMargin = 54;
constexpr int topMargin = 58;
constexpr int ground = 24; // grey around the page
constexpr int shadowSteps = 6;

// Run sizes in pixels. A run without a size gets 12, and the others are clamped to 9...22, so 30
// becomes 22 and 7 becomes 9.
constexpr double defaultRunSize = 12;
constexpr double smallestRunSize = 9;
constexpr double largestRunSize = 22;
constexpr int lineHeightPercent = 135;
constexpr int emptyParagraphHeight = 12;
constexpr int paragraphGap = 9;
constexpr int cellPadding = 8;
constexpr int tableGap = 12;

const QColor groundColor(229, 231, 235);
const QColor inkColor(17, 24, 39);
const QColor gridColor(156, 163, 175);

QTextCharFormat runFormat(const DocumentPreviewRun &run)
{
    // Builds the character format of one run. `runFormat({})`, a default-constructed run, is the
    // format given to blocks opened before any text, so an empty block is as high as the default
    // font. Example: a size of 10.5 clamps to 10.5 and lround gives 11 pixels.
    QFont font(QStringLiteral("Roboto"));
    // Word sizes come in half points; the page draws them as whole pixels.
    font.setPixelSize(int(std::lround(
        std::clamp(run.fontSize.value_or(defaultRunSize), smallestRunSize, largestRunSize))));
    font.setWeight(run.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(run.italic);
    font.setUnderline(run.underline);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(inkColor);
    return format;
}

// Left and any value not listed both fall through to AlignLeft.
Qt::Alignment alignment(DocumentPreviewAlignment value)
{
    switch (value) {
    case DocumentPreviewAlignment::center:
        return Qt::AlignHCenter;
    case DocumentPreviewAlignment::right:
        return Qt::AlignRight;
    case DocumentPreviewAlignment::justify:
        return Qt::AlignJustify;
    case DocumentPreviewAlignment::left:
        break;
    }
    return Qt::AlignLeft;
}

// Writes blocks at a cursor. The first paragraph goes into the block the cursor stands in (a
// new document, a new cell and the room after a table each come with an empty one); each later
// one opens a block of its own.
class BlockWriter
{
public:
    explicit BlockWriter(QTextCursor cursor)
        : m_cursor(std::move(cursor))
    { }

    void write(const DocumentPreviewBlock &block)
    {
        // A block that does not hold a paragraph is read as a table.
        if (const auto *paragraph = std::get_if<DocumentPreviewParagraph>(&block))
            writeParagraph(*paragraph);
        else
            writeTable(std::get<DocumentPreviewTable>(block));
    }

    void writeParagraph(const DocumentPreviewParagraph &paragraph)
    {
        QTextBlockFormat format;
        QTextCharFormat empty = runFormat({});
        // An empty paragraph becomes a fixed 12-pixel gap, with no alignment and no bottom margin.
        // A paragraph with runs gets its alignment, a 135% line height and 9 pixels below.
        if (paragraph.runs.isEmpty()) {
            format.setLineHeight(emptyParagraphHeight, QTextBlockFormat::FixedHeight);
        } else {
            format.setAlignment(alignment(paragraph.alignment));
            format.setLineHeight(lineHeightPercent, QTextBlockFormat::ProportionalHeight);
            format.setBottomMargin(paragraphGap);
        }
        // The first paragraph reuses the empty block the cursor stands in, and also sets its char
        // format. Inserting a block here would leave an extra blank line at the top of the
        // document or cell.
        if (m_inFreshBlock) {
            m_cursor.setBlockFormat(format);
            m_cursor.setBlockCharFormat(empty);
        } else {
            m_cursor.insertBlock(format, empty);
        }
        m_inFreshBlock = false;
        for (const DocumentPreviewRun &run : paragraph.runs) {
            // A line break stays inside the paragraph; a line feed would start a new block.
            QString text = run.text;
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            m_cursor.insertText(text, runFormat(run));
        }
    }

    void writeTable(const DocumentPreviewTable &table)
    {
        // A table without rows writes nothing and leaves m_inFreshBlock as it was, so the next
        // paragraph still fills the current block.
        if (table.rows.isEmpty())
            return;
        // The grid is as wide as the longest row, and each column takes an equal share. Example:
        // rows of 2 and 3 cells give 3 columns of 33.3%, and the short row's third cell stays
        // empty.
        qsizetype columns = 0;
        for (const DocumentPreviewTable::Row &row : table.rows)
            columns = std::max(columns, row.size());
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(gridColor);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(cellPadding);
        format.setBottomMargin(tableGap);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setColumnWidthConstraints(QList<QTextLength>(
            columns, QTextLength(QTextLength::PercentageLength, 100.0 / double(columns))));
        // After a written paragraph, a new default block is opened first, so the table does not
        // start inside that paragraph's block.
        if (!m_inFreshBlock)
            m_cursor.insertBlock(QTextBlockFormat(), runFormat({}));
        QTextTable *written = m_cursor.insertTable(int(table.rows.size()), int(columns), format);
        for (int row = 0; row < table.rows.size(); ++row) {
            const DocumentPreviewTable::Row &cells = table.rows[row];
            for (int column = 0; column < cells.size(); ++column) {
                // Each cell gets its own writer, which starts fresh, so the cell's first paragraph
                // fills the empty block the cell comes with.
                BlockWriter cell(written->cellAt(row, column).firstCursorPosition());
                for (const DocumentPreviewParagraph &paragraph : cells[column])
                    cell.writeParagraph(paragraph);
            }
        }
        // The document keeps an empty block after a table; what follows goes into it.
        m_cursor = written->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_inFreshBlock = true;
    }

private:
    QTextCursor m_cursor;
    // True while the cursor stands in an empty block that nothing has been written into yet.
    bool m_inFreshBlock = true;
};

// The grey ground with the page on it; the page's text lies over it.
class SheetCanvas : public QWidget
{
public:
    SheetCanvas(const QTextEdit *text, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
    { }

    // The page rectangle in canvas coordinates. placePage sets it, and paintEvent and
    // DocumentSheet::pageRect read it.
    QRect page;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), groundColor);
        // The shadow: widening translucent outlines, a little lower than the page.
        painter.setPen(Qt::NoPen);
        // Drawn from the widest layer to the narrowest. Each layer is filled, so the shadow
        // darkens toward the page. Alpha runs from 9*1/2 = 4 at step 6 to 9*6/2 = 27 at step 1.
        for (int step = shadowSteps; step >= 1; --step) {
            painter.setBrush(QColor(15, 23, 42, 9 * (shadowSteps + 1 - step) / 2));
            // Each layer grows by `step` on the sides and bottom and one less at the top. Together
            // with the 2-pixel shift down, this makes the shadow heavier below the page.
            painter.drawRoundedRect(
                QRectF(page).translated(0, 2).adjusted(-step, -step + 1, step, step), 2 + step,
                2 + step);
        }
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(page), 2, 2);
        // The ring follows the text's focus. DocumentSheet::eventFilter repaints the canvas on
        // FocusIn and FocusOut so that this check is rerun.
        if (m_text->hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Theme::palette().primary, 2));
            painter.drawRoundedRect(QRectF(page).adjusted(-1, -1, 1, 1), 3, 3);
        }
    }

private:
    // Read only to know whether the page's text has focus.
    const QTextEdit *m_text;
};

} // namespace

void fillPreviewDocument(QTextDocument &document, const DocumentPreviewData &data)
{
    // The document margin is zeroed because the page margins come from where placePage puts the
    // QTextEdit.
    document.clear();
    document.setDocumentMargin(0);
    BlockWriter writer {QTextCursor(&document)};
    for (const DocumentPreviewBlock &block : data.blocks)
        writer.write(block);
}

DocumentSheet::DocumentSheet(QWidget *parent)
    : QScrollArea(parent)
    , m_text(new QTextEdit)
{
    setObjectName(QStringLiteral("docx-preview-sheet"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The canvas is not resized by the scroll area. placePage sets its size from the page.
    setWidgetResizable(false);
    setFocusPolicy(Qt::NoFocus);
    // The scroll area itself paints the same ground where the canvas does not reach.
    setStyleSheet(QStringLiteral("QScrollArea#docx-preview-sheet { background: rgb(%1,%2,%3); }")
                      .arg(groundColor.red())
                      .arg(groundColor.green())
                      .arg(groundColor.blue()));
    // The text is a child of the canvas, so it scrolls together with the page painted beneath it.
    auto *canvas = new SheetCanvas(m_text, this);
    m_canvas = canvas;
    m_text->setParent(canvas);
    m_text->setObjectName(QStringLiteral("docx-preview-text"));
    m_text->setAccessibleName(QStringLiteral("Текст документа"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setTabChangesFocus(true);
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setStyleSheet(QStringLiteral(
        "QTextEdit, QTextEdit:focus { background: transparent; border: none; padding: 0; }"));
    // Watches focus changes of the text so the canvas can repaint its focus ring.
    m_text->installEventFilter(this);
    setWidget(canvas);
    setFocusProxy(m_text); // the page's text is what the keyboard reaches
    // The keyboard's cursor stays in view while it moves over the page.
    connect(m_text, &QTextEdit::cursorPositionChanged, this, [this] {
        // cursorRect is in the text's coordinates. Adding the text's position gives canvas
        // coordinates, which ensureVisible expects, and the y margin of one cursor height keeps
        // the whole line in view.
        const QRect cursor = m_text->cursorRect().translated(m_text->pos());
        ensureVisible(cursor.center().x(), cursor.center().y(), 0, cursor.height());
    });
}

void DocumentSheet::setData(const DocumentPreviewData &data)
{
    {
        // Filling moves the caret to the end and back to the start; the page stays where the
        // user had scrolled it.
        const QSignalBlocker quiet(m_text);
        fillPreviewDocument(*m_text->document(), data);
        // Puts the caret back at the start while signals are still blocked, so the view does not
        // jump.
        m_text->setTextCursor(QTextCursor(m_text->document()));
    }
    placePage();
}

QTextDocument *DocumentSheet::document() const
{
    return m_text->document();
}

QRect DocumentSheet::pageRect() const
{
    // m_canvas always holds the SheetCanvas made in the constructor, so the cast holds.
    return static_cast<const SheetCanvas *>(m_canvas)->page;
}

void DocumentSheet::setPreferredHeight(int height)
{
    m_preferredHeight = height;
    updateGeometry();
}

QSize DocumentSheet::sizeHint() const
{
    // Asks for the widest page plus the ground on both sides (690 + 48 = 738).
    return {pageMaxWidth + 2 * ground, m_preferredHeight};
}

QSize DocumentSheet::minimumSizeHint() const
{
    return {160, 160};
}

void DocumentSheet::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placePage();
}

bool DocumentSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_canvas->update(); // the page's focus ring
    return QScrollArea::eventFilter(watched, event);
}

void DocumentSheet::placePage()
{
    const int available = viewport()->width();
    // The page is the viewport less 24 on each side, kept to 148...690. Example: a viewport of 500
    // gives a page of 452 and a text width of 344. A viewport of 1000 gives 690 and 582. The lower
    // bound keeps the text at least 40 wide.
    const int pageWidth = std::clamp(available - 2 * ground, 2 * sideMargin + 40, pageMaxWidth);
    const int textWidth = pageWidth - 2 * sideMargin;
    QTextDocument *document = m_text->document();
    document->setTextWidth(textWidth);
    // The height is read after the text width is set, because the layout wraps to that width.
    const int textHeight = int(std::ceil(document->size().height()));
    // The page is at least 780 high, or the text plus 58 above and below. Example: a text 900 high
    // gives 1016.
    const int pageHeight = std::max(pageMinHeight, textHeight + 2 * topMargin);
    auto *canvas = static_cast<SheetCanvas *>(m_canvas);
    // The canvas is at least as wide as the viewport, so the page can be centred in it, and it
    // keeps the 24 of ground above and below.
    canvas->resize(std::max(available, pageWidth + 2 * ground), pageHeight + 2 * ground);
    canvas->page = QRect((canvas->width() - pageWidth) / 2, ground, pageWidth, pageHeight);
    // The text fills the page inside its margins. Its height, pageHeight - 116, always holds the
    // whole text, so its own scroll bars never show.
    m_text->setGeometry(canvas->page.left() + sideMargin, ground + topMargin, textWidth,
                        pageHeight - 2 * topMargin);
    canvas->update();
}

} // namespace kalinor
