// Owns the running scene and runs one frame in the engine's fixed order.
//
// The frame (ARCHITECTURE.md "The frame") is Runtime::Frame, one function
// that reads top to bottom. A browser build calls it once per animation
// frame; the desktop and headless loops call it in a loop.
#pragma once

#include <memory>
#include <string>

#include "platform/core/scene.h"
#include "platform/render/renderer.h"

namespace eng {

// Registers every platform component type (once per process).
void RegisterPlatformComponents();

class Runtime {
public:
    explicit Runtime(std::unique_ptr<Renderer> renderer = std::make_unique<NullRenderer>());
    ~Runtime();

    // Replaces the running scene by the scene file `id`. On a data error the
    // old scene stays, and `error` holds every problem found.
    bool LoadScene(const std::string& id, std::string& error);
    // Makes an empty scene (tests build their objects in code).
    Scene& NewEmptyScene(const std::string& name = "test");

    // Runs one frame of `dt` seconds (capped at Clock::maxDeltaTime).
    void Frame(float dt);

    Scene& scene() { return *scene_; }
    Renderer& renderer() { return *renderer_; }
    const std::string& sceneId() const { return scene_id_; }
    int reloads() const { return reloads_; }

    // Called right after each scene (re)load, before its first frame.
    std::function<void(Scene&)> onSceneLoaded;

private:
    void Reload();
    void ResetScene();

    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Scene> scene_;
    std::string scene_id_;
    int reloads_ = 0;
};

}  // namespace eng
