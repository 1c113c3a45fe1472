// The component registry: every component type registers its name, its
// fields (for scene files) and its public operations (for buttons, tween
// events and calls by name after a delay).
//
//   void RegisterPillbox(eng::Registry& r) {
//       r.Add<BulletsCounter>("BulletsCounter")
//           .Field("targetBulletCount", &BulletsCounter::targetBulletCount)
//           .Field("bulletEvents", &BulletsCounter::bulletEvents)
//           .Op("IlacShow", &BulletsCounter::IlacShow);
//   }
//
// Field types: int, float, bool, std::string, Vec2, Vec3, Vec4, Quat (Euler
// degrees in data), Color, registered enums, Ref<GameObject>, Ref<Transform>,
// Ref<AnyComponent>, std::shared_ptr<Asset> (kinds with kAssetKind), and
// std::vector / std::array of any of these.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace eng {

using Json = nlohmann::json;

// Argument of an operation called by name: none, or one constant.
using OpArg = std::variant<std::monostate, bool, int, float, std::string>;

// Resolves references while a file is read. Errors are plain sentences; the
// loader adds the file, object path and field.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // `ref` is {"ref": "id"} or {"path": "A/B"}, optionally with "component": "Type".
    // Returns the GameObject (or nullptr with `error` set).
    virtual GameObject* ResolveObject(const Json& ref, std::string& error) = 0;
};

struct FieldInfo {
    std::string name;
    // Sets the field from data; returns "" or an error sentence.
    std::function<std::string(Component&, const Json&, LoadContext&)> read;
};

struct OpInfo {
    std::string name;
    int arg_index = 0;  // index into OpArg: 0 none, 1 bool, 2 int, 3 float, 4 string
    std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index cpp = typeid(void);
    int execution_order = 0;  // lower runs earlier within each pass
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    const TypeInfo* base = nullptr;  // fields and ops are inherited from here

    const FieldInfo* FindField(std::string_view n) const;
    const OpInfo* FindOp(std::string_view n) const;
};

// Enum names for data files ("Soft" or 1 both read).
class EnumNames {
public:
    template <class E>
    static void Register(std::vector<std::pair<std::string, int>> names) {
        Table()[typeid(E)] = std::move(names);
    }
    static const std::vector<std::pair<std::string, int>>* Find(std::type_index t);

private:
    static std::map<std::type_index, std::vector<std::pair<std::string, int>>>& Table();
};

namespace codec {
std::string Describe(const Json& j);
std::string ReadInt(const Json& j, int& out);
std::string ReadFloat(const Json& j, float& out);
std::string ReadBool(const Json& j, bool& out);
std::string ReadString(const Json& j, std::string& out);
std::string ReadFloats(const Json& j, float* out, int n);
std::string ReadColor(const Json& j, Color& out);
std::string ReadEnum(const Json& j, std::type_index t, int& out);
std::string ReadObjectRef(const Json& j, LoadContext& ctx, GameObject*& out);
std::string ReadComponentRef(const Json& j, LoadContext& ctx, const std::function<bool(Component*)>& accept,
                             const char* type_name, Component*& out);
std::string ReadAssetId(const Json& j, std::string& id);
bool IsArray(const Json& j);
size_t ArraySize(const Json& j);
const Json& At(const Json& j, size_t i);
}  // namespace codec

template <class T, class = void>
struct FieldCodec;

