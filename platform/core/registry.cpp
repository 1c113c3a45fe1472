/*
 * Turns JSON from scene files into typed C++ values, and looks up and runs component operations by
 * name. The codec readers share one convention: an empty string means success, anything else is an
 * error sentence for the loader to put in context. The field codecs in the header build on these
 * readers, while registration fills one process-wide table indexed by name and by C++ type. A
 * scene-bound call is checked and its argument converted while data loads, then dispatched through
 * the same table when invoked. Types have to be registered before data that names them is read.
 */
#include "platform/core/registry.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace eng {

// Searches the type itself before its bases, so a derived field hides a base field of the same
// name. The result points into the fields vector, so adding more fields to that type can
// invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& o : t->ops)
            if (o.name == n) return &o;
    return nullptr;
}

// A function-local static is built on first use, so enums can be registered from static
// initialisers in whatever order those run.
std::map<std::type_index, std::vector<std::pair<std::string, int>>>& EnumNames::Table() {
    static std::map<std::type_index, std::vector<std::pair<std::string, int>>> t;
    return t;
}
// Null means the enum was never registered, which ReadEnum handles separately from a name that
// isn't in the list.
const std::vector<std::pair<std::string, int>>* EnumNames::Find(std::type_index t) {
    auto it = Table().find(t);
    return it == Table().end() ? nullptr : &it->second;
}

namespace codec {

std::string Describe(const Json& j) { return DescribeJson(j); }

namespace {
// A JSON number as a whole int: integers within int range, or a float with
// no fraction within it (3.0).
bool AsInt(const Json& j, int& out) {
    constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // The unsigned test has to come first, because is_number_integer() is also true for unsigned
    // values. Read as int64_t, 18446744073709551615 would wrap to -1 and pass the range check.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < lo || v > hi) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // The range test is written as a negation so that NaN, for which both comparisons are
        // false, is rejected too. It also has to precede the cast, which is undefined for values
        // outside int. 3.0 passes, 3.5 fails the trunc comparison.
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::trunc(d)) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}
}  // namespace

// Leaves out untouched on failure. A number such as 2.5 or 3000000000 gets the range message,
// while a non-number such as "2" gets the type message.
std::string ReadInt(const Json& j, int& out) {
    if (AsInt(j, out)) return {};
    if (j.is_number()) return "expected a whole number within " + std::to_string(std::numeric_limits<int>::min()) +
                              ".." + std::to_string(std::numeric_limits<int>::max()) + ", got " + Describe(j);
    return "expected an integer, got " + Describe(j);
}

std::string ReadFloat(const Json& j, float& out) {
    if (!j.is_number()) return "expected a number, got " + Describe(j);
    // Converting a double beyond float range is undefined; such a number is
    // a data error, as is anything that would become infinite.
    double d = j.get<double>();
    // The comparison is done in double, before narrowing: 1e39 is a finite double but exceeds the
    // float maximum.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return "expected a number within float range (about 3.4e38), got " + Describe(j);
    out = static_cast<float>(d);
    return {};
}

std::string ReadBool(const Json& j, bool& out) {
    if (j.is_boolean()) {
        out = j.get<bool>();
        return {};
    }
    return "expected true or false, got " + Describe(j);
}

std::string ReadString(const Json& j, std::string& out) {
    if (j.is_string()) {
        out = j.get<std::string>();
        return {};
    }
    return "expected a string, got " + Describe(j);
}

// Writes n consecutive floats from out; the vector codecs pass &v.x, so they depend on x, y, z, w
// lying next to each other in memory. Items are stored as they are read: for [1, 2, 1e39] the
// first two are already written when "item 2" is reported.
std::string ReadFloats(const Json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        return "expected a list of " + std::to_string(n) + " numbers, got " + Describe(j);
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) return "expected a list of " + std::to_string(n) + " numbers, got " + Describe(j);
        if (std::string err = ReadFloat(j[i], out[i]); !err.empty()) return "item " + std::to_string(i) + ": " + err;
    }
    return {};
}

std::string ReadColor(const Json& j, Color& out) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Each pair of hex digits becomes a fraction of 255: "#ff8000" gives 1, 128/255 (about
            // 0.502) and 0, with alpha 1 because the string has only 7 characters.
            auto hex = [&](int i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.f; };
            try {
                out = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f);
                return {};
            } catch (...) {
            }
        }
        return "expected a colour \"#rrggbb\" or [r, g, b, a], got " + Describe(j);
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Starts at 1 so a three-item list gets full alpha. Reading into this temporary also keeps
        // out unchanged if a later item fails. Components are not clamped to 0..1.
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return "expected a colour [r, g, b, a], got " + Describe(j);
            if (std::string err = ReadFloat(j[i], v[i]); !err.empty()) return "item " + std::to_string(i) + ": " + err;
        }
        out = Color(v[0], v[1], v[2], v[3]);
        return {};
    }
    return "expected a colour [r, g, b, a], got " + Describe(j);
}

