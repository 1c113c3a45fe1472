/*
 * Keeps one process-wide table of layer names and turns names into indexes and bit masks. The
 * table is built with its preset names on first use. SetName and Reset change it in place, so
 * lookups follow the names held at that moment.
 */
#include "platform/core/layers.h"

#include <array>

namespace eng::Layers {
namespace {
std::array<std::string, kCount>& Names() {
    static std::array<std::string, kCount> names = [] {
        std::array<std::string, kCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int Index(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    auto& n = Names();
    for (int i = 0; i < kCount; ++i)
        if (n[i] == name) return i;
    return -1;
}

const std::string& Name(int index) {
    static const std::string empty;
    if (index < 0 || index >= kCount) return empty;
    return Names()[index];
}

void SetName(int index, std::string name) {
    if (index >= 0 && index < kCount) Names()[index] = std::move(name);
}

void Reset() {
    auto& n = Names();
    for (auto& s : n) s.clear();
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
}

uint32_t Mask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (auto nm : names) {
        int i = Index(nm);
        // Water (4) and UI (5) give 16 | 32 = 48.
        if (i >= 0) m |= 1u << i;
    }
    return m;
}

}  // namespace eng::Layers
