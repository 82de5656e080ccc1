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

// The nesting depth of the JSON text (0 for a scalar), counted without parsing and without
// recursion; brackets inside strings do not count. Stops counting once it passes `limit`.
int jsonNestingDepth(std::string_view text, int limit = maxJsonDepth);

// The parsed document, or nothing when the text is not JSON or nests deeper than
// maxJsonDepth.
std::optional<nlohmann::json> parseBoundedJson(std::string_view text);
std::optional<nlohmann::ordered_json> parseBoundedOrderedJson(std::string_view text);

} // namespace kalinor
