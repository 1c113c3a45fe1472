// Small plain records stored as compact JSON text (for example in a
// preference string), and a tolerant reader for them.
//
// Readers never throw: empty, malformed or unexpected text reads as "no
// record". A value read back is only data: resolving it (an asset id
// through eng::Assets, never a file path) is the caller's job.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

// Compact form, no spaces: {"mainTexture":"skins/camo"}. Text that is not
// valid UTF-8 is replaced (U+FFFD), never thrown.
std::string ToJsonCompact(const nlohmann::json& value);

// Parses `text` as one JSON value; nullopt when it is not valid JSON
// (trailing text, comments, duplicate object members included).
std::optional<nlohmann::json> ParseJsonTolerant(const std::string& text);

// The record {"<member>":"<string>"}: exactly one member, named `member`,
// holding a string. Anything else (another type, extra or duplicate members,
// not an object) is nullopt.
std::optional<std::string> ReadSingleStringMember(const std::string& text, const std::string& member);
// Writes that record compactly.
std::string WriteSingleStringMember(const std::string& member, const std::string& value);

}  // namespace eng
