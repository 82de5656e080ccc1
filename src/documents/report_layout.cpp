/*
 * Small helpers that give the finance and student reports one look: each adds a fixed-size title,
 * section heading, summary table, table-or-placeholder or closing note to a PdfDocument.
 * PdfDocument lays out top to bottom, so callers must add these in page order. reportFile picks
 * where a report is saved.
 */
#include "report_layout.h"

#include "exchange/export_folders.h"

#include <QDir>

namespace kalinor::report {

void addTitle(PdfDocument &pdf, const QString &title)
{
    pdf.addParagraph(title, {24, true});
}

void addSection(PdfDocument &pdf, const QString &title)
{
    pdf.addSpace(18);
    pdf.addParagraph(title, {16, true});
    pdf.addSpace(8);
}

void addSummary(PdfDocument &pdf, const QList<std::pair<QString, QString>> &rows)
{
    PdfTable table;
    // Both columns are untitled, so there is no header row, and both are flexible with weight 1,
    // so they split the content width in half.
    table.columns = {PdfColumn {}, PdfColumn {}};
    table.labelColumn = true;
    for (const auto &[label, value] : rows)
        table.rows.append({label, value});
    pdf.addTable(table);
}

void addTableOrLine(PdfDocument &pdf, const PdfTable &table, const QString &emptyText)
{
    if (table.rows.isEmpty())
        pdf.addParagraph(emptyText);
    else
        pdf.addTable(table);
}

void addNote(PdfDocument &pdf, const QString &text)
{
    pdf.addSpace(24);
    pdf.addParagraph(text, {pdfstyle::noteSize, false, false, pdfstyle::noteColor()});
}

QString reportFile(const QString &documentsFolder, const QString &fileName)
{
    return QDir(ensureExportDirectory(documentsFolder, QStringLiteral("reports")))
        .filePath(fileName);
}

} // namespace kalinor::report
