/*
 * Parses JSON that comes from outside with a cap on nesting. A flat scan counts bracket depth
 * first, and only text within maxJsonDepth reaches nlohmann's parser, which runs without
 * exceptions so that malformed text yields an empty optional. Both public functions share one
 * template over the json type; only the unordered one can report which of the two failures
 * happened.
 */
#include "json_reading.h"

namespace kalinor {

namespace {

// Whether arrays and objects in the JSON text nest deeper than maxJsonDepth; brackets inside
// strings do not count.
bool nestsTooDeep(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    // Inside a string a backslash makes the next character inert: in ["\"["] the escaped quote
    // does not end the string, so the second [ is not counted and the depth peaks at 1.
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // Stops at the first bracket that reaches depth 65 without scanning the rest; 64
            // nested arrays still pass.
            if (++depth > maxJsonDepth)
                return true;
            break;
        case ']':
        case '}':
            // Unbalanced closing brackets are the parser's to refuse.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

template<typename Json> std::optional<Json> parseBounded(std::string_view text, bool *tooDeep)
{
    const bool deep = nestsTooDeep(text);
    // Written on every call, false also for shallow text the parser later refuses.
    if (tooDeep)
        *tooDeep = deep;
    if (deep)
        return std::nullopt;
    // nullptr is the parser callback; with exceptions off, bad text gives a discarded value
    // instead of throwing.
    Json document = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
        return std::nullopt;
    return document;
}

} // namespace

std::optional<nlohmann::json> parseBoundedJson(std::string_view text, bool *tooDeep)
{
    return parseBounded<nlohmann::json>(text, tooDeep);
}

std::optional<nlohmann::ordered_json> parseBoundedOrderedJson(std::string_view text)
{
    return parseBounded<nlohmann::ordered_json>(text, nullptr);
}

} // namespace kalinor
