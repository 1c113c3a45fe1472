/*
 * Looks up material properties in four separate maps, one per value type, without inserting on a
 * miss, so reading an unset name never makes HasProperty true.
 */
#include "platform/render/material.h"

namespace eng {

Color Material::GetColor(const std::string& n) const {
    auto it = colors_.find(n);
    if (it != colors_.end()) return it->second;
    return n == "_Color" ? Color::White() : Color(0, 0, 0, 0);
}

float Material::GetFloat(const std::string& n) const {
    auto it = floats_.find(n);
    return it == floats_.end() ? 0.f : it->second;
}

Vec4 Material::GetVector(const std::string& n) const {
    auto it = vectors_.find(n);
    return it == vectors_.end() ? Vec4(0) : it->second;
}

// Null means unset or stored as null; a stored null still counts in HasProperty.
std::shared_ptr<Texture2D> Material::GetTexture(const std::string& n) const {
    auto it = textures_.find(n);
    return it == textures_.end() ? nullptr : it->second;
}

// Matches a name under any type: "_Strength" stored as 0 counts as set, so MakeRule keeps 0
// instead of its default 1.
bool Material::HasProperty(const std::string& n) const {
    return colors_.count(n) || floats_.count(n) || vectors_.count(n) || textures_.count(n);
}

}  // namespace eng
