#include "platform/core/json_text.h"

namespace eng {
namespace {

struct TooDeep {};

// "[json.exception.parse_error.101] parse error at line 1, column 5: ..." ->
// "line 1, column 5: ...".
std::string CleanMessage(const std::string& what) {
    std::string s = what;
    if (s.rfind("[json.exception.", 0) == 0) {
        size_t close = s.find("] ");
        if (close != std::string::npos) s = s.substr(close + 2);
    }
    return s;
}

}  // namespace

std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string& error, JsonTextOptions options) {
    // The callback sees the depth of every list and object as it opens, so
    // the limit holds without walking anything.
    auto limit = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            throw TooDeep{};
        return true;
    };
    try {
        return nlohmann::json::parse(text.begin(), text.end(), limit, /*allow_exceptions=*/true,
                                     options.comments);
    } catch (const TooDeep&) {
        error = "lists and objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    } catch (const nlohmann::json::out_of_range& e) {
        // Numbers too large for a double come here, without a position.
        error = CleanMessage(e.what());
    } catch (const nlohmann::json::exception& e) {
        error = CleanMessage(e.what());
    }
    return std::nullopt;
}

std::string DescribeJson(const nlohmann::json& j) {
    constexpr size_t kMax = 40;
    const char* kind = j.is_null()             ? "null"
                       : j.is_boolean()        ? "a bool"
                       : j.is_number_integer() ? "an integer"
                       : j.is_number()         ? "a number"
                       : j.is_string()         ? "a string"
                       : j.is_array()          ? "a list"
                                               : "an object";
    std::string text;
    if (j.is_array() || j.is_object()) {
        // Only scalar members are written out; nested ones as [...] / {...}.
        const bool array = j.is_array();
        text = array ? "[" : "{";
        bool first = true;
        for (auto it = j.begin(); it != j.end() && text.size() <= kMax; ++it) {
            if (!first) text += ",";
            first = false;
            if (!array) text += nlohmann::json(it.key()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ":";
            const nlohmann::json& v = it.value();
            if (v.is_array()) text += v.empty() ? "[]" : "[...]";
            else if (v.is_object()) text += v.empty() ? "{}" : "{...}";
            else text += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        text += array ? "]" : "}";
    } else {
        text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    if (text.size() > kMax) text = text.substr(0, kMax - 3) + "...";
    return std::string(kind) + " " + text;
}

}  // namespace eng
