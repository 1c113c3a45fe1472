// Perspective cameras, the main camera rule and screen conversions.
//
// Screen space is pixels with the origin at the bottom-left. WorldToScreen
// gives (x, y, depth) with depth in world units along the camera's forward
// axis; ScreenToWorld takes the same triple.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

// Size of the screen (window, or command line when headless; 1080x1920 default).
namespace Screen {
int width();
int height();
void SetSize(int width, int height);
}  // namespace Screen

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    static constexpr const char* kRefTypeName = "Camera";
    Camera();

    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 500.f;
    float depth = 0.f;         // higher renders later (on top)
    Color backgroundTop{0.55f, 0.75f, 0.95f, 1};     // sky gradient, top
    Color backgroundBottom{0.93f, 0.90f, 0.85f, 1};  // and bottom
    bool clearColor = true;    // false: draws over the cameras below it

    // The enabled camera on an active object tagged "MainCamera" with the
    // highest depth (the latest created on a tie), or nullptr.
    static Camera* main();

    float aspect() const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Ray ScreenPointToRay(const Vec2& screen) const;
    Mat4 viewMatrix() const;        // right-handed GL view (Z flipped)
    Mat4 projectionMatrix() const;  // GL clip space

    void OnEnable() override;
    void OnDisable() override;

    // Rises with every camera created (ties of main() go to the highest).
    uint64_t creationOrder() const { return order_; }

private:
    uint64_t order_ = 0;
};

// One directional light per scene (the first enabled one is used).
class Light : public Component {
public:
    static constexpr const char* kRefTypeName = "Light";
    Color color{1, 0.97f, 0.92f, 1};
    float intensity = 1.f;
    Color ambient{0.45f, 0.47f, 0.52f, 1};
    // Shines along the object's forward axis.
};

}  // namespace eng
