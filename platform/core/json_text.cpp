/*
 * Parses JSON text under its own limits and describes parsed values for error lines. ParseJsonText
 * feeds the text to the library's event parser, whose events pass through DepthLimitedBuilder to
 * the library's tree builder, so the checks run while the tree grows. A failed check returns
 * false, which ends the parse, and the builder is then asked which check it was. Syntax errors
 * arrive as exceptions instead; both routes end in nullopt with the error text set.
 */
#include "platform/core/json_text.h"

#include <unordered_set>
#include <vector>

namespace eng {
namespace {

// "[json.exception.parse_error.101] parse error at line 1, column 5: ..." ->
// "parse error at line 1, column 5: ...".
std::string CleanMessage(const std::string& what) {
    std::string s = what;
    if (s.rfind("[json.exception.", 0) == 0) {
        size_t close = s.find("] ");
        if (close != std::string::npos) s = s.substr(close + 2);
    }
    return s;
}

// The parser's own tree builder with a depth count in front of it. (The
// parser's callback interface could count too, but it makes big files many
// times slower to read.)
class DepthLimitedBuilder {
  public:
    using json = nlohmann::json;
    // The tree is written straight into root, so root must outlive the builder and may hold a
    // partial tree when a parse stops early.
    DepthLimitedBuilder(json& root, bool unique_keys) : dom_(root, /*allow_exceptions=*/true), unique_(unique_keys) {}
    bool tooDeep() const { return too_deep_; }
    const std::string& duplicate() const { return duplicate_; }

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool key(json::string_t& v) {
        // Only the innermost open object's set is checked, so {"a":{"a":1}} passes while
        // {"a":1,"a":2} stops at the second key.
        if (unique_ && !keys_.empty() && !keys_.back().insert(v).second) {
            duplicate_ = v;
            return false;  // stops the parse
        }
        return dom_.key(v);
    }
    bool start_object(std::size_t n) {
        // One set per open object keeps its keys apart from its parent's; end_object pops it
        // again.
        if (unique_) keys_.emplace_back();
        return Enter() && dom_.start_object(n);
    }
    bool start_array(std::size_t n) { return Enter() && dom_.start_array(n); }
    bool end_object() {
        if (unique_) keys_.pop_back();
        --depth_;
        return dom_.end_object();
    }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) {
        return dom_.parse_error(position, token, ex);  // throws the parser's exception
    }

  private:
    bool Enter() {
        // Lists and objects count together: the 128th open level passes, and the 129th stops the
        // parse before the tree builder sees it.
        if (++depth_ > kMaxJsonDepth) {
            too_deep_ = true;
            return false;  // stops the parse
        }
        return true;
    }
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    int depth_ = 0;
    bool too_deep_ = false;
    bool unique_ = false;
    std::vector<std::unordered_set<std::string>> keys_;  // per open object, when unique_
    std::string duplicate_;
};

}  // namespace

std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string& error, JsonTextOptions options) {
    try {
        nlohmann::json root;
        DepthLimitedBuilder builder(root, options.uniqueKeys);
        const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                                  /*strict=*/true, options.comments);
        if (ok) return root;
        // A repeated key that is itself empty leaves duplicate() empty, so uniqueKeys is tested
        // too; otherwise that case would be reported as invalid JSON.
        if (builder.tooDeep())
            error = "lists and objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        else if (!builder.duplicate().empty() || options.uniqueKeys)
            error = "an object names the key \"" + builder.duplicate() + "\" twice";
        else
            error = "not valid JSON";
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors with their line and column; numbers too large for a
        // double (out_of_range.406) without.
        error = CleanMessage(e.what());
    }
    return std::nullopt;
}

std::string DescribeJson(const nlohmann::json& j) {
    constexpr size_t kMax = 40;
    // is_number is also true for integers, so the integer test has to come first.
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
        // The size is tested before each member, so a long list stops soon after 40 characters. A
        // short one is written whole: {"a":[1,2],"b":3} gives {"a":[...],"b":3}.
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
        // The replace handler substitutes invalid UTF-8, where the default one would throw while
        // an error line is being built.
        text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // Keeps 37 characters and adds three dots, so the text part ends at exactly 40.
    if (text.size() > kMax) text = text.substr(0, kMax - 3) + "...";
    return std::string(kind) + " " + text;
}

}  // namespace eng
