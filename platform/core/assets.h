// The asset catalogue: stable ids to shared assets of any kind.
//
// Each kind T names itself with `static constexpr const char* kAssetKind`
// and registers one resolver (for example the texture module turns
// "skin/camo-desert" into a texture). Stored data names assets only by id;
// nothing here ever opens an id as a file path.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace eng {

class Assets {
public:
    template <class T>
    using Resolver = std::function<std::shared_ptr<T>(const std::string& id, std::string& error)>;

    // Looks an id up (cached after the first success). nullptr and an
    // explanation in `error` when the id is unknown.
    template <class T>
    static std::shared_ptr<T> Get(const std::string& id, std::string* error = nullptr) {
        std::string err;
        auto p = std::static_pointer_cast<T>(GetErased(typeid(T), T::kAssetKind, id, err));
        if (error) *error = err;
        return p;
    }
    template <class T>
    static void SetResolver(Resolver<T> r) {
        SetResolverErased(typeid(T), [r](const std::string& id, std::string& err) -> std::shared_ptr<void> {
            return r(id, err);
        });
    }
    // Adds or replaces one entry by hand (generated assets, tests).
    template <class T>
    static void Add(const std::string& id, std::shared_ptr<T> asset) {
        AddErased(typeid(T), id, std::move(asset));
    }
    // Adds an asset a module makes in code (a generated picture): kept by
    // ClearCache, so it need not be added again after a cache reset.
    template <class T>
    static void AddGenerated(const std::string& id, std::shared_ptr<T> asset) {
        AddGeneratedErased(typeid(T), id, std::move(asset));
    }
    // The id an asset was found or added under, or "" for one made at run time.
    static std::string IdOf(const void* asset);
    // Forgets cached entries (resolvers and generated assets stay).
    static void ClearCache();
    // Forgets the cached entry of one id of kind T, so the next Get resolves
    // it again (a file that changed; the fuzzers' scratch files).
    template <class T>
    static void Forget(const std::string& id) {
        ForgetErased(typeid(T), id);
    }

private:
    using ErasedResolver = std::function<std::shared_ptr<void>(const std::string&, std::string&)>;
    static std::shared_ptr<void> GetErased(std::type_index t, const char* kind, const std::string& id,
                                           std::string& err);
    static void SetResolverErased(std::type_index t, ErasedResolver r);
    static void AddErased(std::type_index t, const std::string& id, std::shared_ptr<void> asset);
    static void AddGeneratedErased(std::type_index t, const std::string& id, std::shared_ptr<void> asset);
    static void ForgetErased(std::type_index t, const std::string& id);
};

}  // namespace eng
