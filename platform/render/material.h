// Materials: a shader name plus named properties and keywords.
//
// Names follow the shaders' conventions: main colour "_Color", main texture
// "_MainTex", "_EmissionColor", "_GlowIntensity", "_Indentmap"... Reading a
// property that was never set gives 0 (or white for "_Color"); setting an
// unknown one just stores it.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace eng {

enum class BlendMode { Opaque, Transparent, Additive };

class Material {
public:
    static constexpr const char* kAssetKind = "material";

    Material() = default;
    explicit Material(std::string shader) : shader(std::move(shader)) {}

    std::string name;
    std::string shader = "standard";  // standard, unlit, unlit-additive, hologram, indent-surface, ui
    BlendMode blend = BlendMode::Opaque;
    int renderQueue = 0;  // later queues draw later within a blend group

    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }

    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, const Color& c) { colors_[name] = c; }
    float GetFloat(const std::string& name) const;
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    Vec4 GetVector(const std::string& name) const;
    void SetVector(const std::string& name, const Vec4& v) { vectors_[name] = v; }
    std::shared_ptr<Texture2D> GetTexture(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture2D> t) { textures_[name] = std::move(t); }
    bool HasProperty(const std::string& name) const;

    void EnableKeyword(const std::string& k) { keywords_.insert(k); }
    void DisableKeyword(const std::string& k) { keywords_.erase(k); }
    bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) > 0; }

    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, Vec4>& vectors() const { return vectors_; }
    const std::map<std::string, std::shared_ptr<Texture2D>>& textures() const { return textures_; }
    const std::set<std::string>& keywords() const { return keywords_; }

private:
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
    std::map<std::string, Vec4> vectors_;
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
    std::set<std::string> keywords_;
};

}  // namespace eng
