#pragma once

#include <QString>
#include <QStringList>

namespace kalinor::test {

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
