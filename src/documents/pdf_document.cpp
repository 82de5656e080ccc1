#include "pdf_document.h"

#include "domain/errors.h"
#include "exchange/export_folders.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <memory>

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

// One paragraph's lines, broken for a width (units), not yet placed.
class TextBlock
{
public:
    TextBlock(const QString &text, const PdfTextStyle &style, qreal width, QPaintDevice *device)
        : m_layout(paragraphText(text), pdfFont(style.size, style.bold), device)
        , m_color(style.color)
    {
        QTextOption option(style.centred ? Qt::AlignHCenter : Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout.endLayout();
        m_height = y;
    }

    qreal height() const { return m_height; }
    int lineCount() const { return m_layout.lineCount(); }
    qreal lineTop(int index) const { return m_layout.lineAt(index).y(); }
    qreal lineHeight(int index) const { return m_layout.lineAt(index).height(); }

    // Draws lines [first, last) with the top of line `first` at `top`.
    void draw(QPainter &painter, QPointF topLeft, int first = 0, int last = -1) const
    {
        if (last < 0)
            last = lineCount();
        painter.setPen(m_color);
        const QPointF origin = topLeft - QPointF(0, first < lineCount() ? lineTop(first) : 0);
        for (int index = first; index < last; ++index)
            m_layout.lineAt(index).draw(&painter, origin);
    }

private:
    QTextLayout m_layout;
    QColor m_color;
    qreal m_height = 0;
};

// Places content from top to bottom over pages: `ensure` starts a new page when the next piece
// does not fit in what is left of the current one.
class PageFlow
{
public:
    PageFlow(QPdfWriter &writer, QPainter &painter, qreal pageHeight)
        : m_writer(writer)
        , m_painter(painter)
        , m_pageHeight(pageHeight)
    { }

    qreal y() const { return m_y; }
    bool atPageTop() const { return m_y == 0; }
    qreal pageHeight() const { return m_pageHeight; }
    void advance(qreal height) { m_y += height; }

    // Space above the next piece; none at the top of a page.
    void space(qreal height)
    {
        if (!atPageTop())
            m_y = std::min(m_y + height, m_pageHeight);
    }

    // Makes room for `height`, on a new page when the current one has less left (a piece
    // taller than a page goes on a fresh page and runs over its end).
    // Returns whether a new page was started.
    bool ensure(qreal height)
    {
        if (atPageTop() || m_y + height <= m_pageHeight)
            return false;
        newPage();
        return true;
    }

    void newPage()
    {
        m_writer.newPage();
        m_y = 0;
    }

    QPainter &painter() { return m_painter; }

private:
    QPdfWriter &m_writer;
    QPainter &m_painter;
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
void drawParagraph(PageFlow &flow, const TextBlock &block)
{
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
        block.draw(flow.painter(), QPointF(0, flow.y()), first, last);
        flow.advance(height);
        first = last;
    }
}

// A table breaks between its rows; its header row heads every page it runs over.
void drawTable(PageFlow &flow, const PdfTable &table, qreal width, QPaintDevice *device)
{
    const bool hasHeader =
        std::any_of(table.columns.begin(), table.columns.end(),
                    [](const PdfColumn &column) { return !column.title.isEmpty(); });
    const QList<qreal> widths = columnWidths(table.columns, tablePadding, width);
    const qreal padding = units(tablePadding);
    QPainter &painter = flow.painter();
    const QPen border(Qt::black, units(thinLine));
    const QColor headerFill = QColor::fromRgbF(0.933f, 0.933f, 0.933f);

    struct Row
    {
        std::vector<std::unique_ptr<TextBlock>> cells;
        qreal height = 0;
    };
    const auto layRow = [&](const QStringList &texts, bool header) {
        Row row;
        for (int column = 0; column < widths.size(); ++column) {
            const bool bold = header || (table.labelColumn && column == 0);
            row.cells.push_back(std::make_unique<TextBlock>(
                texts.value(column), PdfTextStyle {pdfstyle::tableTextSize, bold},
                std::max<qreal>(widths[column] - 2 * padding, 1), device));
            row.height = std::max(row.height, row.cells.back()->height() + 2 * padding);
        }
        return row;
    };
    const auto drawRow = [&](const Row &row, bool header) {
        qreal x = 0;
        for (size_t column = 0; column < row.cells.size(); ++column) {
            const QRectF cell(x, flow.y(), widths[int(column)], row.height);
            if (header)
                painter.fillRect(cell, headerFill);
            row.cells[column]->draw(painter, cell.topLeft() + QPointF(padding, padding));
            painter.setPen(border);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell);
            x += widths[int(column)];
        }
        flow.advance(row.height);
    };

