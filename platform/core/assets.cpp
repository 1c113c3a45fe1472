/*
 * Stores assets of every kind behind type-erased pointers, one Kind per C++ type, with a shared
 * reverse map from asset address to id. A lookup tries the cache, then the generated assets, then
 * the kind's resolver, and records a success in both the cache and the reverse map.
 */
#include "platform/core/assets.h"

#include <map>
#include <unordered_map>

namespace eng {
namespace {
struct Kind {
    std::function<std::shared_ptr<void>(const std::string&, std::string&)> resolver;
    std::unordered_map<std::string, std::shared_ptr<void>> cache;
    std::unordered_map<std::string, std::shared_ptr<void>> generated;  // survives ClearCache
};
std::map<std::type_index, Kind>& Kinds() {
    // Built on first use, so code that registers during static initialisation finds the map ready.
    static std::map<std::type_index, Kind> k;
    return k;
}
std::unordered_map<const void*, std::string>& Ids() {
    static std::unordered_map<const void*, std::string> ids;
    return ids;
}
}  // namespace

std::shared_ptr<void> Assets::GetErased(std::type_index t, const char* kind, const std::string& id,
                                        std::string& err) {
    Kind& k = Kinds()[t];
    if (auto it = k.cache.find(id); it != k.cache.end()) return it->second;
    if (auto it = k.generated.find(id); it != k.generated.end()) {
        // Reached after a cache reset: the generated asset goes back into the cache and gets its
        // id back for IdOf.
        k.cache[id] = it->second;
        Ids()[it->second.get()] = id;
        return it->second;
    }
    if (!k.resolver) {
        err = std::string("no ") + kind + " assets are available";
        return nullptr;
    }
    // A resolver may load assets of other kinds while k is held; std::map keeps references to its
    // elements valid across inserts. Failures are not cached, so the next Get asks the resolver
    // again.
    std::shared_ptr<void> p = k.resolver(id, err);
    if (!p) {
        if (err.empty()) err = std::string("unknown ") + kind + " asset '" + id + "'";
        return nullptr;
    }
    k.cache[id] = p;
    Ids()[p.get()] = id;
    return p;
}

void Assets::SetResolverErased(std::type_index t, ErasedResolver r) { Kinds()[t].resolver = std::move(r); }

void Assets::AddErased(std::type_index t, const std::string& id, std::shared_ptr<void> asset) {
    Ids()[asset.get()] = id;
    Kinds()[t].cache[id] = std::move(asset);
}

void Assets::AddGeneratedErased(std::type_index t, const std::string& id, std::shared_ptr<void> asset) {
    Kinds()[t].generated[id] = asset;
    AddErased(t, id, std::move(asset));
}

void Assets::ForgetErased(std::type_index t, const std::string& id) {
    Kind& k = Kinds()[t];
    auto it = k.cache.find(id);
    if (it == k.cache.end()) return;
    // The address must leave the reverse map before the cache lets go of the asset, as a later
    // allocation could reuse it.
    Ids().erase(it->second.get());
    k.cache.erase(it);
}

std::string Assets::IdOf(const void* asset) {
    auto it = Ids().find(asset);
    return it == Ids().end() ? std::string() : it->second;
}

void Assets::ClearCache() {
    for (auto& [t, k] : Kinds()) k.cache.clear();
    Ids().clear();
}

}  // namespace eng
