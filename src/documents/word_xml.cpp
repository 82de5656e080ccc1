#include "word_xml.h"

#include "documents/document_errors.h"

#include <cstring>
#include <string>

namespace kalinor::wordxml {

namespace {

constexpr unsigned parseOptions = pugi::parse_default | pugi::parse_declaration
    | pugi::parse_doctype | pugi::parse_pi | pugi::parse_comments | pugi::parse_ws_pcdata;

const char *localName(const char *name)
{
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

void collectText(const pugi::xml_node &node, QByteArray &out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out.append(child.value());
        else if (child.type() == pugi::node_element)
            collectText(child, out);
    }
}

} // namespace

void parse(pugi::xml_document &document, const QString &xml)
{
    QStringView text(xml);
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    const QByteArray utf8 = text.toUtf8();
    const pugi::xml_parse_result result = document.load_buffer(
        utf8.constData(), size_t(utf8.size()), parseOptions, pugi::encoding_utf8);
    if (!result) {
        throw WordXmlException(QStringLiteral("Ошибка XML в документе Word: %1 (позиция %2)")
                                   .arg(QString::fromUtf8(result.description()))
                                   .arg(qint64(result.offset)));
    }
}

QString serialize(const pugi::xml_document &document)
{
    StringWriter writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromUtf8(writer.text.data(), qsizetype(writer.text.size()));
}

bool hasLocalName(const pugi::xml_node &node, const char *name)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), name) == 0;
}

std::vector<pugi::xml_node> descendants(const pugi::xml_node &root, const char *name)
{
    struct Collector final : pugi::xml_tree_walker
    {
        const char *name = nullptr;
        std::vector<pugi::xml_node> found;

        bool for_each(pugi::xml_node &node) override
        {
            if (hasLocalName(node, name))
                found.push_back(node);
            return true;
        }
    } collector;
    collector.name = name;
    pugi::xml_node start = root;
    start.traverse(collector);
    return collector.found;
}

pugi::xml_node firstDescendant(const pugi::xml_node &root, const char *name)
{
    return root.find_node([name](const pugi::xml_node &node) { return hasLocalName(node, name); });
}

QString textContent(const pugi::xml_node &element)
{
    QByteArray utf8;
    collectText(element, utf8);
    return QString::fromUtf8(utf8);
}

void setTextContent(pugi::xml_node &element, const QString &text)
{
    while (pugi::xml_node child = element.first_child())
        element.remove_child(child);
    if (!text.isEmpty())
        element.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
}

QString visibleText(const pugi::xml_node &root)
{
    QByteArray utf8;
    for (const pugi::xml_node &element : descendants(root, "t"))
        collectText(element, utf8);
    return QString::fromUtf8(utf8);
}

} // namespace kalinor::wordxml
