#include "json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace kalinor {

namespace {

// The escapes nlohmann::json writes: the short ones, and \u00xx in lower case for the other
// control characters. Every other byte stands for itself.
struct Escaped
{
    static bool needed(char byte)
    {
        return static_cast<unsigned char>(byte) < 0x20 || byte == '"' || byte == '\\';
    }

    static void put(OutputBuffer &out, char byte)
    {
        switch (byte) {
        case '"':
            out.put(std::string_view("\\\""));
            return;
        case '\\':
            out.put(std::string_view("\\\\"));
            return;
        case '\b':
            out.put(std::string_view("\\b"));
            return;
        case '\f':
            out.put(std::string_view("\\f"));
            return;
        case '\n':
            out.put(std::string_view("\\n"));
            return;
        case '\r':
            out.put(std::string_view("\\r"));
            return;
        case '\t':
            out.put(std::string_view("\\t"));
            return;
        default:
            break;
        }
        constexpr char hex[] = "0123456789abcdef";
        const auto code = static_cast<unsigned char>(byte);
        const char escape[] = {'\\', 'u', '0', '0', hex[code >> 4], hex[code & 0xf]};
        out.put(std::string_view(escape, sizeof escape));
    }
};

void putEscaped(OutputBuffer &out, std::string_view bytes)
{
    // Names and the like seldom need an escape: what comes before the first one goes at once.
    const auto first =
        std::find_if(bytes.begin(), bytes.end(), [](char byte) { return Escaped::needed(byte); });
    out.put(bytes.substr(0, std::size_t(first - bytes.begin())));
    for (auto it = first; it != bytes.end(); ++it) {
        if (Escaped::needed(*it))
            Escaped::put(out, *it);
        else
            out.put(*it);
    }
}

} // namespace

JsonWriter::JsonWriter(OutputBuffer &out, JsonLayout layout)
    : m_out(out)
    , m_indented(layout == JsonLayout::indented)
{ }

void JsonWriter::beginObject()
{
    open('{');
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::beginArray()
{
    open('[');
}

void JsonWriter::endArray()
{
    close(']');
}

void JsonWriter::key(std::string_view name)
{
    nextItem();
    const std::string_view after = m_indented ? std::string_view("\": ") : std::string_view("\":");
    // The names a backup writes need no escape and are short: the name and its quotes go as one
    // piece.
    std::array<char, 64> piece;
    if (name.size() + 4 <= piece.size() && std::none_of(name.begin(), name.end(), [](char byte) {
            return Escaped::needed(byte);
        })) {
        char *end = piece.data();
        *end++ = '"';
        end = std::copy(name.begin(), name.end(), end);
        end = std::copy(after.begin(), after.end(), end);
        m_out.put(std::string_view(piece.data(), std::size_t(end - piece.data())));
    } else {
        m_out.put('"');
        putEscaped(m_out, name);
        m_out.put(after);
    }
    m_afterKey = true;
}

void JsonWriter::value(const QString &text)
{
    beforeValue();
    m_out.put('"');
    m_out.putText<Escaped>(text);
    m_out.put('"');
}

void JsonWriter::value(const std::optional<QString> &text)
{
    if (text)
        value(*text);
    else
        value(nullptr);
}

void JsonWriter::value(std::string_view text)
{
    beforeValue();
    m_out.put('"');
    putEscaped(m_out, text);
    m_out.put('"');
}

void JsonWriter::value(bool flag)
{
    beforeValue();
    m_out.put(flag ? std::string_view("true") : std::string_view("false"));
}

void JsonWriter::value(std::nullptr_t)
{
    beforeValue();
    m_out.put(std::string_view("null"));
}

void JsonWriter::integer(std::int64_t number)
{
    beforeValue();
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    m_out.put(std::string_view(digits.data(), std::size_t(end - digits.data())));
}

// A member's value follows its key directly; anything else is the next item of its container.
void JsonWriter::beforeValue()
{
    if (m_afterKey)
        m_afterKey = false;
    else
        nextItem();
}

void JsonWriter::nextItem()
{
    if (m_empty.empty())
        return; // the document itself
    const bool first = m_empty.back();
    m_empty.back() = false;
    newLine(m_empty.size(), first ? std::string_view() : std::string_view(","));
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    m_out.put(bracket);
    m_empty.push_back(true);
}

// An empty container closes on the same line: [] and {}.
void JsonWriter::close(char bracket)
{
    const bool empty = m_empty.back();
    m_empty.pop_back();
    if (!empty)
        newLine(m_empty.size(), {});
    m_out.put(bracket);
}

void JsonWriter::newLine(std::size_t depth, std::string_view comma)
{
    if (!m_indented) {
        m_out.put(comma);
        return;
    }
    // A backup nests four levels deep; deeper documents repeat the spaces. The comma, the line
    // and the spaces go as one piece.
    static constexpr std::string_view commaLineAndSpaces = ",\n                ";
    constexpr std::size_t levels = (commaLineAndSpaces.size() - 2) / 2;
    const std::size_t start = comma.empty() ? 1 : 0;
    m_out.put(commaLineAndSpaces.substr(start, 2 - start + 2 * std::min(depth, levels)));
    for (std::size_t level = levels; level < depth; ++level)
        m_out.put(std::string_view("  "));
}

} // namespace kalinor
