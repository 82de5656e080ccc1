#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace kalinor::test {

// One word of a PDF page as `pdftotext -bbox` finds it, its box in points from the page's top
// left corner.
struct PdfWord
{
    QString text;
    QRectF box;
};

struct PdfPage
{
    QSizeF size; // points
    QList<PdfWord> words;
};

// The pages of a PDF with their words in reading order. pdftotext leaves out what is drawn
// outside a page. Fails the test when the tool does not run or its output does not read.
QList<PdfPage> pdfPages(const QString &path);

// A text of `count` words numbered from one: "prefix1 prefix2 prefix3 …".
QString numberedWords(const QString &prefix, int count);

// The words of `pages` that lie outside the pages' margins (`margin` points on each side), each
// told with its page and box.
QStringList wordsOutsideMargins(const QList<PdfPage> &pages, qreal margin);

// Expects the PDF to hold every word of numberedWords(prefix, count) once, in order, and every
// word on every page to lie inside the page's margins (`margin` points on each side).
void expectEveryWordInsideMargins(const QString &path, const QString &prefix, int count,
                                  qreal margin);

// Page `page` (counted from 1) of a PDF as `pdftoppm` draws it at `dpi` dots per inch. Fails
// the test when the tool does not run or its image does not read.
QImage pdfPageImage(const QString &path, int page, int dpi);

// The text of a PDF as `pdftotext -layout` extracts it; pages are separated by form feeds.
// Fails the test when the tool does not run or rejects the file.
QString pdfText(const QString &path);

// The table `pdffonts` prints for a PDF, without its two heading lines.
QStringList pdfFonts(const QString &path);

// The page count `pdfinfo` reports, or -1 when it reports none.
int pdfPageCount(const QString &path);

// The lines of `text` with their trailing spaces removed.
QStringList trimmedLines(const QString &text);

// The non-empty lines of `text`, trimmed, each run of white space inside a line made one space:
// a table row reads "Доход 1 500 ₽" however wide its columns are. The space before "₽" is
// dropped: pdftotext finds it after some amounts (1 500 ₽) and not after others (0 ₽).
QStringList squeezedLines(const QString &text);

// Whether `lines` (from squeezedLines) hold `line`, compared the same way.
bool hasLine(const QStringList &lines, const QString &line);

// The emb column of `pdffonts` for the font whose name ends with `fontName` (after a subset
// prefix): "yes", "no", or empty when the font is not in the file.
QString fontEmbedded(const QStringList &pdffontsRows, const QString &fontName);

} // namespace kalinor::test
