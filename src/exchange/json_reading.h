#pragma once

// Reading JSON that comes from outside the program (backup files, downloads, stored settings)
// without letting its shape decide how deep the program recurses.

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace kalinor {

// The deepest nesting of arrays and objects accepted in a JSON document. A backup is four
// levels deep and template metadata three; anything far beyond is not one of ours.
inline constexpr int maxJsonDepth = 64;

// The parsed document, or nothing when the text is not JSON or nests deeper than maxJsonDepth;
// `tooDeep`, when given, tells the second case from the first. The depth is counted before
// parsing, without recursion.
std::optional<nlohmann::json> parseBoundedJson(std::string_view text, bool *tooDeep = nullptr);
std::optional<nlohmann::ordered_json> parseBoundedOrderedJson(std::string_view text);

} // namespace kalinor
