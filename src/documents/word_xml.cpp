/*
 * Implements the pugixml helpers for Word parts: parsing that keeps what is needed to write the
 * part back, compact saving, and walks that move through the tree with following() instead of
 * recursion. Names are matched without their prefix through localName. Text is collected as UTF-8
 * bytes and decoded once. Replacing an element's content empties it leaf by leaf before one text
 * node is added.
 */
#include "word_xml.h"

#include "documents/document_errors.h"

#include <cstring>
#include <string>

namespace kalinor::wordxml {

namespace {

// Declarations, doctype, processing instructions, comments and whitespace-only text are all kept,
// so serialize() writes back more of the part than pugixml's default parse would.
constexpr unsigned parseOptions = pugi::parse_default | pugi::parse_declaration
    | pugi::parse_doctype | pugi::parse_pi | pugi::parse_comments | pugi::parse_ws_pcdata;

const char *localName(const char *name)
{
    // The last colon is used, so "a:b:t" matches "t"; a name without a colon is returned whole.
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

class StringWriter final : public pugi::xml_writer
{
public:
    void write(const void *data, size_t size) override
    {
        text.append(static_cast<const char *>(data), size);
    }

    std::string text;
};

void collectText(const pugi::xml_node &element, const char *except, QByteArray &out)
{
    // The first step enters the element itself; after that, a node named `except` is not entered,
    // so its whole subtree is skipped while its following siblings are still visited.
    for (pugi::xml_node node = following(element, element, true); node;
         node = following(node, element, !except || !hasLocalName(node, except))) {
        // Text and CDATA values are appended as raw UTF-8 bytes; the caller decodes them once at
        // the end.
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            out.append(node.value());
    }
}

// The text as XML 1.0 may hold it. Vertical tab and form feed (what Word puts on the clipboard
// for a manual line break and a page break) become line feeds, the way every other line break
// of a filled value is written; the other characters XML forbids are dropped: controls other
// than tab, line feed and carriage return, unpaired surrogates, U+FFFE and U+FFFF.
QString xmlText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid surrogate pair is copied as a unit and the index skips its low half; any
        // surrogate left over reaches the filter below and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result += c;
            result += text[++i];
            continue;
        }
        const char16_t code = c.unicode();
        if (code == u'\v' || code == u'\f')
            result += QLatin1Char('\n');
        else if ((code >= 0x20 || code == u'\t' || code == u'\n' || code == u'\r')
                 && !c.isSurrogate() && code != 0xFFFE && code != 0xFFFF)
            result += c;
    }
    return result;
}

// Removes everything inside the element. pugixml frees a removed node's subtree recursively,
// so the content goes from the leaves up, one childless node at a time.
void removeContent(pugi::xml_node &element)
{
    pugi::xml_node node = element;
    // Descends along first children to a node that has none, removes it, then goes back to its
    // parent; the loop ends once the element itself has no children left.
    while (true) {
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        if (node == element)
            return;
        pugi::xml_node parent = node.parent();
        parent.remove_child(node);
        node = parent;
    }
}

} // namespace

pugi::xml_node following(pugi::xml_node node, const pugi::xml_node &root, bool enter)
{
    if (enter && node.first_child())
        return node.first_child();
    // Climbs ancestors until one has a next sibling; reaching root stops the climb, so the walk
    // never leaves root's subtree and ends with an empty node.
    while (node != root) {
        if (pugi::xml_node sibling = node.next_sibling())
            return sibling;
        node = node.parent();
    }
    return {};
}

void parse(pugi::xml_document &document, const QString &xml)
{
    QStringView text(xml);
    // A leading byte order mark is dropped before the text is re-encoded as UTF-8 for the parser.
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    const QByteArray utf8 = text.toUtf8();
    const pugi::xml_parse_result result = document.load_buffer(
        utf8.constData(), size_t(utf8.size()), parseOptions, pugi::encoding_utf8);
    if (!result) {
        // The position is the parser's offset into the UTF-8 buffer, counted in bytes, not in
        // characters of `xml`.
        throw WordXmlException(QStringLiteral("Ошибка XML в документе Word: %1 (позиция %2)")
                                   .arg(QString::fromUtf8(result.description()))
                                   .arg(qint64(result.offset)));
    }
}

QString serialize(const pugi::xml_document &document)
{
    StringWriter writer;
    // format_no_declaration stops pugixml from adding a declaration of its own; a declaration kept
    // by parse is still written as an ordinary node.
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromUtf8(writer.text.data(), qsizetype(writer.text.size()));
}

bool hasLocalName(const pugi::xml_node &node, const char *name)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), name) == 0;
}

std::vector<pugi::xml_node> descendants(const pugi::xml_node &root, const char *name)
{
    std::vector<pugi::xml_node> found;
    // Every element is entered, so a match nested inside another match is found too.
    for (pugi::xml_node node = following(root, root, true); node;
         node = following(node, root, true)) {
        if (hasLocalName(node, name))
            found.push_back(node);
    }
    return found;
}

pugi::xml_node firstDescendant(const pugi::xml_node &root, const char *name)
{
    return root.find_node([name](const pugi::xml_node &node) { return hasLocalName(node, name); });
}

QString textContent(const pugi::xml_node &element, const char *except)
{
    QByteArray utf8;
    collectText(element, except, utf8);
    return QString::fromUtf8(utf8);
}

void setTextContent(pugi::xml_node &element, const QString &text)
{
    removeContent(element);
    const QString written = xmlText(text);
    // An empty text, or one whose every character is dropped, leaves the element with no child at
    // all.
    if (!written.isEmpty())
        element.append_child(pugi::node_pcdata).set_value(written.toUtf8().constData());
}

std::vector<pugi::xml_node> textElements(const pugi::xml_node &root)
{
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node node = following(root, root, true); node;) {
        const bool isText = hasLocalName(node, "t");
        if (isText)
            found.push_back(node);
        // A found t is not entered, so the walk continues with its next sibling or an ancestor's
        // sibling.
        node = following(node, root, !isText);
    }
    return found;
}

QString visibleText(const pugi::xml_node &root)
{
    QByteArray utf8;
    // Each t contributes all text below it, including the text of any child elements that are not
    // t.
    for (const pugi::xml_node &element : textElements(root))
        collectText(element, nullptr, utf8);
    return QString::fromUtf8(utf8);
}

} // namespace kalinor::wordxml
