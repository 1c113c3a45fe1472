#include "toolkit/intro_glide.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "toolkit/camera_mover.h"

void IntroGlide::Start() {
    auto* cam = GetComponent<eng::Camera>();
    auto* mover = GetComponent<TarquellUtility::CameraManager>();
    if (!cam || !mover) {
        eng::log::Error("IntroGlide on '" + gameObject().name() + "' needs a Camera and a CameraManager");
        return;
    }
    if (eng::Camera::main() != cam) return;  // the level looks through a camera of its own
    eng::Transform& t = transform();
    const eng::Vec3 play_pos = t.position();
    const eng::Quat play_rot = t.rotation();
    const eng::Vec3 wide_pos = play_pos + wideOffset;
    mover->SetCameraPositionAndRotation(wide_pos, play_rot * eng::Euler(wideTilt));
    // The curve bends towards direction x (distance / sqrt 2), a world point:
    // aim it just above the middle of the way.
    const float d = glm::length(play_pos - wide_pos);
    eng::Vec3 direction{0, 0, 0};
    if (d > 1e-4f) direction = ((wide_pos + play_pos) * 0.5f + eng::Vec3{0, arc, 0}) / (d / 1.4142135f);
    StartRoutine(mover->ChangePositionRotationInTime(play_pos, play_rot, 1, direction));
}
