#pragma once
// Parsing JSON from files the game does not control. Nesting is limited while parsing (the
// library's copy, compare and dump recurse), no exception escapes, and error texts name the
// JSON path and describe values briefly instead of dumping them.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace grit {

/// Deep enough for every file the game reads: scene trees nest objects in "children" lists.
inline constexpr int kMaxJsonDepth = 256;

/// Parses `text`; nullopt with `error` as "<file>: <what>" (just "<what>" when `file` is
/// empty) on a syntax error, a number out of
/// range (1e400) or nesting deeper than `maxDepth` arrays and objects.
std::optional<nlohmann::json> parseJsonBounded(std::string_view text, const std::string& file,
                                               std::string& error, int maxDepth = kMaxJsonDepth);
/// The same, keeping members in file order.
std::optional<nlohmann::ordered_json> parseOrderedJsonBounded(std::string_view text,
                                                              const std::string& file,
                                                              std::string& error,
                                                              int maxDepth = kMaxJsonDepth);

/// A short description of a value for an error text: "a string \"abc\"" (long strings cut),
/// "the number 99", "an array", "an object", "true", "null".
template <class Json>
std::string describeJson(const Json& value);

/// One step of a JSON path as error texts write it ("/axes/Horizontal/deadZone").
std::string jsonPathStep(std::string_view key);
std::string jsonPathStep(size_t index);

}  // namespace grit