template <>
struct FieldCodec<int> {
    static std::string Read(const Json& j, LoadContext&, int& v) { return codec::ReadInt(j, v); }
};
template <>
struct FieldCodec<float> {
    static std::string Read(const Json& j, LoadContext&, float& v) { return codec::ReadFloat(j, v); }
};
template <>
struct FieldCodec<bool> {
    static std::string Read(const Json& j, LoadContext&, bool& v) { return codec::ReadBool(j, v); }
};
template <>
struct FieldCodec<std::string> {
    static std::string Read(const Json& j, LoadContext&, std::string& v) { return codec::ReadString(j, v); }
};
template <>
struct FieldCodec<Vec2> {
    static std::string Read(const Json& j, LoadContext&, Vec2& v) { return codec::ReadFloats(j, &v.x, 2); }
};
template <>
struct FieldCodec<Vec3> {
    static std::string Read(const Json& j, LoadContext&, Vec3& v) { return codec::ReadFloats(j, &v.x, 3); }
};
template <>
struct FieldCodec<Vec4> {
    static std::string Read(const Json& j, LoadContext&, Vec4& v) { return codec::ReadFloats(j, &v.x, 4); }
};
template <>
struct FieldCodec<Quat> {
    static std::string Read(const Json& j, LoadContext&, Quat& q) {
        Vec3 e;
        std::string err = codec::ReadFloats(j, &e.x, 3);
        if (err.empty()) q = Euler(e);
        return err;
    }
};
template <>
struct FieldCodec<Color> {
    static std::string Read(const Json& j, LoadContext&, Color& v) { return codec::ReadColor(j, v); }
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Read(const Json& j, LoadContext&, E& v) {
        int i = 0;
        std::string err = codec::ReadEnum(j, typeid(E), i);
        if (err.empty()) v = static_cast<E>(i);
        return err;
    }
};
template <>
struct FieldCodec<Ref<GameObject>> {
    static std::string Read(const Json& j, LoadContext& ctx, Ref<GameObject>& v) {
        GameObject* go = nullptr;
        std::string err = codec::ReadObjectRef(j, ctx, go);
        if (err.empty()) v = Ref<GameObject>(go);
        return err;
    }
};
template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static std::string Read(const Json& j, LoadContext& ctx, Ref<C>& v) {
        Component* c = nullptr;
        std::string err = codec::ReadComponentRef(
            j, ctx, [](Component* x) { return dynamic_cast<C*>(x) != nullptr; }, C::kRefTypeName, c);
        if (err.empty()) v = Ref<C>(dynamic_cast<C*>(c));
        return err;
    }
};
template <class A>
struct FieldCodec<std::shared_ptr<A>, std::void_t<decltype(A::kAssetKind)>> {
    static std::string Read(const Json& j, LoadContext&, std::shared_ptr<A>& v) {
        std::string id;
        std::string err = codec::ReadAssetId(j, id);
        if (!err.empty()) return err;
        if (id.empty()) {
            v = nullptr;
            return {};
        }
        v = Assets::Get<A>(id, &err);
        return v ? std::string() : err;
    }
};
template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string Read(const Json& j, LoadContext& ctx, std::vector<T>& v) {
        if (!codec::IsArray(j)) return "expected a list, got " + codec::Describe(j);
        std::vector<T> out(codec::ArraySize(j));
        for (size_t i = 0; i < out.size(); ++i) {
            std::string err = FieldCodec<T>::Read(codec::At(j, i), ctx, out[i]);
            if (!err.empty()) return "item " + std::to_string(i) + ": " + err;
        }
        v = std::move(out);
        return {};
    }
};
template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static std::string Read(const Json& j, LoadContext& ctx, std::array<T, N>& v) {
        if (!codec::IsArray(j) || codec::ArraySize(j) != N)
            return "expected a list of " + std::to_string(N) + ", got " + codec::Describe(j);
        for (size_t i = 0; i < N; ++i) {
            std::string err = FieldCodec<T>::Read(codec::At(j, i), ctx, v[i]);
            if (!err.empty()) return "item " + std::to_string(i) + ": " + err;
        }
        return {};
    }
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Lower values run earlier within each pass (Start, Update...); default 0.
    TypeBuilder& Order(int order) {
        info_.execution_order = order;
        return *this;
    }
    // Inherits the fields and operations registered for a base class.
    template <class B>
    TypeBuilder& Base();

    template <class M>
    TypeBuilder& Field(std::string name, M T::*member) {
        info_.fields.push_back({std::move(name), [member](Component& c, const Json& j, LoadContext& ctx) {
                                    return FieldCodec<M>::Read(j, ctx, static_cast<T&>(c).*member);
                                }});
        return *this;
    }
    // A field with a custom setter: `set(T&, const Json&, LoadContext&) -> error string`.
    TypeBuilder& FieldFn(std::string name, std::function<std::string(T&, const Json&, LoadContext&)> set) {
        info_.fields.push_back({std::move(name), [set](Component& c, const Json& j, LoadContext& ctx) {
                                    return set(static_cast<T&>(c), j, ctx);
                                }});
        return *this;
    }

    TypeBuilder& Op(std::string name, void (T::*fn)()) {
        info_.ops.push_back({std::move(name), 0, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& Op(std::string name, void (T::*fn)(bool)) { return Op1<bool, 1>(std::move(name), fn); }
    TypeBuilder& Op(std::string name, void (T::*fn)(int)) { return Op1<int, 2>(std::move(name), fn); }
    TypeBuilder& Op(std::string name, void (T::*fn)(float)) { return Op1<float, 3>(std::move(name), fn); }
    TypeBuilder& Op(std::string name, void (T::*fn)(std::string)) {
        return Op1<std::string, 4>(std::move(name), fn);
    }
    TypeBuilder& Op(std::string name, void (T::*fn)(const std::string&)) {
        info_.ops.push_back({std::move(name), 4, [fn](Component& c, const OpArg& a) {
                                 (static_cast<T&>(c).*fn)(std::get<std::string>(a));
                             }});
        return *this;
    }

private:
    template <class A, int I, class F>
    TypeBuilder& Op1(std::string name, F fn) {
        info_.ops.push_back(
            {std::move(name), I, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<A>(a)); }});
        return *this;
    }
    TypeInfo& info_;
};

class Registry {
public:
    static Registry& Get();

    template <class T>
    TypeBuilder<T> Add(std::string name) {
        TypeInfo& info = AddType(std::move(name), typeid(T), [] {
            std::unique_ptr<Component> c(new T());
            c->hooks_ = Component::HooksOf<T>();
            return c;
        });
        return TypeBuilder<T>(info);
    }
    // Registers a type that data may reference but not create (Transform).
    template <class T>
    TypeBuilder<T> AddAbstract(std::string name) {
        return TypeBuilder<T>(AddType(std::move(name), typeid(T), nullptr));
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Of(std::type_index t) const;

    // Calls operation `op` on `c` with `arg` (converted where the op takes a
    // different scalar kind). Returns false and sets `error` when there is no
    // such operation or the argument cannot be converted. Exceptions of the
    // operation propagate.
    bool Call(Component& c, std::string_view op, const OpArg& arg, std::string* error = nullptr) const;

private:
    TypeInfo& AddType(std::string name, std::type_index t, std::function<std::unique_ptr<Component>()> create);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> by_name_;
    std::map<std::type_index, TypeInfo*> by_type_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    info_.base = Registry::Get().Of(typeid(B));
    return *this;
}

// A scene-bound call: a target component and an operation with an optional
// constant argument (buttons, designer-made tween events).
struct BoundCall {
    Ref<Component> target;
    std::string op;
    OpArg arg;
    // Runs it; an error line (naming `source`) when the target is gone or the call fails.
    void Invoke(const std::string& source) const;
};
template <>
struct FieldCodec<BoundCall> {
    static std::string Read(const Json& j, LoadContext& ctx, BoundCall& v);
};

}  // namespace eng