// Accepts a registered name or the integer behind it. For an unregistered enum names is null and
// every input fails, integers included, since there is no list to check them against.
std::string ReadEnum(const Json& j, std::type_index t, int& out) {
    const auto* names = EnumNames::Find(t);
    auto all = [&] {
        std::string s;
        if (names)
            for (auto& [n, v] : *names) s += (s.empty() ? "" : ", ") + n;
        return s;
    };
    // Only JSON integers take this branch; 1.0 is stored as a float and ends at the last error
    // instead. AsInt then screens out integers too large for int before they are compared.
    if (j.is_number_integer()) {
        // A number is one of the values the names stand for, nothing else.
        int v = 0;
        if (names && AsInt(j, v))
            for (auto& [n, value] : *names)
                if (value == v) {
                    out = v;
                    return {};
                }
        return "unknown value " + Describe(j) + (names ? " (one of: " + all() + ")" : std::string());
    }
    if (j.is_string() && names) {
        for (auto& [n, v] : *names)
            if (n == j.get<std::string>()) {
                out = v;
                return {};
            }
        return "unknown value " + Describe(j) + " (one of: " + all() + ")";
    }
    return "expected an enum name or integer, got " + Describe(j);
}

// JSON null is a valid, deliberately unset reference and succeeds with a null out, so callers have
// to test both the error and the pointer.
std::string ReadObjectRef(const Json& j, LoadContext& ctx, GameObject*& out) {
    if (j.is_null()) {
        out = nullptr;
        return {};
    }
    if (!j.is_object() || (!j.contains("ref") && !j.contains("path")))
        return "expected a reference {\"ref\": \"id\"}, got " + Describe(j);
    std::string err;
    out = ctx.ResolveObject(j, err);
    // Depends on ResolveObject setting err whenever it returns null; an empty err here would read
    // as an unset reference.
    return out ? std::string() : err;
}

// Finds the object first, then a component on it that accept approves. type_name is used only in
// error text.
std::string ReadComponentRef(const Json& j, LoadContext& ctx, const std::function<bool(Component*)>& accept,
                             const char* type_name, Component*& out) {
    out = nullptr;
    GameObject* go = nullptr;
    std::string err = ReadObjectRef(j, ctx, go);
    // A null reference leaves here with an empty error and out still null, which means "not set"
    // and is not a failure.
    if (!err.empty() || !go) return err;
    if (j.contains("component")) {
        if (!j["component"].is_string()) return "\"component\" must be a type name";
        std::string name = j["component"].get<std::string>();
        Component* c = go->GetComponentByName(name);
        if (!c) return "'" + go->name() + "' has no " + name + " component";
        // Naming a component doesn't bypass the type check: it must still be one the field can
        // hold.
        if (!accept(c)) return name + " on '" + go->name() + "' is not a " + type_name;
        out = c;
        return {};
    }
    // With no name given, the first acceptable component in the object's own order wins, so that
    // order matters when several match.
    for (auto& c : go->components())
        if (accept(c.get())) {
            out = c.get();
            return {};
        }
    return "'" + go->name() + "' has no " + type_name + " component";
}

// Null becomes an empty id, which the shared_ptr codec turns into a null asset without a lookup.
std::string ReadAssetId(const Json& j, std::string& id) {
    if (j.is_null()) {
        id.clear();
        return {};
    }
    if (j.is_string()) {
        id = j.get<std::string>();
        return {};
    }
    return "expected an asset id string, got " + Describe(j);
}

// These three wrappers let the list codecs in the header work with only the forward declaration of
// Json. At does no bounds check, so callers compare against ArraySize first.
bool IsArray(const Json& j) { return j.is_array(); }
size_t ArraySize(const Json& j) { return j.size(); }
const Json& At(const Json& j, size_t i) { return j[i]; }

}  // namespace codec

// Transform gets no create function, so data can refer to it but not build one. Don't use
// TypeBuilder::Base inside this initialiser: it calls Get() again while the static is still being
// constructed, which is undefined.
Registry& Registry::Get() {
    static Registry r = [] {
        Registry reg;
        reg.AddAbstract<Transform>("Transform");
        return reg;
    }();
    return r;
}