    QStringList titles;
    for (const PdfColumn &column : table.columns)
        titles.append(column.title);
    const Row header = hasHeader ? layRow(titles, true) : Row();
    if (hasHeader && table.rows.isEmpty()) {
        flow.ensure(header.height);
        drawRow(header, true);
        return;
    }
    bool headerOnPage = false;
    for (const QStringList &texts : table.rows) {
        const Row row = layRow(texts, false);
        // The header never stands alone at the foot of a page.
        if (flow.ensure((hasHeader && !headerOnPage ? header.height : 0) + row.height))
            headerOnPage = false;
        if (hasHeader && !headerOnPage) {
            drawRow(header, true);
            headerOnPage = true;
        }
        drawRow(row, false);
    }
}

} // namespace

QByteArray PdfDocument::toPdf(const QString &title) const
{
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
        PageFlow flow(writer, painter, units(a4Points().height() - 2 * m_margin));
        for (const Element &element : m_elements) {
            flow.space(units(element.spaceAbove));
            switch (element.kind) {
            case Element::Kind::paragraph:
                drawParagraph(flow, TextBlock(element.text, element.style, width, &writer));
                break;
            case Element::Kind::splitLine: {
                // The left part at the left edge, the right part ending at the right edge.
                PdfTextStyle style = element.style;
                style.centred = false;
                const TextBlock left(element.text, style, width, &writer);
                const qreal rightWidth = QFontMetricsF(pdfFont(style.size, style.bold), &writer)
                                             .horizontalAdvance(paragraphText(element.right));
                const TextBlock right(element.right, style, rightWidth + 1, &writer);
                const qreal height = std::max(left.height(), right.height());
                flow.ensure(height);
                left.draw(painter, QPointF(0, flow.y()));
                right.draw(painter, QPointF(std::max<qreal>(width - rightWidth, 0), flow.y()));
                flow.advance(height);
                break;
            }
            case Element::Kind::table:
                drawTable(flow, element.table, width, &writer);
                break;
            case Element::Kind::signatures: {
                // Two equal columns `gap` apart: a title, then the line `spaceBetween` below.
                const qreal columnWidth = (width - units(element.gap)) / 2;
                const qreal between = units(element.spaceBetween);
                const auto column = [&](const std::pair<QString, QString> &lines) {
                    return std::make_pair(std::make_unique<TextBlock>(lines.first, element.style,
                                                                      columnWidth, &writer),
                                          std::make_unique<TextBlock>(lines.second, element.style,
                                                                      columnWidth, &writer));
                };
                const auto left = column(element.leftColumn);
                const auto right = column(element.rightColumn);
                const qreal height = std::max(left.first->height(), right.first->height()) + between
                    + std::max(left.second->height(), right.second->height());
                flow.ensure(height);
                const qreal top = flow.y();
                const qreal rightX = columnWidth + units(element.gap);
                left.first->draw(painter, QPointF(0, top));
                left.second->draw(painter, QPointF(0, top + left.first->height() + between));
                right.first->draw(painter, QPointF(rightX, top));
                right.second->draw(painter, QPointF(rightX, top + right.first->height() + between));
                flow.advance(height);
                break;
            }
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
