// Shader programs of the GL renderer, built from GLSL ES 3.00 files under
// assets/shaders. Internal to platform/gl.
//
// A material names its shader ("standard", "hologram"...); each name maps to
// a vertex and a fragment file from a fixed table (stored data never names a
// file). Material keywords that the sources mention become #defines, one
// program per keyword set. `#include "x.glsl"` pulls in a file of the same
// folder. Uniforms named like material properties ("_Color", "_MainTex",
// "_GlowIntensity"...) are fed from the material at each draw; "u_*" ones
// belong to the renderer. Mesh vertex shaders read a_Position, a_Normal,
// a_UV (locations 0-2) and, per instance, a_Model (3-6) and a_NormalMatrix (7-9).
#pragma once

#include <GLES3/gl3.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace eng::glr {

// Renderer uniforms, looked up once per program.
enum class U {
    ViewProj,
    ShadowMatrix,
    ShadowNormalBias,
    LightDir,
    LightColor,
    Ambient,
    CameraPos,
    SkyTop,
    SkyBottom,
    ShadowMap,
    ShadowStrength,
    ShadowTexel,
    FogRange,
    FogColor,
    SkyStart,
    Time,
    ScreenSize,
    LightViewProj,
    Matrix,
    Tex,
    UseTexture,
    Additive,
    Shape,
    Count
};

struct MaterialUniform {
    std::string name;
    GLenum type = 0;
    GLint location = -1;
    int unit = -1;  // samplers: the texture unit
};

struct Program {
    GLuint id = 0;
    std::string label;  // "hologram" or "standard+_EMISSION"
    GLint u[static_cast<int>(U::Count)];
    std::vector<MaterialUniform> material;
    bool forceAdditive = false;
    uint64_t stamp = 0;  // last camera pass whose shared uniforms were set
    GLint loc(U which) const { return u[static_cast<int>(which)]; }
};

struct ShaderInfo {
    const char* name;
    const char* vert;
    const char* frag;
    const char* defines;  // space-separated, always defined
    bool forceAdditive;   // blends ONE, ONE whatever the material says
    bool forMaterials;    // false: the renderer's own (sky, shadow...)
};

// Texture unit of the shadow map in every program.
inline constexpr int kShadowUnit = 7;

class ShaderLibrary {
  public:
    explicit ShaderLibrary(std::string shader_dir);
    ~ShaderLibrary();

    // The program of shader `name` with those of `keywords` its sources use.
    // nullptr when it does not build (logged once per variant, with the reason
    // in `error` when given).
    Program* Get(const std::string& name, const std::set<std::string>* keywords = nullptr,
                 std::string* error = nullptr);
    static const std::vector<ShaderInfo>& Shaders();
    static const ShaderInfo* Find(const std::string& name);
    // Keywords (of those given) that shader `name` reacts to, in order.
    std::vector<std::string> UsedKeywords(const std::string& name, const std::set<std::string>& keywords);

  private:
    Program* Build(const ShaderInfo& info, const std::set<std::string>* keywords, std::string* error);
    bool Source(const std::string& file, std::string& out, std::string& error, int depth = 0);
    std::string dir_;
    std::map<std::string, std::unique_ptr<Program>> programs_;  // null entry: failed
    std::map<std::string, Program*> resolved_;                  // shader + every keyword asked -> program
    std::map<std::string, std::string> sources_;
};

}  // namespace eng::glr
