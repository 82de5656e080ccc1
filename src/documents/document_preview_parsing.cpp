/*
 * Turns a Word template's main XML into the simplified preview model. Placeholders are replaced
 * first, then the text is parsed, and only the body's direct paragraphs and tables become blocks.
 * A paragraph takes its alignment from its properties and gathers runs found at any depth beneath
 * it, dropping runs without text. A run reads bold, italic, underline and size from its
 * properties, and its text from t, tab and br children. A table keeps rows of cells of paragraphs.
 */
#include "document_template_service.h"

#include "documents/word_xml.h"

#include <cstring>

namespace kalinor {

namespace {

// The first child element with the local name, or an empty node.
pugi::xml_node firstChild(const pugi::xml_node &parent, const char *name)
{
    // Only direct children are checked, in document order, and the first match wins.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (wordxml::hasLocalName(child, name))
            return child;
    }
    return {};
}

// The value of the attribute whose local name is "val" (w:val and val alike).
QString valAttribute(const pugi::xml_node &element)
{
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        const char *name = attribute.name();
        // strrchr finds the last colon, so a prefixed name such as w:val is compared by the part
        // after it; a name without a colon is compared whole.
        const char *colon = std::strrchr(name, ':');
        if (std::strcmp(colon ? colon + 1 : name, "val") == 0)
            return QString::fromUtf8(attribute.value());
    }
    return {};
}

// center, right and both map to their alignments; any other value, or a missing pPr or jc, falls
// back to left.
DocumentPreviewAlignment alignmentOf(const pugi::xml_node &paragraph)
{
    const pugi::xml_node properties = firstChild(paragraph, "pPr");
    // jc is searched at any depth under pPr, not only as a direct child.
    const pugi::xml_node justification =
        properties ? wordxml::firstDescendant(properties, "jc") : pugi::xml_node();
    const QString value = justification ? valAttribute(justification) : QString();
    if (value == QLatin1StringView("center"))
        return DocumentPreviewAlignment::center;
    if (value == QLatin1StringView("right"))
        return DocumentPreviewAlignment::right;
    if (value == QLatin1StringView("both"))
        return DocumentPreviewAlignment::justify;
    return DocumentPreviewAlignment::left;
}

// Runs nest only through drawings and text boxes, never inside a run's properties or text. A
// crafted file may nest them there; what lies inside such a run is its own and is not searched
// again for the run around it, so a paragraph of nested runs takes linear time.
DocumentPreviewRun parseRun(const pugi::xml_node &run)
{
    DocumentPreviewRun parsed;
    if (const pugi::xml_node properties = firstChild(run, "rPr")) {
        // Presence decides: <w:b w:val="0"/> still counts as bold.
        pugi::xml_node size;
        // A nested r element is passed with false as the last argument, which keeps its contents
        // out of this run's search.
        for (pugi::xml_node node = wordxml::following(properties, properties, true); node;
             node = wordxml::following(node, properties, !wordxml::hasLocalName(node, "r"))) {
            parsed.bold = parsed.bold || wordxml::hasLocalName(node, "b");
            parsed.italic = parsed.italic || wordxml::hasLocalName(node, "i");
            parsed.underline = parsed.underline || wordxml::hasLocalName(node, "u");
            // Only the first sz found is used.
            if (!size && wordxml::hasLocalName(node, "sz"))
                size = node;
        }
        if (size) {
            bool ok = false;
            // sz is in half-points: a value of 24 gives 12 points. A value that does not parse, or
            // 0, leaves the size unset.
            const double halfPoints = valAttribute(size).trimmed().toDouble(&ok);
            if (ok && halfPoints != 0)
                parsed.fontSize = halfPoints / 2;
        }
    }
    // Only direct children of the run give text, in document order: a tab adds a tab character and
    // a br adds a line feed.
    for (pugi::xml_node child = run.first_child(); child; child = child.next_sibling()) {
        if (wordxml::hasLocalName(child, "t"))
            parsed.text += wordxml::textContent(child, "r");
        else if (wordxml::hasLocalName(child, "tab"))
            parsed.text += QLatin1Char('\t');
        else if (wordxml::hasLocalName(child, "br"))
            parsed.text += QLatin1Char('\n');
    }
    return parsed;
}

} // namespace

// Reads the template's main XML, fills in the values and mappings, then parses the result; errors
// from reading or parsing propagate to the caller.
DocumentPreviewData
DocumentTemplateService::previewDocument(const DocumentVariableValues &values,
                                         const QString &templatePath,
                                         const DocumentVariableMappings &mappings) const
{
    const QString xml = readMainDocumentXml(templatePath);
    return parsePreviewDocument(replacePlaceholdersInXml(xml, values, mappings));
}

DocumentPreviewData DocumentTemplateService::parsePreviewDocument(const QString &xml)
{
    pugi::xml_document document;
    wordxml::parse(document, xml);
    // A document without a body element anywhere is refused with a message for the user.
    const pugi::xml_node body = wordxml::firstDescendant(document, "body");
    if (!body) {
        throw DocumentTemplateException(QStringLiteral("В DOCX отсутствует содержимое документа."));
    }
    DocumentPreviewData data;
    for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling()) {
        if (wordxml::hasLocalName(child, "p"))
            data.blocks.append(parsePreviewParagraph(child));
        else if (wordxml::hasLocalName(child, "tbl"))
            data.blocks.append(parsePreviewTable(child));
    }
    return data;
}

DocumentPreviewParagraph
DocumentTemplateService::parsePreviewParagraph(const pugi::xml_node &paragraph)
{
    DocumentPreviewParagraph parsed;
    parsed.alignment = alignmentOf(paragraph);
    // Runs that carry only properties give empty text and are left out.
    for (const pugi::xml_node &run : wordxml::descendants(paragraph, "r")) {
        DocumentPreviewRun previewRun = parseRun(run);
        if (!previewRun.text.isEmpty())
            parsed.runs.append(std::move(previewRun));
    }
    return parsed;
}

DocumentPreviewTable DocumentTemplateService::parsePreviewTable(const pugi::xml_node &table)
{
    DocumentPreviewTable parsed;
    // Only tr children of the table and tc children of each row are read, so table and row
    // properties are skipped. A row with no cells is dropped, but a cell with no paragraphs stays
    // as an empty cell.
    for (pugi::xml_node row = table.first_child(); row; row = row.next_sibling()) {
        if (!wordxml::hasLocalName(row, "tr"))
            continue;
        DocumentPreviewTable::Row cells;
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
            if (!wordxml::hasLocalName(cell, "tc"))
                continue;
            DocumentPreviewTable::Cell paragraphs;
            // Only paragraphs that sit directly in the cell are kept, so a table nested inside a
            // cell does not appear.
            for (pugi::xml_node p = cell.first_child(); p; p = p.next_sibling()) {
                if (wordxml::hasLocalName(p, "p"))
                    paragraphs.append(parsePreviewParagraph(p));
            }
            cells.append(std::move(paragraphs));
        }
        if (!cells.isEmpty())
            parsed.rows.append(std::move(cells));
    }
    return parsed;
}

} // namespace kalinor
