#include "platform/services/json_record.h"

#include "platform/core/json_text.h"

namespace eng {

std::string ToJsonCompact(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> ParseJsonTolerant(const std::string& text) {
    // A repeated key makes the text ambiguous (a parser would silently keep
    // the last one): refused like any malformed text.
    JsonTextOptions options;
    options.uniqueKeys = true;
    std::string ignored;
    return ParseJsonText(text, ignored, options);
}

std::optional<std::string> ReadSingleStringMember(const std::string& text, const std::string& member) {
    auto j = ParseJsonTolerant(text);
    if (!j || !j->is_object() || j->size() != 1) return std::nullopt;
    auto it = j->find(member);
    if (it == j->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string WriteSingleStringMember(const std::string& member, const std::string& value) {
    return ToJsonCompact(nlohmann::json{{member, value}});
}

}  // namespace eng
