// Frame step 10. The GL backend draws; the null renderer (headless) draws nothing.
#pragma once

#include <string>

namespace eng {

class Scene;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(Scene& scene) = 0;
    // Writes the last rendered frame as PNG; false when there is nothing to write.
    virtual bool SaveScreenshot(const std::string& /*png_path*/) { return false; }
    virtual int drawCalls() const { return 0; }
    // Wall time the frame spent in physics steps (milliseconds), told by the
    // runtime before Render for debug displays.
    virtual void SetPhysicsStepMs(float /*ms*/) {}
};

class NullRenderer final : public Renderer {
public:
    void Render(Scene&) override {}
};

}  // namespace eng
