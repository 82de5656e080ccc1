#include "pdf_document.h"

#include "documents/docx_archive.h"
#include "domain/errors.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace kalinor {

namespace {

// The layout has no paint device, so no length in it is rescaled for a screen's resolution, and
// fonts are sized in its pixels. One layout unit is a tenth of a point: at that size glyph
// advances rounded to whole pixels stay within a hundredth of their true width, and sizes in
// half points are whole pixels. The painter maps units to the writer's resolution.
constexpr qreal unitsPerPoint = 10;

constexpr qreal units(qreal points)
{
    return points * unitsPerPoint;
}

constexpr qreal tablePadding = 6;
constexpr qreal thinLine = 0.5;

QTextCharFormat charFormat(const PdfTextStyle &style)
{
    QFont font(pdfFontFamily());
    font.setPixelSize(qRound(units(style.size)));
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setForeground(style.color);
    return format;
}

QTextBlockFormat blockFormat(const PdfTextStyle &style, qreal spaceAbove)
{
    QTextBlockFormat format;
    format.setAlignment(style.centred ? Qt::AlignHCenter : Qt::AlignLeft);
    format.setTopMargin(units(spaceAbove));
    return format;
}

// Line feeds of a paragraph's text as line breaks inside the paragraph (a plain line feed would
// start a new block).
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

PdfDocument::PdfDocument(qreal margin)
    : m_margin(margin)
    , m_document(std::make_unique<QTextDocument>())
{
    m_document->setDocumentMargin(0);
    m_document->setUseDesignMetrics(true);
    QFont font(pdfFontFamily());
    font.setPixelSize(qRound(units(PdfTextStyle().size)));
    m_document->setDefaultFont(font);
    const QSizeF page = a4Points();
    m_document->setPageSize(
        QSizeF(units(page.width() - 2 * margin), units(page.height() - 2 * margin)));
    m_cursor = std::make_unique<QTextCursor>(m_document.get());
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

void PdfDocument::placeSpaceAfterTable()
{
    // The layout drops the top margin of a block that follows a table, so the space goes below
    // the table instead.
    if (!m_previousTable)
        return;
    QTextTableFormat format = m_previousTable->format();
    format.setBottomMargin(units(m_pendingSpace));
    m_previousTable->setFormat(format);
    m_pendingSpace = 0;
    m_previousTable = nullptr;
}

void PdfDocument::startBlock(const PdfTextStyle &style)
{
    placeSpaceAfterTable();
    const QTextBlockFormat format = blockFormat(style, m_pendingSpace);
    m_pendingSpace = 0;
    if (m_atUnusedBlock) {
        m_cursor->setBlockFormat(format);
        m_cursor->setBlockCharFormat(charFormat(style));
    } else {
        m_cursor->insertBlock(format, charFormat(style));
    }
    m_atUnusedBlock = false;
}

void PdfDocument::addParagraph(const QString &text, const PdfTextStyle &style)
{
    startBlock(style);
    m_cursor->insertText(paragraphText(text), charFormat(style));
}

void PdfDocument::addSplitLine(const QString &left, const QString &right, const PdfTextStyle &style)
{
    startBlock(style);
    QTextBlockFormat format = m_cursor->blockFormat();
    format.setTabPositions({QTextOption::Tab(units(contentWidth()), QTextOption::RightTab)});
    m_cursor->setBlockFormat(format);
    m_cursor->insertText(paragraphText(left) + QLatin1Char('\t') + paragraphText(right),
                         charFormat(style));
}

void PdfDocument::insertTable(int rows, const QList<PdfColumn> &columns, bool bordered,
                              qreal padding, int headerRows)
{
    // A fixed width is the width of the text: the cell's padding comes on top, so that a date
    // or a status word fits on one line.
    qreal fixed = 0;
    qreal weights = 0;
    for (const PdfColumn &column : columns) {
        if (column.fixedWidth > 0)
            fixed += column.fixedWidth + 2 * padding;
        else
            weights += column.weight;
    }
    const qreal flexible = std::max<qreal>(contentWidth() - fixed, 0);
    QList<QTextLength> widths;
    for (const PdfColumn &column : columns) {
        const qreal width = column.fixedWidth > 0 ? column.fixedWidth + 2 * padding
                                                  : flexible * column.weight / weights;
        widths.append(QTextLength(QTextLength::FixedLength, units(width)));
    }

    placeSpaceAfterTable();
    if (m_atUnusedBlock) {
        // A table goes in before the block the cursor stands in; that block, left empty, must
        // take no height.
        QTextBlockFormat collapsed;
        collapsed.setLineHeight(0, QTextBlockFormat::FixedHeight);
        m_cursor->setBlockFormat(collapsed);
    }
    QTextTableFormat format;
    format.setTopMargin(units(m_pendingSpace));
    m_pendingSpace = 0;
    format.setAlignment(Qt::AlignLeft);
    format.setCellSpacing(0);
    format.setCellPadding(units(padding));
    format.setBorderCollapse(true);
    format.setBorder(bordered ? units(thinLine) : 0);
    format.setBorderStyle(bordered ? QTextFrameFormat::BorderStyle_Solid
                                   : QTextFrameFormat::BorderStyle_None);
    format.setBorderBrush(Qt::black);
    format.setColumnWidthConstraints(widths);
    format.setHeaderRowCount(headerRows);
    m_previousTable = m_cursor->insertTable(rows, int(columns.size()), format);
}

void PdfDocument::addTable(const PdfTable &table)
{
    const bool hasHeader =
        std::any_of(table.columns.begin(), table.columns.end(),
                    [](const PdfColumn &column) { return !column.title.isEmpty(); });
    const int rows = int(table.rows.size()) + (hasHeader ? 1 : 0);
    // One edit block: the layout follows once at its end, not after every cell.
    m_cursor->beginEditBlock();
    insertTable(rows, table.columns, true, tablePadding, hasHeader ? 1 : 0);
    QTextTable *textTable = m_previousTable;

    // With collapsed borders every cell draws its own lines.
    QTextTableCellFormat bodyCell;
    bodyCell.setBorder(units(thinLine));
    bodyCell.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    bodyCell.setBorderBrush(Qt::black);
    QTextTableCellFormat headerCell = bodyCell;
    headerCell.setBackground(QColor::fromRgbF(0.933f, 0.933f, 0.933f));
    const QTextCharFormat regular = charFormat({pdfstyle::tableTextSize, false});
    const QTextCharFormat bold = charFormat({pdfstyle::tableTextSize, true});
    const auto fill = [&](int row, int column, const QString &text,
                          const QTextTableCellFormat &cellFormat, const QTextCharFormat &format) {
        QTextTableCell cell = textTable->cellAt(row, column);
        cell.setFormat(cellFormat);
        QTextCursor cursor = cell.firstCursorPosition();
        cursor.setBlockCharFormat(format);
        cursor.insertText(paragraphText(text), format);
    };

    int row = 0;
    if (hasHeader) {
        for (int column = 0; column < table.columns.size(); ++column)
            fill(0, column, table.columns[column].title, headerCell, bold);
        row = 1;
    }
    for (const QStringList &cells : table.rows) {
        for (int column = 0; column < table.columns.size(); ++column) {
            fill(row, column, cells.value(column), bodyCell,
                 table.labelColumn && column == 0 ? bold : regular);
        }
        ++row;
    }
    m_cursor->endEditBlock();
    *m_cursor = m_document->rootFrame()->lastCursorPosition();
    m_atUnusedBlock = true;
}

void PdfDocument::addSignatureColumns(const std::pair<QString, QString> &left,
                                      const std::pair<QString, QString> &right, qreal gap,
                                      qreal spaceBetween, const PdfTextStyle &style)
{
    insertTable(1, {PdfColumn {{}, 0, 1}, PdfColumn {{}, gap, 0}, PdfColumn {{}, 0, 1}}, false, 0,
                0);
    QTextTable *table = m_previousTable;
    const auto fill = [&](int column, const std::pair<QString, QString> &lines) {
        QTextCursor cursor = table->cellAt(0, column).firstCursorPosition();
        cursor.setBlockCharFormat(charFormat(style));
        cursor.insertText(paragraphText(lines.first), charFormat(style));
        QTextBlockFormat second;
        second.setTopMargin(units(spaceBetween));
        cursor.insertBlock(second, charFormat(style));
        cursor.insertText(paragraphText(lines.second), charFormat(style));
    };
    fill(0, left);
    fill(2, right);
    *m_cursor = m_document->rootFrame()->lastCursorPosition();
    m_atUnusedBlock = true;
}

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
        const QSizeF page = m_document->pageSize();
        const qreal scale = writer.resolution() / 72.0 / unitsPerPoint;
        const int pages = m_document->pageCount();

        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(QStringLiteral("Не удалось начать PDF"));
        painter.scale(scale, scale);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        for (int index = 0; index < pages; ++index) {
            if (index > 0)
                writer.newPage();
            painter.save();
            const QRectF view(0, index * page.height(), page.width(), page.height());
            painter.translate(0, -view.top());
            painter.setClipRect(view);
            context.clip = view;
            m_document->documentLayout()->draw(&painter, context);
            painter.restore();
        }
        painter.end();
    }
    return bytes;
}

void savePdf(const QString &path, const QByteArray &bytes)
{
    writeFileAtomically(path, bytes);
}

QString fileNamePart(const QString &name)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-zА-Яа-я0-9]+"));
    QString part = name;
    part.replace(other, QStringLiteral("_"));
    return part;
}

} // namespace kalinor
