// A hidden window, the GL renderer and a runtime for drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/window.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"

struct Rgb {
    int r = 0, g = 0, b = 0;
    int sum() const { return r + g + b; }
};
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> px;  // RGBA, top row first
    // x from the left, y from the bottom (screen convention).
    Rgb At(int x, int y) const {
        // Rows are stored from the top, so y = 0 in a 480-pixel frame reads row 479. The caller
        // keeps x and y inside the frame.
        int row = height - 1 - y;
        const uint8_t* p = px.data() + (static_cast<size_t>(row) * width + x) * 4;
        return {p[0], p[1], p[2]};
    }
    // Drops the fractions and ignores z, so a result of WorldToScreenPoint can be passed directly.
    Rgb At(eng::Vec3 screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
    // Pixels that differ from `o` by more than `tolerance` in some channel.
    int Differing(const Frame& o, int tolerance = 8) const {
        int n = 0;
        for (size_t i = 0; i + 3 < px.size() && i + 3 < o.px.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(px[i + c]) - int(o.px[i + c])) > tolerance) {
                    ++n;
                    // Counts a pixel once, however many of its channels differ. Alpha is not
                    // compared.
                    break;
                }
        return n;
    }
};

class GlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before the window and renderer are created. The last argument, 0, keeps a
        // value already set in the environment.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        eng::RegisterPlatformComponents();
        eng::data::Install();
        eng::WindowSettings ws;
        ws.width = 270;
        ws.height = 480;
        ws.hidden = true;
        ws.vsync = false;
        ws.highDpi = false;
        std::string err;
        window_ = eng::Window::Create(ws, err);
        ASSERT_TRUE(window_) << err;
        auto r = eng::GlRenderer::Create(*window_, err);
        ASSERT_TRUE(r) << err;
        // The runtime takes ownership on the next line, so this plain pointer is taken first. It
        // is valid only while rt_ lives.
        gl_ = r.get();
        rt_ = std::make_unique<eng::Runtime>(std::move(r));
    }
    void TearDown() override {
        // The runtime goes first because it owns the renderer, which was created on the window.
        // Both resets also work on null, as when SetUp stopped early.
        rt_.reset();
        window_.reset();
    }
    eng::Scene& NewScene() { return rt_->NewEmptyScene("gl-test"); }
    Frame Draw(int frames = 2) {
        // Each frame advances by a fixed 1/60 s whatever the real time, so the default two frames
        // move the scene on by 1/30 s.
        for (int i = 0; i < frames; ++i) rt_->Frame(1.f / 60.f);
        Frame f;
        f.px = gl_->ReadPixels(f.width, f.height);
        return f;
    }

    std::unique_ptr<eng::Window> window_;
    eng::GlRenderer* gl_ = nullptr;
    std::unique_ptr<eng::Runtime> rt_;
};
