// The scene-wide manager rule: a manager keeps a class-wide `Instance`, set
// when the component is created; if `Instance` already refers to a live
// object, the newcomer destroys its own scene object.
//
//   static eng::Ref<GameManager> Instance;
//   void GameManager::Awake() { if (!eng::ClaimSingleton(Instance, *this)) return; ... }
//
// `Instance` reads as absent once its object is destroyed (after a reload too).
#pragma once

#include "platform/core/scene.h"

namespace eng {

// Returns true when `self` became (or already was) the instance; false when
// another live instance exists, in which case `self`'s object is destroyed.
template <class T>
bool ClaimSingleton(Ref<T>& instance, T& self) {
    T* current = instance.get();
    if (current && current != &self && !current->destroying()) {
        self.gameObject().scene().Destroy(&self.gameObject());
        return false;
    }
    instance = Ref<T>(self);
    return true;
}

}  // namespace eng
