// The live scene: owns every GameObject, runs the per-frame hook passes and
// performs deferred destruction.
//
// Structural changes are safe at any time: destruction is deferred to
// FlushDestroyed (frame step 12); objects and components created during a
// pass are picked up by the next pass that owns them (see ARCHITECTURE.md).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace eng {

struct Template;

class Scene {
public:
    explicit Scene(std::string name = "scene");
    // Destroys everything: routines and delayed calls end unrun, then
    // OnDisable/OnDestroy reach every component.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene components act on (set by the runtime; one at a time).
    static Scene* Current();
    static Scene& CurrentOrThrow();
    static void SetCurrent(Scene* scene);

    const std::string& name() const { return name_; }

    // Creates an active, empty object (parent nullptr = a root).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Builds a copy of the template without a parent, at the template's own
    // pose. Awake of its components runs before this returns. Returns the
    // root, or nullptr (with an error line) if the template is unusable.
    GameObject* Instantiate(const Template& tmpl);
    GameObject* Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation);
    // Destroys a GameObject (with its children) or a Component at the end of
    // the frame, or after `delay` seconds. Absent or already destroyed: nothing.
    void Destroy(Object* target, float delay = 0);

    // First active object with the tag / name, in creation order
    // (include_inactive: also objects that are not active in the hierarchy).
    GameObject* FindWithTag(std::string_view tag, bool include_inactive = false) const;
    GameObject* Find(std::string_view name) const;
    // First component of type T on an active object (disabled components count).
    template <class T>
    T* FindObjectOfType() const {
        for (GameObject* go : objects_)
            if (!go->destroying() && go->activeInHierarchy())
                if (T* c = go->GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (GameObject* go : objects_)
            if (!go->destroying() && go->activeInHierarchy())
                for (T* c : go->GetComponents<T>()) out.push_back(c);
        return out;
    }
    // Every live object, in creation order.
    const std::vector<GameObject*>& objects() const { return objects_; }
    std::vector<GameObject*> roots() const;

    Scheduler& scheduler() { return scheduler_; }

    // Asks the runtime to rebuild the scene from its file at the end of the frame.
    void RequestReload() { reload_requested_ = true; }
    // Asks the runtime to replace this scene by the scene file `id` at the end of the frame.
    void RequestLoad(std::string id) {
        requested_scene_ = std::move(id);
        reload_requested_ = true;
    }
    bool reloadRequested() const { return reload_requested_; }
    // The scene asked for by RequestLoad, or "" for this scene's own file.
    const std::string& requestedScene() const { return requested_scene_; }
    void CancelReload() {
        reload_requested_ = false;
        requested_scene_.clear();
    }

    // --- frame passes, called by the runtime in frame order ---
    void RunStartPass();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void FlushDestroyed();

    // Runs one hook of a component; an exception is logged as
    // "<hook> of <Type> on '<object>' failed: <what>" and swallowed.
    static bool CallHook(Component& c, const char* hook, void (Component::*fn)());
    template <class F>
    static bool Guard(const Component& c, const char* hook, F&& f);

    // While a batch is open, new components are not woken; EndBatch wakes
    // every object created in the batch that is active, in creation order.
    void BeginBatch();
    void EndBatch();
    // Deletes objects of a failed load at once, without any hook.
    void DiscardUnwoken(const std::vector<GameObject*>& roots);

    // Observes activations and destructions (the trace); one observer at a time.
    using Observer = std::function<void(const GameObject&, const char* event)>;
    static void SetObserver(Observer observer);
    // A scene that is not observed (the scratch scene a file is validated in)
    // reports nothing to the observer: its objects never existed for the game.
    void SetObserved(bool observed) { observed_ = observed; }
    bool observed() const { return observed_; }

    // Called by GameObject.
    void OnComponentAdded(Component& c);
    void Wake(Component& c);
    void OnActivation(const GameObject& go, bool active);

private:
    friend class GameObject;

    // The components one pass visits, in pass order (lower Order() first, then
    // creation). A pass walks the entries present when it began, without a
    // copy: entries added meanwhile join when the walk ends (the next pass
    // sees them), entries removed meanwhile are skipped.
    class PassList {
    public:
        void Add(Component* c);
        // Takes out every entry `dead` holds true for.
        template <class Pred>
        void RemoveIf(Pred&& dead);
        bool empty() const { return items_.empty() && added_.empty(); }
        void Clear();

        // Marks a walk over the list for its lifetime.
        class Walk {
        public:
            explicit Walk(PassList& l) : list_(l) { ++list_.walking_; }
            ~Walk();
            Walk(const Walk&) = delete;
            Walk& operator=(const Walk&) = delete;
            size_t size() const { return list_.items_.size(); }
            Component* operator[](size_t i) const { return list_.items_[i]; }  // nullptr: removed meanwhile

        private:
            PassList& list_;
        };

    private:
        void Settle();
        std::vector<Component*> items_;
        std::vector<Component*> added_;  // during a walk
        int walking_ = 0;
        bool holes_ = false;
    };

    bool observed_ = true;
    void DestroyNow(GameObject& go);
    void DestroyNow(Component& c);
    void RunPass(PassList& list, const char* hook, void (Component::*fn)());
    template <class Pred>
    void Unlist(Pred&& dead);
    static void LogHookError(const Component& c, const char* hook, const char* what);

    std::string name_;
    std::vector<GameObject*> objects_;              // creation order
    std::vector<std::unique_ptr<GameObject>> owned_;
    // Every component but transforms that has not started yet, and those that
    // have each per-frame hook (Component::hooks()).
    PassList starting_, fixed_update_, update_, late_update_;
    std::vector<Ref<Object>> pending_destroy_;
    std::vector<GameObject*> batch_;
    int batch_depth_ = 0;
    bool reload_requested_ = false;
    std::string requested_scene_;
    Scheduler scheduler_;
};

template <class F>
bool Scene::Guard(const Component& c, const char* hook, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        LogHookError(c, hook, e.what());
    } catch (...) {
        LogHookError(c, hook, "unknown error");
    }
    return false;
}

// Shorthands for component code acting on the current scene.
GameObject* FindWithTag(std::string_view tag);
void Destroy(Object* target, float delay = 0);
inline void Destroy(Object& target, float delay = 0) { Destroy(&target, delay); }
template <class T>
void Destroy(const Ref<T>& target, float delay = 0) {
    Destroy(static_cast<Object*>(target.get()), delay);
}
GameObject* Instantiate(const Template& tmpl);
GameObject* Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation);
template <class T>
T* FindObjectOfType() {
    Scene* s = Scene::Current();
    return s ? s->FindObjectOfType<T>() : nullptr;
}

}  // namespace eng
