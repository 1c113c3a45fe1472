// Behaviour attached to a GameObject.
//
// Hooks (all optional; see ARCHITECTURE.md for the frame order):
//   Awake        when created on an active object (inside Instantiate too), or at
//                the object's first activation; also for disabled components.
//   OnEnable / OnDisable  when the component becomes active-and-enabled or stops being so.
//   Start        once, before the first FixedUpdate/Update/LateUpdate; never again.
//   FixedUpdate  each physics step; Update, LateUpdate each frame (enabled only).
//   OnTrigger*, OnCollisionEnter  after the physics step; also reach disabled
//                components, never inactive or destroyed objects.
//   OnMouseDown/Drag/Up  pointer pressed over this object's collider, held, released.
//   OnDestroy    when the component or its object goes, at the end of the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    static constexpr const char* kRefTypeName = "Component";
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Registered type name ("GameManager"), or the C++ name for unregistered types.
    const std::string& typeName() const;
    const TypeInfo* type() const { return type_; }
    std::string DebugName() const override;

    template <class T>
    T* GetComponent() const;

    // --- hooks ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUp() {}

    // --- routines and delayed calls (owned by this component) ---
    RoutineHandle StartRoutine(Routine routine);
    // Logs an error when the handle names no running routine.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    // Calls the registered operation `op` of this component after `delay` seconds.
    void Invoke(const std::string& op, float delay);
    // Calls `fn` after `delay` seconds unless this component is destroyed first.
    void CallLater(float delay, std::function<void()> fn);

    // Bumped whenever the object leaves the active hierarchy; routines started
    // before that end.
    uint32_t activationEpoch() const { return epoch_; }

    // The per-frame hooks this component's class overrides (kHook* bits);
    // the scene runs a pass only over the components that have its hook.
    enum : uint8_t { kHookStart = 1, kHookFixedUpdate = 2, kHookUpdate = 4, kHookLateUpdate = 8, kAllHooks = 15 };
    template <class T>
    static constexpr uint8_t HooksOf();
    uint8_t hooks() const { return hooks_; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    friend class Registry;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabled_called_ = false;  // OnEnable delivered and not yet matched by OnDisable
    uint32_t epoch_ = 0;
    uint8_t hooks_ = kAllHooks;  // a class of unknown make is assumed to have them all
};

namespace detail {
// True when T leaves the hook to Component: `&T::Hook` then names
// Component's own member. Anything else (an override in T or in a base
// between, or a hook T keeps out of reach) counts as having the hook.
template <class M>
constexpr bool IsComponentHook = std::is_same_v<M, void (Component::*)()>;
}  // namespace detail

template <class T>
constexpr uint8_t Component::HooksOf() {
    uint8_t m = 0;
    if constexpr (!requires { requires detail::IsComponentHook<decltype(&T::Start)>; }) m |= kHookStart;
    if constexpr (!requires { requires detail::IsComponentHook<decltype(&T::FixedUpdate)>; }) m |= kHookFixedUpdate;
    if constexpr (!requires { requires detail::IsComponentHook<decltype(&T::Update)>; }) m |= kHookUpdate;
    if constexpr (!requires { requires detail::IsComponentHook<decltype(&T::LateUpdate)>; }) m |= kHookLateUpdate;
    return m;
}

}  // namespace eng
