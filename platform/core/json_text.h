// Reading JSON text that comes from outside the program (asset files, input
// recordings, stored records): one parser with the same limits everywhere.
//
// - Nesting is limited to kMaxJsonDepth levels of lists and objects. The
//   parser itself does not recurse, but everything that walks a parsed value
//   (copies, dumps, the scene builder) does, so deeper text is refused here,
//   before anything walks it.
// - Numbers beyond the range of a double (1e999) are a syntax error with the
//   line and column, never an exception escaping to the caller.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

inline constexpr int kMaxJsonDepth = 128;

struct JsonTextOptions {
    bool comments = false;        // allow // and /* */ comments (asset files)
    bool uniqueKeys = false;      // refuse an object naming a key twice (stored records)
};

// The parsed value, or nullopt and `error` ("parse error at line 3, column 7:
// ...", no file name: callers prefix their own).
std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string& error,
                                            JsonTextOptions options = {});

// A short description of a value for error lines: its kind and at most about
// 40 characters of its text. Never walks into nested values, so any input
// is cheap to describe.
std::string DescribeJson(const nlohmann::json& j);

}  // namespace eng
