/*
 * Opens an SDL window with an OpenGL ES 3.0 context, pumps its events and paces its frames. Create
 * fills the Window in stages, so an early return leaves the destructor to release whatever exists
 * by then. PumpEvents reacts to quit, resize and overlay keys first, then passes the same event to
 * the input source and to the listener. UpdateSize is the one writer of the drawable size and
 * hands the same numbers to Screen, so pointer mapping and rendering agree.
 */
#include "platform/gl/window.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdlib>

#include "platform/core/log.h"
#include "platform/input/sdl_input.h"
#include "platform/render/camera.h"

namespace eng {

namespace {

// A variable that is set but empty counts as no display, the same as one that is unset.
bool HasDisplay() {
    auto set = [](const char* v) {
        const char* s = std::getenv(v);
        return s && *s;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowSettings& s, std::string& error) {
    const char* env_driver = std::getenv("SDL_VIDEODRIVER");
    // The hint has to be in place before SDL_InitSubSystem, which is where SDL picks its driver. A
    // non-empty SDL_VIDEODRIVER wins over it.
    if (s.offscreenWithoutDisplay && !(env_driver && *env_driver) && !HasDisplay())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("window: SDL could not start its video system: ") + SDL_GetError();
        return nullptr;
    }
    // From here on a failure only has to return: destroying `w` frees the handles made so far and
    // undoes the SDL_InitSubSystem above.
    std::unique_ptr<Window> w(new Window());
    w->input_ = std::make_unique<SdlInputSource>();
    w->input_->OpenAccelerometer();  // phones: the tilt feeds the input axes
    const char* driver = SDL_GetCurrentVideoDriver();
    w->video_driver_ = driver ? driver : "";
    w->offscreen_ = w->video_driver_ == "offscreen";

    // GL attributes are global to SDL and are read when the window and context are created, so
    // leftovers are reset first and all are set before SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Anti-aliasing happens in the renderer's own multisampled target, so the
    // window itself needs no multisample buffer (not every driver has one).

    Uint32 flags = SDL_WINDOW_OPENGL | (s.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (s.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    // Each side falls back on its own: 0x800 opens as 540x800.
    int width = s.width > 0 ? s.width : 540, height = s.height > 0 ? s.height : 960;
    w->window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, flags);
    if (!w->window_) {
        error = std::string("window: SDL could not open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("window: no OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // glGetString needs a current context, so this follows SDL_GL_MakeCurrent; a null result shows
    // as "?" in the description.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->gl_description_ = std::string(version ? version : "?") + " (" + (renderer ? renderer : "?") + ")";
    // Later 3.x contexts pass too: "OpenGL ES 3.2" contains the text, "OpenGL ES 2.0" does not.
    if (!version || std::string(version).find("OpenGL ES 3") == std::string::npos) {
        error = "window: the context is not OpenGL ES 3 (" + w->gl_description_ + ")";
        return nullptr;
    }
    // Holds whether vsync was really granted, not whether it was asked for. When it is false, Pace
    // limits the frame rate itself.
    w->vsync_ = s.vsync && !w->offscreen_ && SDL_GL_SetSwapInterval(1) == 0;
    if (!s.vsync) SDL_GL_SetSwapInterval(0);
    w->UpdateSize();
    if (const char* o = std::getenv("TA_DEBUG_OVERLAY")) w->overlay_ = std::string(o) == "1";
    log::Debug("window: " + std::to_string(w->drawable_w_) + "x" + std::to_string(w->drawable_h_) +
              " pixels, " + w->gl_description_ + ", video driver " + w->video_driver_ +
              (w->vsync_ ? ", vsync" : ""));
    return w;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Falls back to the window size and then to 1, so a width or height of 0 never reaches Screen or a
// division by it.
void Window::UpdateSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    drawable_w_ = w > 0 ? w : 1;
    drawable_h_ = h > 0 ? h : 1;
    Screen::SetSize(drawable_w_, drawable_h_);
}

float Window::pixelScale() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w > 0 ? static_cast<float>(drawable_w_) / static_cast<float>(w) : 1.f;
}

// The queue is drained even after a quit event, so input and listener still see the rest. Nothing
// here clears quit_, so later calls keep returning false.
bool Window::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateSize();
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) quit_ = true;
                // Auto-repeat is ignored, or holding F1 would flip the overlay over and over.
                if (e.key.keysym.sym == SDLK_F1 && !e.key.repeat) overlay_ = !overlay_;
                break;
            default:
                break;
        }
        // Pointer (mouse, first finger) and keys reach the input module here;
        // it maps window points to eng::Screen pixels, kept current above.
        input_->Handle(e);
        if (listener_) listener_(e);
    }
    return !quit_;
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(window_);
}

float Window::Pace(int target_fps) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    uint64_t now = SDL_GetPerformanceCounter();
    // Zero means no earlier call, so there is no interval to measure and the nominal frame time is
    // returned, 1/60 s without a target.
    if (last_pace_ == 0) {
        last_pace_ = now;
        return target_fps > 0 ? 1.f / static_cast<float>(target_fps) : 1.f / 60.f;
    }
    if (!vsync_ && target_fps > 0) {
        const double frame = 1.0 / target_fps;
        double elapsed = static_cast<double>(now - last_pace_) / freq;
        if (elapsed < frame) {
            double wait = frame - elapsed;
            // SDL_Delay may oversleep, so it covers all but the last millisecond or so and the
            // loop below spins out the rest. At 60 fps with 5 ms used, 11.67 ms remain: it sleeps
            // 10 ms and spins about 1.67 ms.
            if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000.0));
            while (static_cast<double>(SDL_GetPerformanceCounter() - last_pace_) / freq < frame) {
            }
            // Read again so that the returned time includes the wait.
            now = SDL_GetPerformanceCounter();
        }
    }
    float dt = static_cast<float>(static_cast<double>(now - last_pace_) / freq);
    last_pace_ = now;
    return dt;
}

}  // namespace eng
