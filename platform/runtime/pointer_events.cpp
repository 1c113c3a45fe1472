/*
 * Turns the state of mouse button 0 into press, drag and release hooks on one object. A press
 * casts a ray and remembers the object it hits. Later held frames and the release go to that
 * object wherever the pointer has moved, as long as it is active, not being destroyed and in the
 * scene where the press began; the release then forgets it.
 */
#include "platform/runtime/pointer_events.h"

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace eng {
namespace {

// The object pressed last, while the pointer stays held.
Ref<GameObject> g_pressed;
// Only compared, never dereferenced, so it may outlast its scene.
const Scene* g_scene = nullptr;

// Pointer hooks reach every component of the object, disabled ones too (as
// contact callbacks do), while the object is active and alive.
void Send(GameObject& go, const char* hook, void (Component::*fn)()) {
    // The count is taken first, so components that a hook appends are not called for this event;
    // the second bound covers removals.
    const size_t n = go.components().size();
    for (size_t i = 0; i < n && i < go.components().size(); ++i) {
        // Tested on every turn, because a hook may destroy or deactivate the object.
        if (go.destroying() || !go.activeInHierarchy()) return;
        Component* c = go.components()[i].get();
        if (c->destroying() || c == &go.transform()) continue;
        Scene::CallHook(*c, hook, fn);
    }
}

GameObject* Pressed(const Scene& scene) {
    GameObject* go = g_pressed.get();
    if (!go || g_scene != &scene || go->destroying() || !go->activeInHierarchy()) return nullptr;
    return go;
}

}  // namespace

void DispatchPointerEvents(Scene& scene) {
    if (Input::GetMouseButtonDown(0)) {
        g_pressed.reset();
        g_scene = &scene;
        if (Camera* cam = Camera::main()) {
            Ray ray = cam->ScreenPointToRay(Input::mousePosition());
            RaycastHit hit;
            float reach = cam->farClipPlane - cam->nearClipPlane;
            if (reach > 0 && Physics::Raycast(ray.origin, ray.direction, hit, reach, Layers::kDefaultRaycastMask,
                                              QueryTriggers::Collide))
                if (GameObject* go = hit.gameObject()) {
                    g_pressed = Ref<GameObject>(go);
                    Send(*go, "OnMouseDown", &Component::OnMouseDown);
                }
        }
    } else if (Input::GetMouseButton(0)) {
        if (GameObject* go = Pressed(scene)) Send(*go, "OnMouseDrag", &Component::OnMouseDrag);
    }
    // Not an else: a press and release within one frame can send both OnMouseDown and OnMouseUp.
    if (Input::GetMouseButtonUp(0)) {
        if (GameObject* go = Pressed(scene)) Send(*go, "OnMouseUp", &Component::OnMouseUp);
        g_pressed.reset();
    }
}

void ResetPointerEvents() {
    g_pressed.reset();
    g_scene = nullptr;
}

}  // namespace eng
