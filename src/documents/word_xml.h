#pragma once

// Reading and writing the XML parts of a Word package with pugixml. Elements are matched by
// their local name, whatever their namespace prefix (w:t and t alike). Nothing here recurses
// over the tree: a crafted part may nest elements hundreds of thousands deep. pugixml parses,
// searches, saves and frees a whole document without recursion too; only removing a node frees
// its subtree recursively, which setTextContent works around.

#include <QString>

#include <pugixml.hpp>

#include <vector>

namespace kalinor::wordxml {

// Parses a part, keeping its declaration and every white-space text. Throws WordXmlException
// with the parser's message when the text is not well-formed.
void parse(pugi::xml_document &document, const QString &xml);

// The document as compact XML text (no indentation added).
QString serialize(const pugi::xml_document &document);

// The node after `node` in document order inside `root`, going into `node`'s children when
// `enter` is set; empty past the end. Walks over a part use it in place of recursion.
pugi::xml_node following(pugi::xml_node node, const pugi::xml_node &root, bool enter);

// True when the element's name without its prefix is `name`.
bool hasLocalName(const pugi::xml_node &node, const char *name);

// The elements below `root` whose local name is `name`, in document order.
std::vector<pugi::xml_node> descendants(const pugi::xml_node &root, const char *name);

// The first descendant of `root` whose local name is `name`; empty when there is none.
pugi::xml_node firstDescendant(const pugi::xml_node &root, const char *name);

// The concatenation of all text below the element; with `except`, leaving out what lies inside
// elements of that local name.
QString textContent(const pugi::xml_node &element, const char *except = nullptr);

// Replaces everything inside the element by one text node (none for an empty text). The text is
// written as XML 1.0 allows: vertical tabs and form feeds as line feeds, other characters XML
// forbids left out.
void setTextContent(pugi::xml_node &element, const QString &text);

// The text elements (t) below `root`, in document order. A text element inside another one is
// left out: its text is already part of the outer one's content (Word never nests them; a
// crafted file that does would otherwise count the same text once per level).
std::vector<pugi::xml_node> textElements(const pugi::xml_node &root);

// The visible text of a part: the content of all its text elements, in order, joined with no
// separator.
QString visibleText(const pugi::xml_node &root);

} // namespace kalinor::wordxml
