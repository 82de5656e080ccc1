/*
 * Runs the poppler command-line tools pdftotext, pdftoppm, pdffonts and pdfinfo on a PDF and turns
 * their output into pages, words, images and text lines for the document tests. Every call goes
 * through runTool. When a tool times out, crashes or exits with an error, runTool records a test
 * failure and returns an empty string, so callers see no pages or lines and their own expectations
 * fail as well. pdfPages feeds the margin checks. wordsOutsideMargins tests each word box against
 * a shrunken page rectangle, and expectEveryWordInsideMargins also checks that the numbered words
 * appear once and in order. The line helpers normalise extracted text so that column widths do not
 * matter.
 */
#include "pdf_test_support.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace kalinor::test {

namespace {

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits at most 30 seconds, so a tool that hangs fails the test instead of stalling the run.
    if (!process.waitForFinished(30000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    // A crash and a non-zero exit code are both failures; the tool's standard error goes into the
    // message.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString pdfText(const QString &path)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                    path, QStringLiteral("-")});
}

QList<PdfPage> pdfPages(const QString &path)
{
    // With -bbox the output is an XHTML document. Each page element carries width and height, and
    // inside it each word element carries xMin, yMin, xMax and yMax in points.
    const QString html = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                  QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    QList<PdfPage> pages;
    QXmlStreamReader reader(html);
    // Reads an attribute of the current element as a number; a missing attribute reads as 0.
    const auto number = [&](const char *name) {
        return reader.attributes().value(QLatin1StringView(name)).toDouble();
    };
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1StringView("page")) {
            pages.append({QSizeF(number("width"), number("height")), {}});
        } else if (reader.name() == QLatin1StringView("word") && !pages.isEmpty()) {
            const QRectF box(QPointF(number("xMin"), number("yMin")),
                             QPointF(number("xMax"), number("yMax")));
            // readElementText consumes everything up to the word's end tag. A word element that
            // comes before any page element is skipped by the isEmpty check.
            pages.last().words.append({reader.readElementText(), box});
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return pages;
}

QString numberedWords(const QString &prefix, int count)
{
    QStringList words;
    for (int number = 1; number <= count; ++number)
        words.append(prefix + QString::number(number));
    return words.join(QLatin1Char(' '));
}

QStringList wordsOutsideMargins(const QList<PdfPage> &pages, qreal margin)
{
    // Glyph boxes reach a little past the lines a layout gives the text.
    constexpr qreal slack = 2;
    QStringList outside;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        // Shrinks the page by the margin less the slack on every side. An A4 page of 595 × 842
        // points with a margin of 56 gives the rectangle from (54, 54) to (541, 788), and a word's
        // box must lie wholly inside it.
        const QRectF inside =
            QRectF(QPointF(0, 0), pages[page].size)
                .adjusted(margin - slack, margin - slack, slack - margin, slack - margin);
        for (const PdfWord &word : pages[page].words) {
            if (!inside.contains(word.box)) {
                // The message counts pages from 1.
                outside.append(QStringLiteral("%1 on page %2 at (%3, %4)–(%5, %6)")
                                   .arg(word.text)
                                   .arg(page + 1)
                                   .arg(word.box.left())
                                   .arg(word.box.top())
                                   .arg(word.box.right())
                                   .arg(word.box.bottom()));
            }
        }
    }
    return outside;
}

void expectEveryWordInsideMargins(const QString &path, const QString &prefix, int count,
                                  qreal margin)
{
    // Anchored at both ends: with prefix "w" it takes "w12" but not "w12," or "aw12". The prefix
    // is escaped in case it holds regex characters.
    const QRegularExpression numbered(QStringLiteral("^") + QRegularExpression::escape(prefix)
                                      + QStringLiteral("\\d+$"));
    const QList<PdfPage> pages = pdfPages(path);
    QStringList found;
    for (const PdfPage &page : pages) {
        for (const PdfWord &word : page.words) {
            if (numbered.match(word.text).hasMatch())
                found.append(word.text);
        }
    }
    const QStringList outside = wordsOutsideMargins(pages, margin);
    EXPECT_TRUE(outside.isEmpty()) << outside.size() << " words outside the margins, the first "
                                   << outside.value(0).toStdString();
    EXPECT_EQ(found.size(), count);
    // The count, the last word and the order are checked together. For found words w1 w2 w4 with
    // count 3, the count passes, but the last word is w4 instead of w3. The order loop then stops
    // at 2 and names w4. value() returns an empty string past either end, so an empty list is
    // never indexed out of range.
    EXPECT_EQ(found.value(found.size() - 1), prefix + QString::number(count));
    qsizetype inOrder = 0;
    while (inOrder < found.size() && found[inOrder] == prefix + QString::number(inOrder + 1))
        ++inOrder;
    EXPECT_EQ(inOrder, found.size()) << "out of order: " << found.value(inOrder).toStdString();
}

QImage pdfPageImage(const QString &path, int page, int dpi)
{
    QTemporaryDir folder;
    const QString prefix = QDir(folder.path()).filePath(QStringLiteral("page"));
    // -f and -l with the same number draw only that page, and -singlefile writes prefix.png with
    // no page number in the name. The image is loaded into memory before the temporary folder is
    // removed at return.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page),
             QStringLiteral("-png"), QStringLiteral("-singlefile"), path, prefix});
    const QImage image(prefix + QStringLiteral(".png"));
    EXPECT_FALSE(image.isNull()) << "pdftoppm drew no page " << page;
    return image;
}

QStringList pdfFonts(const QString &path)
{
    QStringList lines =
        runTool(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Drops the heading row and the dashed row beneath it that open the pdffonts table.
    return lines.mid(2);
}

int pdfPageCount(const QString &path)
{
    // The pattern is multiline, so ^ and $ find the "Pages:  N" line anywhere in pdfinfo's report.
    // No match, as with the empty string from a failed run, gives -1.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(runTool(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QStringList trimmedLines(const QString &text)
{
    // Strips trailing white space only. Leading spaces and empty lines stay, so column positions
    // and line counts are kept.
    static const QRegularExpression trailing(QStringLiteral("\\s+$"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.remove(trailing);
    return lines;
}

QStringList squeezedLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QString squeezed = line.simplified();
        // After simplified(), "  Доход     1 500 ₽  " becomes "Доход 1 500 ₽", and this step turns
        // it into "Доход 1 500₽".
        squeezed.replace(QStringLiteral(" ₽"), QStringLiteral("₽"));
        if (!squeezed.isEmpty())
            lines.append(squeezed);
    }
    return lines;
}

bool hasLine(const QStringList &lines, const QString &line)
{
    // The wanted line is squeezed the same way, and only its first non-empty line is compared. A
    // blank line squeezes to nothing, and squeezed lists hold no empty lines, so the result is
    // then false.
    return lines.contains(squeezedLines(line).value(0));
}

QString fontEmbedded(const QStringList &pdffontsRows, const QString &fontName)
{
    for (const QString &row : pdffontsRows) {
        // Columns are counted from the end because the type may be one or two words. In
        // "ABCDEF+Body CID TrueType Identity-H yes yes yes 12 0" there are nine columns, so emb
        // sits at index 9 − 5 = 4. The name matches either exactly or after a subset tag ending in
        // "+".
        const QStringList columns = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // name, type (one or two words), encoding, emb, sub, uni, object id, generation
        if (columns.size() < 7)
            continue;
        const QString name = columns.constFirst();
        if (name == fontName || name.endsWith(QLatin1Char('+') + fontName))
            return columns[columns.size() - 5];
    }
    return {};
}

} // namespace kalinor::test
