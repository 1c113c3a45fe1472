/*
 * Manages an object's components and its active state. SetActive first updates the cached flags of
 * the whole subtree and then calls the hooks, so hooks see a consistent hierarchy. Components
 * enter through Attach, which wakes them at once only when the object is active and no scene batch
 * is open.
 */
#include "platform/core/game_object.h"

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"

namespace eng {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    // The transform bypasses Attach and is marked awoken and started, so it goes through neither
    // Wake nor OnComponentAdded here. It is the first entry in components_.
    auto t = std::unique_ptr<Transform>(new Transform());
    transform_ = t.get();
    t->owner_ = this;
    t->type_ = Registry::Get().Of(typeid(Transform));
    t->awoken_ = true;
    t->started_ = true;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

std::string GameObject::DebugName() const { return "GameObject '" + name_ + "'"; }

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer >= 32) {
        log::Error("SetLayer: layer " + std::to_string(layer) + " of '" + name_ + "' is outside 0..31");
        return;
    }
    layer_ = layer;
    transform_->Touch();
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_->parent();
    // Active only if this object and all its ancestors are. The parent's cached flag already
    // covers those above it, so parents must be refreshed before their children.
    bool now = active_self_ && (!parent || parent->gameObject().active_in_hierarchy_);
    if (now == active_in_hierarchy_) return;  // then nothing below changes either
    active_in_hierarchy_ = now;
    for (Transform* child : transform_->children()) child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (active == active_self_) return;
    bool was = active_in_hierarchy_;
    active_self_ = active;
    RefreshActiveInHierarchy();
    bool now = active_in_hierarchy_;
    // Under an inactive parent only active_self_ changes: the object was and stays inactive in the
    // hierarchy, so no hooks run.
    if (was != now) {
        ActivateTree(now);
        scene_->OnActivation(*this, now);
    }
}

void GameObject::ActivateTree(bool becoming_active) {
    for (auto& c : components_) {
        if (c.get() == transform_) continue;
        if (becoming_active) {
            if (!c->awoken_) {
                // During a batch the component is left unwoken, since its fields may not have been
                // read yet.
                if (scene_->batch_depth_ == 0) scene_->Wake(*c);
            } else if (c->enabled_ && !c->enabled_called_ && !c->destroying()) {
                c->enabled_called_ = true;
                Scene::CallHook(*c, "OnEnable", &Component::OnEnable);
            }
        } else {
            // Raised for disabled components as well, because their routines must also end when
            // the object leaves the active hierarchy.
            ++c->epoch_;
            // OnDisable goes only to components that had OnEnable, which keeps the two calls
            // paired.
            if (c->enabled_called_) {
                c->enabled_called_ = false;
                Scene::CallHook(*c, "OnDisable", &Component::OnDisable);
            }
        }
    }
    // Children that are inactive themselves do not change.
    auto children = transform_->children();
    // Walks a copy of the child list, since a hook may add or move children during the loop.
    for (Transform* child : children)
        if (child->gameObject().active_self_) child->gameObject().ActivateTree(becoming_active);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.owner_ = this;
    // Components added by C++ type arrive without type info and are looked up here; AddComponent
    // has already set it.
    if (!ref.type_) ref.type_ = Registry::Get().Of(typeid(ref));
    components_.push_back(std::move(c));
    // The scene learns of the component before Wake can run its hooks.
    scene_->OnComponentAdded(ref);
    if (scene_->batch_depth_ == 0 && activeInHierarchy()) scene_->Wake(ref);
}

Component* GameObject::AddComponent(std::string_view type_name) {
    const TypeInfo* t = Registry::Get().Find(type_name);
    if (!t || !t->create) {
        log::Error("AddComponent: unknown component type '" + std::string(type_name) + "' on '" + name_ + "'");
        return nullptr;
    }
    auto c = t->create();
    c->type_ = t;
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

Component* GameObject::GetComponentByName(std::string_view type_name) const {
    for (auto& c : components_) {
        if (c->destroying()) continue;
        // Climbs the chain of registered bases, so asking for a base type also finds a derived
        // component. The first match in the order of attachment is returned.
        for (const TypeInfo* t = c->type(); t; t = t->base)
            if (t->name == type_name) return c.get();
    }
    return nullptr;
}

}  // namespace eng
