#pragma once

#include "documents/pdf_document.h"

#include <QList>
#include <QString>

#include <utility>

namespace kalinor::report {

// The look the finance report and the student report share.

inline constexpr qreal pageMargin = 32;

// The report's title: 24 points, bold.
void addTitle(PdfDocument &pdf, const QString &title);
// 18 points of space, then a section title: 16 points, bold, 8 points above what follows.
void addSection(PdfDocument &pdf, const QString &title);
// The two-column summary: labels bold, values regular.
void addSummary(PdfDocument &pdf, const QList<std::pair<QString, QString>> &rows);
// The table, or `emptyText` when it has no rows.
void addTableOrLine(PdfDocument &pdf, const PdfTable &table, const QString &emptyText);
// 24 points of space and the closing note in small grey text.
void addNote(PdfDocument &pdf, const QString &text);

// The file `fileName` in "reports" inside `documentsFolder`, the folder created with its parents
// when missing.
QString reportFile(const QString &documentsFolder, const QString &fileName);

} // namespace kalinor::report