TypeInfo& Registry::AddType(std::string name, std::type_index t, std::function<std::unique_ptr<Component>()> create) {
    if (auto it = by_name_.find(name); it != by_name_.end()) {
        // Registering the same type twice (tests register again) replaces the
        // entry in place; two different types under one name is a mistake that
        // would silently change what scene data builds.
        TypeInfo& info = *it->second;
        if (info.cpp != t)
            log::Error("Registry: component name '" + name + "' is registered by two different types; the later one wins");
        info.create = std::move(create);
        // The returned builder appends, so without clearing, a second registration would list each
        // field and operation twice.
        info.fields.clear();
        info.ops.clear();
        info.cpp = t;
        by_type_[t] = &info;
        return info;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cpp = t;
    info->create = std::move(create);
    // The TypeInfo lives on the heap, so this pointer stays valid when types_ grows; both maps and
    // the base links rely on that.
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    by_name_[name] = raw;
    by_type_[t] = raw;
    return *raw;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

// TypeBuilder::Base stores this result at once, so a base class must be registered before its
// derived types or the link stays null.
const TypeInfo* Registry::Of(std::type_index t) const {
    auto it = by_type_.find(t);
    return it == by_type_.end() ? nullptr : it->second;
}

namespace {
// want is an index into OpArg. Besides an exact match, only int to bool (2 becomes true), bool to
// int and int to float (3 becomes 3.0) convert. A float is never cut down to an int, strings don't
// convert, and a missing argument is not replaced by a default.
bool Convert(const OpArg& in, int want, OpArg& out) {
    if (static_cast<int>(in.index()) == want) {
        out = in;
        return true;
    }
    switch (want) {
        case 1:
            if (auto* i = std::get_if<int>(&in)) { out = *i != 0; return true; }
            break;
        case 2:
            if (auto* b = std::get_if<bool>(&in)) { out = *b ? 1 : 0; return true; }
            break;
        case 3:
            if (auto* i = std::get_if<int>(&in)) { out = static_cast<float>(*i); return true; }
            break;
        default:
            break;
    }
    return false;
}
// The entries must stay in the order of OpArg's alternatives, as both are addressed by the same
// index.
const char* ArgKind(int i) {
    static const char* k[] = {"no argument", "a bool", "an int", "a float", "a string"};
    return (i >= 0 && i < 5) ? k[i] : "?";
}
}  // namespace

bool Registry::Call(Component& c, std::string_view op, const OpArg& arg, std::string* error) const {
    const TypeInfo* t = c.type();
    const OpInfo* info = t ? t->FindOp(op) : nullptr;
    if (!info) {
        if (error) *error = c.typeName() + " has no operation '" + std::string(op) + "'";
        return false;
    }
    // After conversion the variant holds exactly the kind the operation was registered with, so
    // the std::get in its wrapper can't throw.
    OpArg converted;
    if (!Convert(arg, info->arg_index, converted)) {
        if (error)
            *error = c.typeName() + "." + std::string(op) + " takes " + ArgKind(info->arg_index) + ", not " +
                     ArgKind(static_cast<int>(arg.index()));
        return false;
    }
    info->call(c, converted);
    return true;
}

// Failures are logged, not returned, so the caller carries on. Exceptions not derived from
// std::exception still propagate.
void BoundCall::Invoke(const std::string& source) const {
    Component* c = target.get();
    if (!c) {
        log::Error(source + ": the target of '" + op + "' is missing or destroyed");
        return;
    }
    std::string err;
    try {
        if (!Registry::Get().Call(*c, op, arg, &err)) log::Error(source + ": " + err);
    } catch (const std::exception& e) {
        log::Error(source + ": " + op + " on " + c->DebugName() + " failed: " + e.what());
    }
}

std::string FieldCodec<BoundCall>::Read(const Json& j, LoadContext& ctx, BoundCall& v) {
    if (!j.is_object() || !j.contains("target") || !j.contains("call") || !j["call"].is_string())
        return "expected {\"target\": {\"ref\": ...}, \"call\": \"Operation\"}, got " + codec::Describe(j);
    Component* c = nullptr;
    std::string err = codec::ReadComponentRef(
        j["target"], ctx, [](Component* x) { return x != nullptr; }, "Component", c);
    if (!err.empty()) return err;
    // A null target is fine for an ordinary reference field, but a call needs something to act on.
    if (!c) return "the call target is not set";
    std::string op = j["call"].get<std::string>();
    // With no "component" named, the first component having the operation is the target.
    if (!j["target"].contains("component")) {
        // If no component has the operation, c remains the object's first component, and that is
        // the one the error below names.
        for (auto& comp : c->gameObject().components())
            if (comp->type() && comp->type()->FindOp(op)) {
                c = comp.get();
                break;
            }
    }
    const OpInfo* info = c->type() ? c->type()->FindOp(op) : nullptr;
    if (!info) return c->typeName() + " on '" + c->gameObject().name() + "' has no operation '" + op + "'";
    // Without an "arg" key this stays at index 0, "no argument", which only matches operations
    // that take none.
    OpArg arg;
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        if (a.is_boolean()) arg = a.get<bool>();
        else if (a.is_number_integer()) {
            // Integers are separated from other numbers because the kind matters: 1 can feed an
            // int, bool or float operation, while 1.0 fits only a float one.
            int i = 0;
            if (std::string err = codec::ReadInt(a, i); !err.empty()) return "\"arg\": " + err;
            arg = i;
        } else if (a.is_number()) {
            float f = 0;
            if (std::string err = codec::ReadFloat(a, f); !err.empty()) return "\"arg\": " + err;
            arg = f;
        }
        else if (a.is_string()) arg = a.get<std::string>();
        else return "\"arg\" must be a bool, number or string";
    }
    // Converting now reports a mismatch during loading. The converted value is what gets stored,
    // so 1 for a float operation is kept as 1.0f. v is assigned only once every check has passed.
    OpArg probe;
    if (!Convert(arg, info->arg_index, probe))
        return c->typeName() + "." + op + " takes " + ArgKind(info->arg_index) + ", not " +
               ArgKind(static_cast<int>(arg.index()));
    v.target = Ref<Component>(c);
    v.op = op;
    v.arg = probe;
    return {};
}

}  // namespace eng
