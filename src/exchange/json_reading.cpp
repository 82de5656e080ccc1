#include "json_reading.h"

namespace kalinor {

namespace {

template<typename Json> std::optional<Json> parseBounded(std::string_view text)
{
    if (jsonNestingDepth(text) > maxJsonDepth)
        return std::nullopt;
    Json document = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
        return std::nullopt;
    return document;
}

} // namespace

int jsonNestingDepth(std::string_view text, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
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
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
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
    return deepest;
}

std::optional<nlohmann::json> parseBoundedJson(std::string_view text)
{
    return parseBounded<nlohmann::json>(text);
}

std::optional<nlohmann::ordered_json> parseBoundedOrderedJson(std::string_view text)
{
    return parseBounded<nlohmann::ordered_json>(text);
}

} // namespace kalinor
