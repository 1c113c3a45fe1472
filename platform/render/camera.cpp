/*
 * Picks the main camera and converts between world space and screen pixels. The projection matrix
 * and both point conversions read the shared size set by Screen::SetSize and cache nothing, so a
 * resize takes effect at the next call. ScreenPointToRay builds on ScreenToWorldPoint, which
 * undoes WorldToScreenPoint.
 */
#include "platform/render/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene.h"
#include "platform/core/transform.h"

namespace eng {

namespace {
int g_width = 1080;
int g_height = 1920;
uint64_t g_camera_order = 0;
constexpr float kDeg = 3.14159265358979f / 180.f;
}  // namespace

namespace Screen {
int width() { return g_width; }
int height() { return g_height; }
// The floor of 1 keeps aspect() and ScreenToWorldPoint from dividing by zero.
void SetSize(int w, int h) {
    g_width = w > 0 ? w : 1;
    g_height = h > 0 ? h : 1;
}
}  // namespace Screen

// The order is taken at creation, so re-enabling an older camera does not
// make it win a tie against a newer one.
Camera::Camera() : order_(++g_camera_order) {}
void Camera::OnEnable() {}
void Camera::OnDisable() {}

Camera* Camera::main() {
    Scene* s = Scene::Current();
    if (!s) return nullptr;
    Camera* best = nullptr;
    for (Camera* c : s->FindObjectsOfType<Camera>()) {
        if (!c->enabled() || !c->gameObject().CompareTag("MainCamera")) continue;
        if (!best || c->depth > best->depth || (c->depth == best->depth && c->order_ > best->order_)) best = c;
    }
    return best;
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

Mat4 Camera::viewMatrix() const {
    Mat4 world = glm::translate(Mat4(1.f), transform().position()) * glm::mat4_cast(transform().rotation());
    // The camera looks along its local +Z but the GL projection expects -Z, so Z is flipped after
    // the inverse; flipping before it would mirror the world's Z axis instead.
    return glm::scale(Mat4(1.f), Vec3{1, 1, -1}) * glm::inverse(world);
}

Mat4 Camera::projectionMatrix() const {
    return glm::perspective(fieldOfView * kDeg, aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    float depth = local.z;
    float t = std::tan(fieldOfView * kDeg * 0.5f);
    // Stands in for a depth of about 0, which would divide by zero. Behind the camera the depth is
    // negative and x and y come out mirrored, so callers must check the sign of the returned z.
    float d = std::abs(depth) < 1e-12f ? 1e-12f : depth;
    float ndc_x = local.x / (d * t * aspect());
    float ndc_y = local.y / (d * t);
    return {(ndc_x + 1) * 0.5f * Screen::width(), (ndc_y + 1) * 0.5f * Screen::height(), depth};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    float ndc_x = screen.x / Screen::width() * 2 - 1;
    float ndc_y = screen.y / Screen::height() * 2 - 1;
    float t = std::tan(fieldOfView * kDeg * 0.5f);
    Vec3 local{ndc_x * t * aspect() * screen.z, ndc_y * t * screen.z, screen.z};
    return transform().position() + transform().rotation() * local;
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    Vec3 far_point = ScreenToWorldPoint({screen.x, screen.y, 1.f});
    Vec3 dir = glm::normalize(far_point - transform().position());
    // The ray starts on the near plane, so distances along it count from there, not from the
    // camera.
    Vec3 origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    return {origin, dir};
}

}  // namespace eng
