#include "platform/services/json_record.h"

#include "platform/core/json_text.h"

#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace eng {

std::string ToJsonCompact(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> ParseJsonTolerant(const std::string& text) {
    try {
        // Keys seen per open object; a repeat means the text is ambiguous
        // (the parser would silently keep the last one).
        std::vector<std::unordered_set<std::string>> keys;
        bool duplicate = false;
        auto cb = [&](int depth, nlohmann::json::parse_event_t ev, nlohmann::json& parsed) {
            using E = nlohmann::json::parse_event_t;
            if ((ev == E::object_start || ev == E::array_start) && depth >= kMaxJsonDepth) {
                throw std::length_error("nested too deep");
            }
            switch (ev) {
                case E::object_start:
                    keys.emplace_back();
                    break;
                case E::object_end:
                    if (!keys.empty()) keys.pop_back();
                    break;
                case E::key:
                    if (!keys.empty() && parsed.is_string()) {
                        if (!keys.back().insert(parsed.get_ref<const std::string&>()).second)
                            duplicate = true;
                    }
                    break;
                default:
                    break;
            }
            return true;
        };
        nlohmann::json j = nlohmann::json::parse(text, cb, /*allow_exceptions=*/false);
        if (j.is_discarded() || duplicate) return std::nullopt;
        return j;
    } catch (...) {
        return std::nullopt;
    }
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
