#include "pdf_document.h"

#include "domain/errors.h"
#include "exchange/export_folders.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <QVarLengthArray>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

namespace kalinor {

namespace {

// Lengths are laid out in units of a tenth of a point, and fonts are sized in whole units: at
// that size glyph advances rounded to whole units stay within a hundredth of their true width.
// The painter maps units to the writer's resolution.
constexpr qreal unitsPerPoint = 10;

constexpr qreal units(qreal points)
{
    return points * unitsPerPoint;
}

constexpr qreal tablePadding = 6;
constexpr qreal thinLine = 0.5;
// The least space between the two parts of a split line that share one line.
constexpr qreal splitLineGap = 12;

QFont pdfFont(qreal size, bool bold)
{
    QFont font(pdfFontFamily());
    font.setPixelSize(qRound(units(size)));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Line feeds of a paragraph's text as line breaks inside the paragraph.
QString paragraphText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

QSizeF a4Points()
{
    return QPageSize(QPageSize::A4).size(QPageSize::Point);
}

// What pages are drawn with, in layout units. Underneath, the painter works at 64 times that
// scale: glyph positions are whole 64ths of a unit (Qt's fixed point), so at that scale the PDF
// writer puts down each glyph's move as whole numbers, a quarter fewer bytes per glyph to write
// and to compress than the fractions it writes otherwise. Text is gathered and drawn in one go for
// each run of one font: the cells of a table row become one text object on the page rather
// than one each. Every other drawing call puts down the gathered text first, so the page
// keeps the order things were drawn in.
class Canvas
{
public:
    // `painter` maps layout units to the device.
    explicit Canvas(QPainter &painter)
        : m_painter(painter)
    {
        m_painter.scale(1 / fineScale, 1 / fineScale);
    }

    // One pen draws both text (in its colour) and thin lines; it is set only when the colour
    // changes, so that the page does not repeat the same state for every cell.
    void ink(const QColor &color)
    {
        if (color != m_ink) {
            drawText();
            m_painter.setPen(QPen(color, units(thinLine) * fineScale));
            m_ink = color;
        }
    }

    void fill(const QRectF &box, const QColor &color)
    {
        drawText();
        m_painter.fillRect(fine(box), color);
    }

    // The outlines of `boxes` in thin black lines, one path.
    void outline(QVarLengthArray<QRectF, 8> boxes)
    {
        ink(Qt::black);
        for (QRectF &box : boxes)
            box = fine(box);
        m_painter.drawRects(boxes.constData(), int(boxes.size()));
    }

    // Adds a run of glyphs, its positions moved by `offset`, to the text drawn next.
    void addText(const QGlyphRun &run, QPointF offset)
    {
        if (!m_glyphs.isEmpty() && run.rawFont() != m_font)
            drawText();
        m_font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        m_glyphs.append(glyphs.constData(), glyphs.size());
        for (const QPointF &position : run.positions())
            m_positions.append((position + offset) * fineScale);
    }

    // Draws the text added since the last call, in the current ink.
    void drawText()
    {
        if (m_glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(fineFont(m_font));
        run.setRawData(m_glyphs.constData(), m_positions.constData(), int(m_glyphs.size()));
        m_painter.drawGlyphRun(QPointF(), run);
        m_glyphs.clear();
        m_positions.clear();
    }

private:
    static constexpr qreal fineScale = 64;

    static QRectF fine(const QRectF &box)
    {
        return {box.topLeft() * fineScale, box.size() * fineScale};
    }

    // `font` at 64 times its size, made once per font.
    const QRawFont &fineFont(const QRawFont &font)
    {
        for (const auto &[layoutFont, fineFont] : m_fineFonts) {
            if (layoutFont == font)
                return fineFont;
        }
        QRawFont scaled = font;
        scaled.setPixelSize(font.pixelSize() * fineScale);
        return m_fineFonts.emplace_back(font, scaled).second;
    }

    QPainter &m_painter;
    QColor m_ink; // none yet
    QRawFont m_font; // of the gathered glyphs
    QVarLengthArray<quint32, 256> m_glyphs;
    QVarLengthArray<QPointF, 256> m_positions; // at the fine scale
    std::vector<std::pair<QRawFont, QRawFont>> m_fineFonts;
};

// One paragraph's lines, broken for a width (units), not yet placed: their metrics and their
// glyphs, shaped once however often the text is drawn.
class TextBlock
{
public:
    // Lines that do not fit break between words, a word wider than `width` anywhere inside it.
    TextBlock(const QString &text, const QFont &font, qreal width, QPaintDevice *device,
              Qt::Alignment alignment)
    {
        QTextLayout layout(paragraphText(text), font, device);
        QTextOption option(alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.setCacheEnabled(true); // keeps the shaped glyphs for glyphRuns() below
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        m_lines.reserve(std::size_t(layout.lineCount()));
        for (int index = 0; index < layout.lineCount(); ++index) {
            const QTextLine line = layout.lineAt(index);
            m_lines.push_back({line.y(), line.height(), line.naturalTextWidth(), line.glyphRuns()});
        }
    }

    int lineCount() const { return int(m_lines.size()); }
    qreal lineTop(int index) const { return m_lines[std::size_t(index)].top; }
    qreal lineHeight(int index) const { return m_lines[std::size_t(index)].height; }
    // The height of lines [first, last).
    qreal linesHeight(int first, int last) const
    {
        return first < last ? lineTop(last - 1) + lineHeight(last - 1) - lineTop(first) : 0;
    }
    // The width of the widest line without its trailing spaces.
    qreal naturalWidth() const
    {
        qreal widest = 0;
        for (const Line &line : m_lines)
            widest = std::max(widest, line.naturalWidth);
        return widest;
    }

    // Adds lines [first, last) to the canvas's text with the top of line `first` at `topLeft`.
    void draw(Canvas &canvas, QPointF topLeft, int first, int last) const
    {
        const QPointF origin = topLeft - QPointF(0, first < lineCount() ? lineTop(first) : 0);
        for (int index = first; index < last; ++index) {
            for (const QGlyphRun &run : m_lines[std::size_t(index)].glyphs)
                canvas.addText(run, origin);
        }
    }

private:
    struct Line
    {
        qreal top;
        qreal height;
        qreal naturalWidth;
        QList<QGlyphRun> glyphs; // positioned from the block's top left corner
    };

    std::vector<Line> m_lines;
};

// The fonts and laid out texts of one document. A text is laid out once for each style and
// width it appears in: the dates, amounts, names and column titles that come back row after
// row are shaped the first time only.
class TextCache
{
public:
    explicit TextCache(QPaintDevice *device)
        : m_device(device)
    { }

    const TextBlock &block(const QString &text, const PdfTextStyle &style, qreal width,
                           Qt::Alignment alignment = Qt::AlignLeft)
    {
        Key key {text, style.size, style.bold, int(style.centred ? Qt::AlignHCenter : alignment),
                 width};
        auto found = m_blocks.find(key);
        if (found == m_blocks.end()) {
            auto block = std::make_unique<TextBlock>(text, font(style.size, style.bold), width,
                                                     m_device, Qt::Alignment(key.alignment));
            found = m_blocks.emplace(std::move(key), std::move(block)).first;
        }
        return *found->second;
    }

private:
    struct Key
    {
        QString text;
        qreal size;
        bool bold;
        int alignment;
        qreal width;

        bool operator==(const Key &other) const = default;
    };

    struct KeyHash
    {
        std::size_t operator()(const Key &key) const
        {
            return qHashMulti(0, key.text, key.size, key.bold, key.alignment, key.width);
        }
    };

    const QFont &font(qreal size, bool bold)
    {
        const std::pair key(size, bold);
        auto found = m_fonts.find(key);
        if (found == m_fonts.end())
            found = m_fonts.emplace(key, pdfFont(size, bold)).first;
        return found->second;
    }

    QPaintDevice *m_device;
    std::map<std::pair<qreal, bool>, QFont> m_fonts;
    std::unordered_map<Key, std::unique_ptr<TextBlock>, KeyHash> m_blocks;
};

// Places content from top to bottom over pages: `ensure` starts a new page when the next piece
// does not fit in what is left of the current one.
class PageFlow
{
public:
    PageFlow(QPdfWriter &writer, Canvas &canvas, qreal pageHeight)
        : m_writer(writer)
        , m_canvas(canvas)
        , m_pageHeight(pageHeight)
    { }

    qreal y() const { return m_y; }
    bool atPageTop() const { return m_y == 0; }
    qreal pageHeight() const { return m_pageHeight; }
    // What is left of the current page.
    qreal room() const { return m_pageHeight - m_y; }
    void advance(qreal height) { m_y += height; }

    // Space above the next piece; none at the top of a page.
    void space(qreal height)
    {
        if (!atPageTop())
            m_y = std::min(m_y + height, m_pageHeight);
    }

    // Makes room for `height`, on a new page when the current one has less left; a piece
    // taller than a page starts on a new page and must break itself where the page ends.
    void ensure(qreal height)
    {
        if (!atPageTop() && m_y + height > m_pageHeight)
            newPage();
    }

    void newPage()
    {
        m_writer.newPage();
        m_y = 0;
    }

    Canvas &canvas() { return m_canvas; }

private:
    QPdfWriter &m_writer;
    Canvas &m_canvas;
    qreal m_pageHeight;
    qreal m_y = 0;
};

// The widths (units) of a table's columns: a fixed width is the width of the text, the cell's
// padding comes on top, so that a date or a status word fits on one line; flexible columns
// share what is left by their weights.
QList<qreal> columnWidths(const QList<PdfColumn> &columns, qreal padding, qreal available)
{
    qreal fixed = 0;
    qreal weights = 0;
    for (const PdfColumn &column : columns) {
        if (column.fixedWidth > 0)
            fixed += units(column.fixedWidth + 2 * padding);
        else
            weights += column.weight;
    }
    const qreal flexible = std::max<qreal>(available - fixed, 0);
    QList<qreal> widths;
    for (const PdfColumn &column : columns) {
        widths.append(column.fixedWidth > 0 ? units(column.fixedWidth + 2 * padding)
                                            : flexible * column.weight / weights);
    }
    return widths;
}

struct LoadedFonts
{
    QString family;
};

LoadedFonts loadFonts()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw Error(QStringLiteral("Шрифты PDF недоступны: приложение запущено без графики"));
    QString family;
    for (const QString &file : {QStringLiteral(":/assets/fonts/Roboto-Regular.ttf"),
                                QStringLiteral(":/assets/fonts/Roboto-Bold.ttf")}) {
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList families =
            id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            throw Error(QStringLiteral("Не удалось загрузить шрифт ") + file);
        family = families.constFirst();
    }
    return {family};
}

// Qt's PDF writer takes two 10 MiB buffers for every page it finishes (to compress the page)
// and gives them back at once. With glibc's starting thresholds each of them is mapped, faulted
// in and unmapped again, or the heap grows and is trimmed by 20 MiB, page after page: about half
// a millisecond a page, a hundred for a year's finance report. Kept in the heap and not
// trimmed, the same memory serves every page. glibc raises these thresholds by itself once
// large blocks come and go (to at most 32 MiB and twice that); this sets them, below that
// ceiling, before the first page. The setting is the process's, and stays.
void keepPageBuffersInHeap()
{
#ifdef __GLIBC__
    static const bool done = [] {
        constexpr int pageBuffers = 2 * 10 * 1024 * 1024;
        mallopt(M_MMAP_THRESHOLD, pageBuffers);
        mallopt(M_TRIM_THRESHOLD, 2 * pageBuffers);
        return true;
    }();
    Q_UNUSED(done);
#endif
}

} // namespace

QString pdfFontFamily()
{
    // A failed load throws out of the initialiser, so the next call tries again.
    static const LoadedFonts fonts = loadFonts();
    return fonts.family;
}

QColor pdfstyle::noteColor()
{
    return QColor::fromRgbF(0.38f, 0.38f, 0.38f);
}

struct PdfDocument::Element
{
    enum class Kind { paragraph, splitLine, table, signatures };
    Kind kind = Kind::paragraph;
    qreal spaceAbove = 0;
    PdfTextStyle style;
    QString text; // a paragraph; the left part of a split line
    QString right; // the right part of a split line
    PdfTable table;
    std::pair<QString, QString> leftColumn; // signature columns: title and line
    std::pair<QString, QString> rightColumn;
    qreal gap = 0;
    qreal spaceBetween = 0;
};

PdfDocument::PdfDocument(qreal margin)
    : m_margin(margin)
{
    pdfFontFamily(); // fails here, before any content, when the fonts are missing
}

PdfDocument::~PdfDocument() = default;

qreal PdfDocument::contentWidth() const
{
    return a4Points().width() - 2 * m_margin;
}

void PdfDocument::addSpace(qreal points)
{
    m_pendingSpace += points;
}

void PdfDocument::addParagraph(const QString &text, const PdfTextStyle &style)
{
    Element element;
    element.kind = Element::Kind::paragraph;
    element.spaceAbove = std::exchange(m_pendingSpace, 0);
    element.style = style;
    element.text = text;
    m_elements.push_back(std::move(element));
}

void PdfDocument::addSplitLine(const QString &left, const QString &right, const PdfTextStyle &style)
{
    Element element;
    element.kind = Element::Kind::splitLine;
    element.spaceAbove = std::exchange(m_pendingSpace, 0);
    element.style = style;
    element.text = left;
    element.right = right;
    m_elements.push_back(std::move(element));
}

void PdfDocument::addTable(const PdfTable &table)
{
    Element element;
    element.kind = Element::Kind::table;
    element.spaceAbove = std::exchange(m_pendingSpace, 0);
    element.table = table;
    m_elements.push_back(std::move(element));
}

void PdfDocument::addSignatureColumns(const std::pair<QString, QString> &left,
                                      const std::pair<QString, QString> &right, qreal gap,
                                      qreal spaceBetween, const PdfTextStyle &style)
{
    Element element;
    element.kind = Element::Kind::signatures;
    element.spaceAbove = std::exchange(m_pendingSpace, 0);
    element.style = style;
    element.leftColumn = left;
    element.rightColumn = right;
    element.gap = gap;
    element.spaceBetween = spaceBetween;
    m_elements.push_back(std::move(element));
}

namespace {

// A paragraph breaks between its lines where a page ends.
void drawParagraph(PageFlow &flow, const TextBlock &block, const QColor &color)
{
    Canvas &canvas = flow.canvas();
    canvas.ink(color);
    int first = 0;
    while (first < block.lineCount()) {
        flow.ensure(block.lineHeight(first));
        int last = first;
        qreal height = 0;
        while (
            last < block.lineCount()
            && (last == first || flow.y() + height + block.lineHeight(last) <= flow.pageHeight())) {
            height += block.lineHeight(last);
            ++last;
        }
        block.draw(canvas, QPointF(0, flow.y()), first, last);
        canvas.drawText();
        flow.advance(height);
        first = last;
    }
}

// Cells side by side: a table row, or borderless columns of text.
struct Row
{
    struct Cell
    {
        qreal x = 0; // units from the left margin
        qreal width = 0;
        const TextBlock *text = nullptr;
    };

    std::vector<Cell> cells;
    qreal padding = 0; // units around the text of every cell
    bool bordered = false;
    QColor fill; // none when invalid
    QColor color = Qt::black; // of the text

    // The first line of each cell not drawn yet.
    using Position = QVarLengthArray<int, 8>;

    Position start() const { return Position(qsizetype(cells.size()), 0); }

    Position end() const
    {
        Position position;
        for (const Cell &cell : cells)
            position.append(cell.text->lineCount());
        return position;
    }

    // Each cell's lines from `from` on that fit in `room` with the padding.
    Position fitting(const Position &from, qreal room) const
    {
        Position to = from;
        for (qsizetype column = 0; column < to.size(); ++column) {
            const TextBlock &text = *cells[column].text;
            while (to[column] < text.lineCount()
                   && text.linesHeight(from[column], to[column] + 1) + 2 * padding <= room)
                ++to[column];
        }
        return to;
    }

    qreal height(const Position &from, const Position &to) const
    {
        qreal tallest = 0;
        for (qsizetype column = 0; column < from.size(); ++column)
            tallest = std::max(tallest, cells[column].text->linesHeight(from[column], to[column]));
        return tallest + 2 * padding;
    }

    // Draws the lines [from, to) of every cell in boxes of one height at the flow's position:
    // the background under the whole row, the texts together, then the boxes' lines in one
    // path.
    void draw(PageFlow &flow, const Position &from, const Position &to) const
    {
        Canvas &canvas = flow.canvas();
        const qreal top = flow.y();
        const qreal boxHeight = height(from, to);
        if (fill.isValid() && !cells.empty()) {
            const Cell &last = cells.back();
            canvas.fill(
                QRectF(cells.front().x, top, last.x + last.width - cells.front().x, boxHeight),
                fill);
        }
        canvas.ink(color);
        for (qsizetype column = 0; column < from.size(); ++column) {
            const Cell &cell = cells[column];
            cell.text->draw(canvas, QPointF(cell.x + padding, top + padding), from[column],
                            to[column]);
        }
        canvas.drawText();
        if (bordered) {
            QVarLengthArray<QRectF, 8> boxes;
            for (const Cell &cell : cells)
                boxes.append(QRectF(cell.x, top, cell.width, boxHeight));
            canvas.outline(std::move(boxes));
        }
        flow.advance(boxHeight);
    }
};

// Draws a row, broken between lines where a page ends: every page it runs over gets a part of
// it in boxes of their own. `header`, when given, heads every page the row starts or goes on
// on, and never stands alone at the foot of a page; `headerOnPage` says whether the current page
// has it already.
void drawRow(PageFlow &flow, const Row &row, const Row *header, bool &headerOnPage)
{
    const Row::Position end = row.end();
    Row::Position from = row.start();
    bool started = false;
    while (!started || from != end) {
        const qreal headerHeight =
            header && !headerOnPage ? header->height(header->start(), header->end()) : 0;
        const qreal room = flow.room() - headerHeight;
        Row::Position to = row.fitting(from, room);
        const bool fits = to != from || (from == end && 2 * row.padding <= room);
        if (!fits && !flow.atPageTop()) {
            flow.newPage();
            headerOnPage = false;
            continue;
        }
        if (!fits) {
            // Not one line fits on an empty page: draw one of each cell all the same.
            for (qsizetype column = 0; column < to.size(); ++column)
                to[column] = std::min(to[column] + 1, end[column]);
        }
        if (header && !headerOnPage) {
            header->draw(flow, header->start(), header->end());
            headerOnPage = true;
        }
        row.draw(flow, from, to);
        from = to;
        started = true;
        if (from != end) {
            flow.newPage();
            headerOnPage = false;
        }
    }
}

void drawRow(PageFlow &flow, const Row &row)
{
    bool headerOnPage = false;
    drawRow(flow, row, nullptr, headerOnPage);
}

// A bordered table; its header row heads every page it runs over.
void drawTable(PageFlow &flow, TextCache &texts, const PdfTable &table, qreal width)
{
    const bool hasHeader =
        std::any_of(table.columns.begin(), table.columns.end(),
                    [](const PdfColumn &column) { return !column.title.isEmpty(); });
    const QList<qreal> widths = columnWidths(table.columns, tablePadding, width);
    const qreal padding = units(tablePadding);
    const PdfTextStyle regular {pdfstyle::tableTextSize, false};
    const PdfTextStyle bold {pdfstyle::tableTextSize, true};

    // One row's cells, laid out into `row` (its cells replaced, their storage kept).
    const auto layRow = [&](Row &row, const QStringList &cells, bool header) {
        row.cells.clear();
        qreal x = 0;
        for (qsizetype column = 0; column < widths.size(); ++column) {
            const bool boldCell = header || (table.labelColumn && column == 0);
            row.cells.push_back({x, widths[column],
                                 &texts.block(cells.value(column), boldCell ? bold : regular,
                                              std::max<qreal>(widths[column] - 2 * padding, 1))});
            x += widths[column];
        }
    };

    Row row;
    row.padding = padding;
    row.bordered = true;
    row.cells.reserve(std::size_t(widths.size()));
    Row header = row;
    if (hasHeader) {
        QStringList titles;
        titles.reserve(table.columns.size());
        for (const PdfColumn &column : table.columns)
            titles.append(column.title);
        header.fill = QColor::fromRgbF(0.933f, 0.933f, 0.933f);
        layRow(header, titles, true);
        if (table.rows.isEmpty()) {
            drawRow(flow, header);
            return;
        }
    }
    bool headerOnPage = false;
    for (const QStringList &cells : table.rows) {
        layRow(row, cells, false);
        drawRow(flow, row, hasHeader ? &header : nullptr, headerOnPage);
    }
}

// The left part at the left edge and the right part ending at the right edge of one line; when
// they do not fit on one line together, the left part and below it the right part, each
// breaking over lines and pages as a paragraph does.
void drawSplitLine(PageFlow &flow, TextCache &texts, const QString &left, const QString &right,
                   PdfTextStyle style, qreal width)
{
    style.centred = false;
    const TextBlock &leftText = texts.block(left, style, width);
    const TextBlock &rightText = texts.block(right, style, width, Qt::AlignRight);
    if (leftText.lineCount() <= 1 && rightText.lineCount() <= 1
        && leftText.naturalWidth() + units(splitLineGap) + rightText.naturalWidth() <= width) {
        Row row;
        row.color = style.color;
        row.cells = {{0, width, &leftText}, {0, width, &rightText}};
        drawRow(flow, row);
        return;
    }
    drawParagraph(flow, leftText, style.color);
    drawParagraph(flow, rightText, style.color);
}

// Two equal borderless columns `gap` apart: a title in each, and `spaceBetween` below the
// titles a line in each. Kept on one page when it fits on one.
void drawSignatureColumns(PageFlow &flow, TextCache &texts, const std::pair<QString, QString> &left,
                          const std::pair<QString, QString> &right, qreal gap, qreal spaceBetween,
                          const PdfTextStyle &style, qreal width)
{
    const qreal columnWidth = (width - gap) / 2;
    const auto columns = [&](const QString &leftText, const QString &rightText) {
        Row row;
        row.color = style.color;
        row.cells = {{0, columnWidth, &texts.block(leftText, style, columnWidth)},
                     {columnWidth + gap, columnWidth, &texts.block(rightText, style, columnWidth)}};
        return row;
    };
    const Row titles = columns(left.first, right.first);
    const Row lines = columns(left.second, right.second);
    flow.ensure(titles.height(titles.start(), titles.end()) + spaceBetween
                + lines.height(lines.start(), lines.end()));
    drawRow(flow, titles);
    flow.space(spaceBetween);
    drawRow(flow, lines);
}

} // namespace

QByteArray PdfDocument::toPdf(const QString &title) const
{
    keepPageBuffersInHeap();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kalinor"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(m_margin, m_margin, m_margin, m_margin),
                                         QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(QStringLiteral("Не удалось начать PDF"));
        const qreal scale = writer.resolution() / 72.0 / unitsPerPoint;
        painter.scale(scale, scale);

        const qreal width = units(contentWidth());
        Canvas canvas(painter);
        PageFlow flow(writer, canvas, units(a4Points().height() - 2 * m_margin));
        TextCache texts(&writer);
        for (const Element &element : m_elements) {
            flow.space(units(element.spaceAbove));
            switch (element.kind) {
            case Element::Kind::paragraph:
                drawParagraph(flow, texts.block(element.text, element.style, width),
                              element.style.color);
                break;
            case Element::Kind::splitLine:
                drawSplitLine(flow, texts, element.text, element.right, element.style, width);
                break;
            case Element::Kind::table:
                drawTable(flow, texts, element.table, width);
                break;
            case Element::Kind::signatures:
                drawSignatureColumns(flow, texts, element.leftColumn, element.rightColumn,
                                     units(element.gap), units(element.spaceBetween), element.style,
                                     width);
                break;
            }
        }
        painter.end();
    }
    return bytes;
}

void savePdf(const QString &path, const QByteArray &bytes)
{
    writeFileAtomically(path, bytes);
}

} // namespace kalinor
