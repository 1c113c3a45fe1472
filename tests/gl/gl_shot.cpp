// Renders a scene offscreen and writes a PNG, for looking at the renderer's
// output by hand:  gl_shot SCENE_ID OUT.png [FRAMES] [WIDTHxHEIGHT] [overlay]
// (TA_ASSETS=DIR reads another asset folder.)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/log.h"
#include "platform/data/asset_db.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/window.h"
#include "platform/runtime/runtime.h"

// Loads one scene into a hidden window, steps it at a fixed 1/60 s per frame and saves the
// renderer's picture. The asset root and the component types are set up before the scene loads,
// and the renderer is built on the window. Exit codes tell the stages apart: 1 for usage, 2 for
// window, renderer or scene, 3 for the screenshot.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gl_shot SCENE_ID OUT.png [FRAMES] [WIDTHxHEIGHT] [overlay]\n");
        return 1;
    }
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    int frames = argc > 3 ? std::atoi(argv[3]) : 30;
    eng::WindowSettings ws;
    ws.hidden = true;
    ws.vsync = false;
    // A size without its second number, such as "800", sets only the width and leaves the default
    // height.
    if (argc > 4) std::sscanf(argv[4], "%dx%d", &ws.width, &ws.height);
    if (const char* root = std::getenv("TA_ASSETS")) eng::data::SetAssetRoot(root);
    eng::RegisterPlatformComponents();
    eng::data::Install();
    std::string err;
    auto window = eng::Window::Create(ws, err);
    if (!window) return std::fprintf(stderr, "%s\n", err.c_str()), 2;
    if (argc > 5 && std::string(argv[5]) == "overlay") window->SetDebugOverlay(true);
    auto r = eng::GlRenderer::Create(*window, err);
    if (!r) return std::fprintf(stderr, "%s\n", err.c_str()), 2;
    // Taken before the renderer moves into the runtime; it stays usable only while rt is alive.
    eng::GlRenderer* gl = r.get();
    eng::Runtime rt(std::move(r));
    if (!rt.LoadScene(argv[1], err)) return std::fprintf(stderr, "%s\n", err.c_str()), 2;
    for (int i = 0; i < frames && window->PumpEvents(); ++i) rt.Frame(1.f / 60.f);
    if (!gl->SaveScreenshot(argv[2])) return 3;
    const eng::RenderStats& s = gl->stats();
    std::printf("%s: %d draw calls, %d triangles, %d meshes, msaa %dx, %.2f ms per frame\n", argv[2],
                s.drawCalls, s.triangles, s.meshes, gl->msaaSamples(), s.frameMs);
    return 0;
}
