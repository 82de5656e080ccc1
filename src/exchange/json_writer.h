#pragma once

#include "exchange/output_buffer.h"

#include <QString>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kalinor {

// How the text is laid out, as nlohmann::json::dump lays it out: no white space at all (dump()),
// or every member and element on a line of its own indented by two spaces a level (dump(2)).
enum class JsonLayout { compact, indented };

// Writes a JSON text value by value, straight into a buffer, with no document tree in memory.
// The bytes are those nlohmann::json::dump writes for the same values in the same order
// (strings escaped the same way, non-ASCII characters as UTF-8), so a document written here reads
// and compares like one built as a tree and dumped.
class JsonWriter
{
public:
    JsonWriter(OutputBuffer &out, JsonLayout layout);

    // Containers, as a value (an element, a member's value, or the document itself).
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // The name of the next member of the open object; its value follows.
    void key(std::string_view name);

    void value(const QString &text);
    void value(const std::optional<QString> &text);
    // A text given as UTF-8 bytes (names of enumeration values, moments and the like).
    void value(std::string_view text);
    void value(bool flag);
    template<std::integral Number>
    requires(!std::same_as<Number, bool>) void value(Number number)
    {
        integer(std::int64_t(number));
    }
    void value(std::nullptr_t);
    void value(const char *) = delete; // a literal would otherwise turn into a boolean

    template<typename Value> void member(std::string_view name, const Value &value)
    {
        key(name);
        this->value(value);
    }

private:
    void integer(std::int64_t number);
    void beforeValue();
    void nextItem();
    void open(char bracket);
    void close(char bracket);
    // A line feed and the spaces of `depth` levels when indented, after `comma` (empty or ",").
    void newLine(std::size_t depth, std::string_view comma);

    OutputBuffer &m_out;
    bool m_indented;
    bool m_afterKey = false;
    std::vector<unsigned char> m_empty; // per open container: whether nothing is in it yet
};

} // namespace kalinor
