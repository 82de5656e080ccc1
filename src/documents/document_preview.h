#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace kalinor {

// A simplified picture of a Word document's body for the in-app preview: paragraphs with their
// run formatting and alignment, and tables.

enum class DocumentPreviewAlignment { left, center, right, justify };

struct DocumentPreviewRun
{
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<double> fontSize; // points; none when the run sets no size

    friend bool operator==(const DocumentPreviewRun &, const DocumentPreviewRun &) = default;
};

struct DocumentPreviewParagraph
{
    QList<DocumentPreviewRun> runs;
    DocumentPreviewAlignment alignment = DocumentPreviewAlignment::left;

    friend bool operator==(const DocumentPreviewParagraph &,
                           const DocumentPreviewParagraph &) = default;
};

// Rows of cells; a cell holds its paragraphs. Rows may differ in length.
struct DocumentPreviewTable
{
    using Cell = QList<DocumentPreviewParagraph>;
    using Row = QList<Cell>;

    QList<Row> rows;

    friend bool operator==(const DocumentPreviewTable &, const DocumentPreviewTable &) = default;
};

using DocumentPreviewBlock = std::variant<DocumentPreviewParagraph, DocumentPreviewTable>;

struct DocumentPreviewData
{
    QList<DocumentPreviewBlock> blocks;

    friend bool operator==(const DocumentPreviewData &, const DocumentPreviewData &) = default;
};

} // namespace kalinor
