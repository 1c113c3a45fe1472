// A texture that painters draw on, laid over a mesh renderer.
//
// On Start (or the first stroke, whichever comes first) it copies the
// renderer's texture `textureProperty` ("_MainTex") into its own texture of
// `resolution` x `resolution` texels, sets that copy on the renderer's
// material instance, and bakes where each texel lies on the renderer's mesh
// (see TexelMap). The map is kept in the object's own space, so the object
// may move, turn and scale freely: each stroke is carried into object space.
// A changed mesh (other pointer or version) is baked again on the next stroke.
//
// Strokes change the CPU pixels and Touch() the texture, so a drawing
// renderer shows them in the same frame and headless code reads them back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/paint/paint_blend.h"
#include "platform/paint/texel_map.h"
#include "platform/render/texture.h"

namespace eng {

class PaintableTexture : public Component {
public:
    static constexpr const char* kRefTypeName = "PaintableTexture";

    // Edge of the painted copy in texels: 512 or 1024 for game objects;
    // 16..2048 are accepted (others are clamped with a warning).
    int resolution = 1024;
    // Material property the copy is taken from and shown in.
    std::string textureProperty = "_MainTex";

    PaintableTexture();
    ~PaintableTexture() override;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Makes the copy and bakes the map if not done yet, or bakes again after
    // a mesh change. False, with one error line per object, when the object
    // has no MeshRenderer with a mesh that has texture coordinates.
    // Start makes only the copy (what is shown); the map is baked by the
    // first stroke that can reach the mesh or the first look at texelMap(),
    // so the two costs land in different frames.
    bool Prepare();
    bool ready() const { return texture_ != nullptr && !texelMap().empty(); }

    // The painted copy (null before Prepare). The renderer's material shares it.
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    // The map (baked now if the copy exists and the map is not up to date;
    // empty before Start).
    const TexelMap& texelMap() const;

    // Paints one stroke; returns how many texels changed (the texture is
    // touched only when some did). Texels are found through the map's grid.
    int Paint(const PaintStroke& stroke);
    // The same stroke checking every mapped texel (the baseline the grid is
    // measured against); gives the same pixels as Paint.
    int PaintNaive(const PaintStroke& stroke);

    // Enabled paintable textures on active objects, in the order they were enabled.
    static std::vector<PaintableTexture*> Active();

private:
    struct TargetCache;
    bool PrepareImpl(bool bake);
    bool MapUpToDate() const;
    bool StrokeMayReachMesh(const PaintStroke& s) const;
    template <bool kUseGrid>
    int PaintImpl(const PaintStroke& stroke);
    TargetCache* TargetFor(const std::shared_ptr<Texture2D>& tex, Rgba8 color);

    std::shared_ptr<Texture2D> texture_;
    TexelMap map_;
    const Mesh* baked_mesh_ = nullptr;
    uint64_t baked_version_ = 0;
    std::weak_ptr<Mesh> baked_mesh_alive_;
    bool error_logged_ = false;
    bool singular_logged_ = false;  // the object's transform cannot be inverted
    std::vector<std::unique_ptr<TargetCache>> targets_;  // most recent first, at most 2
    // Per grid cell: the target every texel of it is known to be at (0 = none).
    std::vector<uint64_t> cell_done_;
    uint64_t painted_version_ = 0;  // texture version after our latest change
};

}  // namespace eng
