#pragma once

// Reading and writing the XML parts of a Word package with pugixml. Elements are matched by
// their local name, whatever their namespace prefix (w:t and t alike).

#include <QString>

#include <pugixml.hpp>

#include <vector>

namespace kalinor::wordxml {

// Parses a part, keeping its declaration and every white-space text. Throws WordXmlException
// with the parser's message when the text is not well-formed.
void parse(pugi::xml_document &document, const QString &xml);

// The document as compact XML text (no indentation added).
QString serialize(const pugi::xml_document &document);

// True when the element's name without its prefix is `name`.
bool hasLocalName(const pugi::xml_node &node, const char *name);

// The elements below `root` whose local name is `name`, in document order.
std::vector<pugi::xml_node> descendants(const pugi::xml_node &root, const char *name);

// The first descendant of `root` whose local name is `name`; empty when there is none.
pugi::xml_node firstDescendant(const pugi::xml_node &root, const char *name);

// The concatenation of all text below the element.
QString textContent(const pugi::xml_node &element);

// Replaces everything inside the element by one text node (none for an empty text).
void setTextContent(pugi::xml_node &element, const QString &text);

// The visible text of a part: the content of all its text elements (t), in order, joined with
// no separator.
QString visibleText(const pugi::xml_node &root);

} // namespace kalinor::wordxml
