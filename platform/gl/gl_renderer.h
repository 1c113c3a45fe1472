// The OpenGL ES 3.0 renderer (frame step 10 when the game has a window).
//
// Per frame: a shadow map from the scene's light; then every enabled camera
// in depth order (lower first; a camera with clearColor draws its sky
// gradient, one without draws over the cameras below it): opaque meshes,
// then transparent and additive meshes, 3D texts and particles back to front;
// then the UI canvases in sort order, then the F1 debug overlay. Drawing
// goes to a multisampled target where the driver has one, is resolved and
// shown in the window.
//
// A mesh is uploaded once and again only when its version moves; a texture
// likewise (painted textures change every frame). Shaders come from
// assets/shaders (see shader_library.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/renderer.h"

namespace eng {

class Window;

struct RenderStats {
    int drawCalls = 0;  // GL draw calls of the last frame
    int triangles = 0;
    int objects = 0;  // active objects of the scene
    int meshes = 0;   // mesh renderers drawn (after culling), over all cameras
    int cameras = 0;
    int camerasCovered = 0;  // cameras not drawn: a later camera that clears covers the whole screen
    int textureUploads = 0;  // textures (re)uploaded this frame
    bool shadowMapKept = false;  // the shadow map of an earlier frame still held (nothing it shows moved)
    float frameMs = 0;     // time between frames, smoothed
    float renderMs = 0;    // CPU time inside Render, smoothed
    float physicsMs = -1;  // last value given to SetPhysicsStepMs; < 0 unknown
};

struct GlRendererSettings {
    int msaaSamples = 4;       // <= 1: no anti-aliasing; capped by the driver
    int shadowMapSize = 1024;  // 0: no shadows
    bool present = true;       // swap the window's buffers after each frame
};

class GlRenderer final : public Renderer {
  public:
    // nullptr and a sentence in `error` when the GL objects cannot be made.
    static std::unique_ptr<GlRenderer> Create(Window& window, std::string& error,
                                              const GlRendererSettings& settings = {});
    ~GlRenderer() override;

    void Render(Scene& scene) override;
    // Writes the last frame as PNG (written to a temporary file, then moved
    // into place, so a crash never leaves half a file).
    bool SaveScreenshot(const std::string& png_path) override;
    int drawCalls() const override;

    const RenderStats& stats() const;
    // Physics time of the frame, shown by the debug overlay (the runtime tells it).
    void SetPhysicsStepMs(float ms) override;
    // Builds every shader program and the _EMISSION variant of the standard
    // shader; one line per failure (empty = all good).
    std::vector<std::string> CompileAllShaders();
    // The last frame, RGBA8, row 0 at the top; empty before the first frame.
    std::vector<uint8_t> ReadPixels(int& width, int& height) const;
    int msaaSamples() const;
    bool shadowsEnabled() const;

  private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The renderer for the game's window; nullptr and `error` on failure.
std::unique_ptr<Renderer> CreateGlRenderer(Window& window, std::string& error);

}  // namespace eng
