/*
 * Keeps the ids of active animators and particle effects in two lists and advances those of one
 * scene by dt. Components enter and leave through the Track functions, and AnimationStep walks the
 * lists in order of entry, animators before effects.
 */
#include "platform/anim/animation_system.h"

#include <algorithm>
#include <vector>

#include "platform/anim/anim_registry.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_effect.h"
#include "platform/core/scene.h"

namespace eng {

namespace {

std::vector<ObjectId>& Animators() {
    // Created on first use, so tracking works however early the first component registers.
    static std::vector<ObjectId> v;
    return v;
}
std::vector<ObjectId>& Effects() {
    static std::vector<ObjectId> v;
    return v;
}

void Track(std::vector<ObjectId>& list, ObjectId id, bool active) {
    // Tracking twice adds no second entry, which would step a component twice per frame; removal
    // keeps the order of the rest.
    auto it = std::find(list.begin(), list.end(), id);
    if (active && it == list.end()) list.push_back(id);
    if (!active && it != list.end()) list.erase(it);
}

// Steps every live entry of `list` belonging to `scene`; forgets stale ones.
template <class T, class F>
void StepAll(std::vector<ObjectId>& list, Scene& scene, const char* hook, F&& step) {
    // Entries added while stepping wait for the next frame.
    std::vector<ObjectId> now = list;
    bool stale = false;
    for (ObjectId id : now) {
        auto* c = dynamic_cast<T*>(detail::Resolve(id));
        if (!c) {
            stale = true;
            continue;
        }
        // An earlier step in this pass may have disabled or doomed this component. Entries of
        // other scenes are skipped but stay listed.
        if (c->destroying() || &c->gameObject().scene() != &scene || !c->isActiveAndEnabled()) continue;
        Scene::Guard(*c, hook, [&] { step(*c); });
    }
    // Cleaning waits until the walk is over and resolves ids afresh, since steps may have changed
    // the list.
    if (stale)
        list.erase(std::remove_if(list.begin(), list.end(), [](ObjectId id) { return detail::Resolve(id) == nullptr; }),
                   list.end());
}

}  // namespace

namespace detail {
void TrackAnimator(Animator& a, bool active) { Track(Animators(), a.id(), active); }
void TrackParticles(ParticleEffect& p, bool active) { Track(Effects(), p.id(), active); }
}  // namespace detail

void AnimationStep(Scene& scene, float dt) {
    StepAll<Animator>(Animators(), scene, "AnimationStep", [dt](Animator& a) { a.Evaluate(dt); });
    StepAll<ParticleEffect>(Effects(), scene, "AnimationStep", [dt](ParticleEffect& p) { p.Simulate(dt); });
}

}  // namespace eng
