/*
 * Implements what components share: switching on and off with matching OnEnable and OnDisable
 * calls, naming for logs, and routines and delayed calls, which are passed to the scheduler of the
 * owner's scene. The scheduling methods use the owner without a check, so they may be called only
 * once the component is attached to an object.
 */
#include "platform/core/component.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"

#include <typeinfo>

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && !destroying() && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Only the flag changes for a component that is not awoken or sits on an inactive object;
    // GameObject::ActivateTree reads it when the object becomes active.
    if (!owner_ || !awoken_ || !owner_->activeInHierarchy()) return;
    if (enabled && !enabled_called_) {
        // Set before the hook runs, so a hook that calls SetEnabled(false) itself sees OnEnable as
        // delivered and gets its OnDisable.
        enabled_called_ = true;
        Scene::CallHook(*this, "OnEnable", &Component::OnEnable);
    } else if (!enabled && enabled_called_) {
        enabled_called_ = false;
        Scene::CallHook(*this, "OnDisable", &Component::OnDisable);
    }
}

const std::string& Component::typeName() const {
    if (type_) return type_->name;
    // Gives the returned reference something that outlives the call. The next unregistered
    // component named on the same thread overwrites it.
    static thread_local std::string fallback;
    fallback = typeid(*this).name();
    return fallback;
}

std::string Component::DebugName() const {
    return typeName() + " on '" + (owner_ ? owner_->name() : std::string("?")) + "'";
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return owner_->scene().scheduler().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { owner_->scene().scheduler().Stop(handle); }

void Component::StopAllRoutines() { owner_->scene().scheduler().StopAll(*this); }

void Component::Invoke(const std::string& op, float delay) {
    const TypeInfo* t = type_;
    // Checked now, so a misspelt operation is logged at the call rather than after the delay.
    if (!t || !t->FindOp(op)) {
        log::Error("Invoke: " + DebugName() + " has no operation named '" + op + "'");
        return;
    }
    // The callback holds a Ref instead of a raw pointer and does nothing if the component is gone
    // by then.
    Ref<Component> self(this);
    owner_->scene().scheduler().CallLater(*this, delay, [self, op] {
        std::string err;
        if (Component* c = self.get(); c && !Registry::Get().Call(*c, op, OpArg{}, &err))
            log::Error("Invoke '" + op + "' on " + c->DebugName() + ": " + err);
    });
}

void Component::CallLater(float delay, std::function<void()> fn) {
    owner_->scene().scheduler().CallLater(*this, delay, std::move(fn));
}

}  // namespace eng
