// A named, tagged node of the scene with a transform and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {

class Component;
class Transform;
class Scene;

class GameObject final : public Object {
public:
    static constexpr const char* kRefTypeName = "GameObject";
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return active_self_; }
    // Active itself and all of its ancestors (kept up to date by SetActive and
    // SetParent, so reading it costs nothing).
    bool activeInHierarchy() const { return active_in_hierarchy_; }
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }
    std::string DebugName() const override;

    // Adds a component of a C++ type (Awake runs at once if the object is active).
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->hooks_ = Component::HooksOf<T>();
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    // Adds a component by its registered type name; nullptr (and an error line) if unknown.
    Component* AddComponent(std::string_view type_name);

    // First component of type T (or derived) on this object, or nullptr.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroying()) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroying()) out.push_back(p);
        return out;
    }
    // First on self, then descendants depth-first in child order; inactive
    // objects are skipped unless include_inactive.
    template <class T>
    T* GetComponentInChildren(bool include_inactive = false) const;
    // All on self and descendants, skipping inactive objects unless include_inactive.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const;
    // First component whose registered type name is `type_name`.
    Component* GetComponentByName(std::string_view type_name) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    GameObject(Scene& scene, std::string name);
    void Attach(std::unique_ptr<Component> c);
    void ActivateTree(bool becoming_active);  // delivers Awake/OnEnable/OnDisable below here
    // Recomputes activeInHierarchy here and below from the own flags; called
    // before any hook can see the change.
    void RefreshActiveInHierarchy();
    template <class F>
    void Walk(bool include_inactive, F&& f) const;

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;  // [0] is the transform
};

}  // namespace eng

#include "platform/core/transform.h"

namespace eng {

template <class F>
void GameObject::Walk(bool include_inactive, F&& f) const {
    if (!include_inactive && !active_self_) return;
    if (!f(*this)) return;
    for (Transform* child : transform_->children()) {
        child->gameObject().Walk(include_inactive, f);
    }
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool include_inactive) const {
    if (!include_inactive && !activeInHierarchy()) return nullptr;
    T* found = nullptr;
    Walk(include_inactive, [&](const GameObject& go) {
        if (found) return false;
        found = go.GetComponent<T>();
        return !found;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool include_inactive) const {
    std::vector<T*> out;
    if (!include_inactive && !activeInHierarchy()) return out;
    Walk(include_inactive, [&](const GameObject& go) {
        for (T* c : go.GetComponents<T>()) out.push_back(c);
        return true;
    });
    return out;
}

}  // namespace eng
