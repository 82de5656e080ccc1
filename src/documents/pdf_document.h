#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace kalinor {

// How one paragraph looks. Sizes are points.
struct PdfTextStyle
{
    qreal size = 11;
    bool bold = false;
    bool centred = false;
    QColor color = Qt::black;
};

// A column of a table: a fixed width in points, or a share of the width the fixed columns leave.
struct PdfColumn
{
    QString title;
    qreal fixedWidth = 0; // points of text, the cell padding not included; 0: flexible
    qreal weight = 1; // for a flexible column
};

// A bordered table: every cell padded 6 points, thin lines on all sides, text size 10; a text
// wider than its cell wraps, a word wider than the cell anywhere inside it. With titled columns
// the first row is the header, bold on light grey, and it repeats on every page the table
// continues on.
struct PdfTable
{
    QList<PdfColumn> columns;
    QList<QStringList> rows;
    bool labelColumn = false; // the first column of every body row in bold
};

// An A4 portrait document built from top to bottom and laid out over as many pages as its
// content needs: paragraphs break between lines, and so does a table row that does not fit in
// what is left of a page (each page gets a part of it in cells of their own). Nothing is cut off
// or drawn outside the margins. In Roboto Regular and Bold taken from the program's own
// resources (so the text, Cyrillic and "₽" included, is embedded and extracts). Lengths are
// points.
class PdfDocument
{
public:
    // `margin` on every side of every page. Throws Error when the fonts cannot be loaded.
    explicit PdfDocument(qreal margin);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    // Empty space above the next element; spaces in a row add up.
    void addSpace(qreal points);
    // One paragraph. A line feed inside the text breaks the line inside the paragraph.
    void addParagraph(const QString &text, const PdfTextStyle &style = {});
    // One line with `left` at the left edge and `right` ending at the right edge; when they do
    // not fit on one line together, `left` and below it `right`, each wrapping.
    void addSplitLine(const QString &left, const QString &right, const PdfTextStyle &style = {});
    void addTable(const PdfTable &table);
    // Two equal borderless columns `gap` apart; in each, a title and, `spaceBetween` below it,
    // a line (a signature line).
    void addSignatureColumns(const std::pair<QString, QString> &left,
                             const std::pair<QString, QString> &right, qreal gap,
                             qreal spaceBetween, const PdfTextStyle &style = {});

    // The whole document as PDF bytes, `title` in its properties.
    QByteArray toPdf(const QString &title) const;

    // The width between the side margins.
    qreal contentWidth() const;

private:
    struct Element;

    qreal m_margin;
    qreal m_pendingSpace = 0;
    std::vector<Element> m_elements;
};

// The two Roboto faces from the resources, registered with the font database on first use.
// Throws Error naming the file when one is missing or unreadable, or when there is no GUI
// application (fonts need one).
QString pdfFontFamily();

// Writes finished PDF bytes to `path` through a temporary file that replaces the target only
// once it is complete and flushed. Throws Error naming the file.
void savePdf(const QString &path, const QByteArray &bytes);

// The report and document styles shared by the contract and the reports.
namespace pdfstyle {
inline constexpr qreal tableTextSize = 10;
inline constexpr qreal noteSize = 9;
// Red, green and blue 0.38 each.
QColor noteColor();
} // namespace pdfstyle

} // namespace kalinor
