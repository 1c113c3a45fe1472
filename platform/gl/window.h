// The game window: SDL2 with an OpenGL ES 3.0 context.
//
//   std::string err;
//   auto window = eng::Window::Create({}, err);          // 540x960 portrait
//   auto renderer = eng::CreateGlRenderer(*window, err);  // gl_renderer.h
//   eng::Runtime runtime(std::move(renderer));
//   while (window->PumpEvents()) runtime.Frame(window->Pace(60));
//
// Without a display (no DISPLAY / WAYLAND_DISPLAY and no SDL_VIDEODRIVER set)
// Create picks SDL's "offscreen" driver (EGL, no X server), so screenshots
// work on a bare CI machine; `xvfb-run -a` works as well.
//
// Sizes: the window has a size in points; the drawable (GL) size is in
// pixels, larger on high-DPI screens. eng::Screen is kept equal to the
// drawable size (pixels, origin bottom-left) across resizes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace eng {

class SdlInputSource;

struct WindowSettings {
    int width = 540;  // points
    int height = 960;
    std::string title = "Tiny Armory";
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    bool hidden = false;  // no visible window (tests, screenshots)
    bool offscreenWithoutDisplay = true;
};

class Window {
  public:
    // Opens the window and its GL context; nullptr and a sentence in `error`
    // when SDL or GL ES 3.0 is not available.
    static std::unique_ptr<Window> Create(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event: pointer, touch and keys go to the input
    // module (SdlInputSource) and then to the listener; resizes update
    // eng::Screen; F1 toggles the debug overlay.
    // Returns false once quitting was asked for (Escape, closing the window);
    // the caller then finishes its frame and leaves its loop.
    bool PumpEvents();
    bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    // Shows the frame drawn into the default framebuffer.
    void SwapBuffers();
    // Seconds since the previous call (the frame time to run), sleeping first
    // when vsync is off so frames come no faster than `target_fps` (<= 0: no cap).
    float Pace(int target_fps);

    int drawableWidth() const { return drawable_w_; }
    int drawableHeight() const { return drawable_h_; }
    // Drawable pixels per window point (2 on a typical high-DPI screen).
    float pixelScale() const;
    bool vsyncActive() const { return vsync_; }
    bool offscreen() const { return offscreen_; }
    // True while the F1 debug overlay is on (starts on when TA_DEBUG_OVERLAY=1).
    bool debugOverlay() const { return overlay_; }
    void SetDebugOverlay(bool on) { overlay_ = on; }
    // "OpenGL ES 3.2 Mesa 22.3.6 (llvmpipe ...)".
    const std::string& glDescription() const { return gl_description_; }
    const std::string& videoDriver() const { return video_driver_; }

    // Also receives every event after the window handled it (tools, recorders).
    void SetEventListener(std::function<void(const SDL_Event&)> listener) { listener_ = std::move(listener); }

    SDL_Window* sdlWindow() const { return window_; }
    // Reads the drawable size again (after the host resized the surface
    // itself, as a browser page does with its canvas).
    void SyncSize() { UpdateSize(); }

  private:
    Window() = default;
    void UpdateSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int drawable_w_ = 0, drawable_h_ = 0;
    bool quit_ = false;
    bool vsync_ = false;
    bool offscreen_ = false;
    bool overlay_ = false;
    std::string gl_description_;
    std::string video_driver_;
    std::function<void(const SDL_Event&)> listener_;
    std::unique_ptr<SdlInputSource> input_;
    uint64_t last_pace_ = 0;
};

}  // namespace eng
