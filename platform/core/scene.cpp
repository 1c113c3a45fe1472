/*
 * Keeps a scene's objects and components, runs their hooks pass by pass and frees what was
 * destroyed. CreateObject records an object twice: owned_ holds its lifetime, objects_ its place
 * in creation order. OnComponentAdded files a new component in the start list and in the per-frame
 * lists its hooks_ bits ask for, and the passes walk those lists. Destroy marks and queues its
 * target; FlushDestroyed later runs the last hooks, then unlinks and frees. The lists hold raw
 * pointers, so entries must leave them before their components are freed.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"

namespace eng {
namespace {
// Not owned. ~Scene resets it if it still names the dying scene, so Current() does not hand out a
// freed one.
Scene* g_current = nullptr;
Scene::Observer g_observer;

int OrderOf(const Component& c) { return c.type() ? c.type()->execution_order : 0; }

// RunPass asks this right before each hook, so a component that an earlier hook of the same pass
// disabled, destroyed or deactivated is skipped at once.
bool Runnable(const Component& c) {
    return c.started() && c.enabled() && !c.destroying() && c.gameObject().activeInHierarchy();
}

// upper_bound finds the first entry with a greater order, so equal orders keep their order of
// arrival: a new 0 in [-1, 0, 0, 5] lands at index 3, just before the 5. It reads every entry it
// probes, so v must hold no null.
void InsertInOrder(std::vector<Component*>& v, Component* c) {
    int order = OrderOf(*c);
    auto it = std::upper_bound(v.begin(), v.end(), order, [](int o, const Component* x) { return o < OrderOf(*x); });
    v.insert(it, c);
}
}  // namespace

// --- pass lists ---

void Scene::PassList::Add(Component* c) {
    // Inserting during a walk would shift entries under its index and could visit one twice.
    if (walking_ > 0) added_.push_back(c);
    else InsertInOrder(items_, c);
}

template <class Pred>
void Scene::PassList::RemoveIf(Pred&& dead) {
    // Walks read items_ alone, so added_ can shrink at any time.
    added_.erase(std::remove_if(added_.begin(), added_.end(), dead), added_.end());
    if (walking_ == 0) {
        items_.erase(std::remove_if(items_.begin(), items_.end(), dead), items_.end());
        return;
    }
    // A walk is open: entries become null instead of being erased, which keeps indexes and size()
    // steady until Settle closes the gaps.
    for (Component*& c : items_)
        if (c && dead(c)) {
            c = nullptr;
            holes_ = true;
        }
}

void Scene::PassList::Clear() {
    items_.clear();
    added_.clear();
    holes_ = false;
}

void Scene::PassList::Settle() {
    // Holes go first, because InsertInOrder dereferences the entries it compares.
    if (holes_) {
        items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
        holes_ = false;
    }
    // In the order they came, as if each had been inserted at once.
    for (Component* c : added_) InsertInOrder(items_, c);
    added_.clear();
}

// Walks over one list may nest; the count lets only the outermost one settle it, since an inner
// walk must not move entries the outer one still indexes.
Scene::PassList::Walk::~Walk() {
    if (--list_.walking_ == 0) list_.Settle();
}

template <class Pred>
void Scene::Unlist(Pred&& dead) {
    starting_.RemoveIf(dead);
    fixed_update_.RemoveIf(dead);
    update_.RemoveIf(dead);
    late_update_.RemoveIf(dead);
}

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    // Pending routines and calls are dropped before any hook runs.
    scheduler_.Clear();
    // Hooks first, while every object still exists; then free everything.
    for (GameObject* go : objects_) {
        for (auto& c : go->components_) {
            if (c->enabled_called_) {
                c->enabled_called_ = false;
                CallHook(*c, "OnDisable", &Component::OnDisable);
            }
        }
    }
    // A separate loop, so OnDisable has reached the enabled components of all objects before the
    // first OnDestroy runs.
    for (GameObject* go : objects_)
        for (auto& c : go->components_)
            if (c->awoken_ && c.get() != &go->transform()) CallHook(*c, "OnDestroy", &Component::OnDestroy);
    // Again, because the hooks above may have started routines or delayed calls.
    scheduler_.Clear();
    starting_.Clear();
    fixed_update_.Clear();
    update_.Clear();
    late_update_.Clear();
    // Children before parents is not needed: nothing below looks at the hierarchy.
    owned_.clear();
    objects_.clear();
    if (g_current == this) g_current = nullptr;
}

Scene* Scene::Current() { return g_current; }
Scene& Scene::CurrentOrThrow() {
    if (!g_current) throw std::logic_error("no scene is running");
    return *g_current;
}
void Scene::SetCurrent(Scene* scene) { g_current = scene; }
void Scene::SetObserver(Observer observer) { g_observer = std::move(observer); }

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& ref = *go;
    owned_.push_back(std::move(go));
    objects_.push_back(&ref);
    if (batch_depth_ > 0) batch_.push_back(&ref);
    if (parent) ref.transform().SetParent(parent, false);
    return ref;
}

// Inactive objects and those waiting for FlushDestroyed are included.
std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (GameObject* go : objects_)
        if (!go->transform().parent()) out.push_back(go);
    return out;
}

void Scene::OnComponentAdded(Component& c) {
    if (&c == &c.gameObject().transform()) return;
    // Every component passes the start pass once (started() gates the others),
    // whether or not it has a Start of its own.
    starting_.Add(&c);
    if (c.hooks_ & Component::kHookFixedUpdate) fixed_update_.Add(&c);
    if (c.hooks_ & Component::kHookUpdate) update_.Add(&c);
    if (c.hooks_ & Component::kHookLateUpdate) late_update_.Add(&c);
}

// Sets awoken_ before calling Awake, so a nested Wake of the same component returns at once. The
// conditions for OnEnable are read after Awake, which may have disabled or destroyed the component
// or deactivated its object. enabled_called_ records that OnEnable was called, and OnDisable is
// later sent only where it is set.
void Scene::Wake(Component& c) {
    if (c.awoken_ || c.destroying()) return;
    c.awoken_ = true;
    CallHook(c, "Awake", &Component::Awake);
    if (c.enabled_ && !c.enabled_called_ && !c.destroying() && c.gameObject().activeInHierarchy()) {
        c.enabled_called_ = true;
        CallHook(c, "OnEnable", &Component::OnEnable);
    }
}

void Scene::OnActivation(const GameObject& go, bool active) {
    if (g_observer && observed_) g_observer(go, active ? "activated" : "deactivated");
}

void Scene::BeginBatch() { ++batch_depth_; }

void Scene::EndBatch() {
    // Batches nest; only closing the outermost one wakes anything.
    if (--batch_depth_ > 0) return;
    // Moved out because an Awake may open a batch of its own, which fills batch_ while this loop
    // is still running.
    auto batch = std::move(batch_);
    batch_.clear();
    for (GameObject* go : batch) {
        if (go->destroying() || !go->activeInHierarchy()) continue;
        // Copy: Awake may add components.
        std::vector<Component*> comps;
        for (auto& c : go->components_) comps.push_back(c.get());
        for (Component* c : comps) Wake(*c);
    }
}

// Collects the roots and all their descendants in doomed, then removes them from every place that
// points at them. Freeing comes last: the Unlist test reads each component's gameObject(), and an
// entry left in batch_ would have EndBatch touch a freed object.
void Scene::DiscardUnwoken(const std::vector<GameObject*>& roots) {
    std::unordered_set<GameObject*> doomed;
    std::vector<GameObject*> stack(roots.begin(), roots.end());
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        doomed.insert(go);
        for (Transform* ch : go->transform().children()) stack.push_back(&ch->gameObject());
    }
    // Only the roots can hang under a surviving parent; links inside the doomed subtrees vanish
    // with them.
    for (GameObject* r : roots)
        if (Transform* p = r->transform().parent()) {
            auto& ch = p->children_;
            ch.erase(std::remove(ch.begin(), ch.end(), &r->transform()), ch.end());
        }
    Unlist([&](Component* c) { return doomed.count(&c->gameObject()) > 0; });
    batch_.erase(std::remove_if(batch_.begin(), batch_.end(), [&](GameObject* g) { return doomed.count(g) > 0; }),
                 batch_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [&](GameObject* g) { return doomed.count(g) > 0; }),
                   objects_.end());
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [&](auto& g) { return doomed.count(g.get()) > 0; }),
                 owned_.end());
}

// Nothing is freed here, so a hook may destroy its own object and go on running. A delay of zero
// or less takes effect at once.
void Scene::Destroy(Object* target, float delay) {
    if (!target || target->destroying()) return;
    if (delay > 0) {
        // The target is not marked until the delay is over, so it keeps running and can still be
        // destroyed earlier. The Ref then yields null or a marked object, and the inner call does
        // nothing.
        Ref<Object> ref(target);
        scheduler_.CallLater(*target, delay, [this, ref] { Destroy(ref.get(), 0); });
        return;
    }
    // Must precede the Component branch, which would accept a Transform as well.
    if (auto* t = dynamic_cast<Transform*>(target)) {
        log::Error("Destroy: the Transform of '" + t->gameObject().name() +
                   "' cannot be destroyed on its own; destroy the GameObject");
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        // The whole subtree is marked now, so its components get no further Update and searches
        // skip it, but only the top object is queued. A later Destroy of a marked child returns at
        // the first check.
        std::vector<GameObject*> stack{go};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->destroying_ = true;
            for (auto& c : g->components_) c->destroying_ = true;
            for (Transform* ch : g->transform().children()) stack.push_back(&ch->gameObject());
        }
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        c->destroying_ = true;
    }
    pending_destroy_.push_back(Ref<Object>(target));
}

GameObject* Scene::FindWithTag(std::string_view tag, bool include_inactive) const {
    // Destroyed objects stay in objects_ until FlushDestroyed, so they must be filtered out here.
    for (GameObject* go : objects_)
        if (!go->destroying() && go->tag() == tag && (include_inactive || go->activeInHierarchy())) return go;
    return nullptr;
}

GameObject* Scene::Find(std::string_view name) const {
    for (GameObject* go : objects_)
        if (!go->destroying() && go->name() == name && go->activeInHierarchy()) return go;
    return nullptr;
}

void Scene::LogHookError(const Component& c, const char* hook, const char* what) {
    log::Error(std::string(hook) + " of " + c.DebugName() + " failed: " + what);
}

bool Scene::CallHook(Component& c, const char* hook, void (Component::*fn)()) {
    return Guard(c, hook, [&] { (c.*fn)(); });
}

void Scene::RunStartPass() {
    // Repeats until a pass starts nothing, so components created by a Start
    // start in this same pass.
    bool progress = true;
    // If the Start of A creates B, B waits in added_, joins when the walk ends and is started in
    // the second round, provided it is awake, enabled and active. Components that cannot start yet
    // stay listed, so an empty list alone would not end the loop; progress does.
    while (progress && !starting_.empty()) {
        progress = false;
        {
            // The inner scope ends the walk before RemoveIf, which can then erase entries instead
            // of leaving holes.
            PassList::Walk walk(starting_);
            for (size_t i = 0, n = walk.size(); i < n; ++i) {
                Component* c = walk[i];
                if (!c || c->started_ || !c->awoken_ || !c->enabled_ || c->destroying() ||
                    !c->gameObject().activeInHierarchy())
                    continue;
                // Set before the call: a Start that throws is logged and not retried, and the
                // component still gets its per-frame hooks.
                c->started_ = true;
                progress = true;
                if (c->hooks_ & Component::kHookStart) CallHook(*c, "Start", &Component::Start);
            }
        }
        starting_.RemoveIf([](Component* c) { return c->started_; });
    }
}

void Scene::RunPass(PassList& list, const char* hook, void (Component::*fn)()) {
    PassList::Walk walk(list);
    for (size_t i = 0, n = walk.size(); i < n; ++i)
        if (Component* c = walk[i]; c && Runnable(*c)) CallHook(*c, hook, fn);
}

void Scene::RunFixedUpdate() { RunPass(fixed_update_, "FixedUpdate", &Component::FixedUpdate); }
void Scene::RunUpdate() { RunPass(update_, "Update", &Component::Update); }
void Scene::RunLateUpdate() { RunPass(late_update_, "LateUpdate", &Component::LateUpdate); }

// A component that was never woken gets neither hook. The flag is cleared first, so OnDisable is
// not sent again for the same enabling.
void Scene::DestroyNow(Component& c) {
    if (c.enabled_called_) {
        c.enabled_called_ = false;
        CallHook(c, "OnDisable", &Component::OnDisable);
    }
    if (c.awoken_) CallHook(c, "OnDestroy", &Component::OnDestroy);
}

void Scene::FlushDestroyed() {
    // Hooks run below may destroy more; that lands in the emptied pending_destroy_ and is handled
    // by another round of this same flush.
    while (!pending_destroy_.empty()) {
        auto pending = std::move(pending_destroy_);
        pending_destroy_.clear();
        std::unordered_set<GameObject*> dead_objects;
        std::unordered_set<Component*> dead_components;
        for (auto& ref : pending) {
            Object* o = ref.get();
            // The target was already freed, for instance along with its parent in an earlier
            // round.
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                if (dead_objects.count(go)) continue;
                // Gathered in full before its hooks run, so they cannot disturb the traversal.
                // Parents come before children and the last child first: a root with children A
                // and B gives root, B, A.
                std::vector<GameObject*> subtree;
                std::vector<GameObject*> stack{go};
                while (!stack.empty()) {
                    GameObject* g = stack.back();
                    stack.pop_back();
                    subtree.push_back(g);
                    for (Transform* ch : g->transform().children()) stack.push_back(&ch->gameObject());
                }
                for (GameObject* g : subtree) {
                    dead_objects.insert(g);
                    for (auto& c : g->components_)
                        if (c.get() != &g->transform()) DestroyNow(*c);
                    if (g_observer && observed_) g_observer(*g, "destroyed");
                }
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                DestroyNow(*c);
                dead_components.insert(c);
            }
        }
        // Unlink and free.
        Unlist([&](Component* c) { return dead_components.count(c) || dead_objects.count(&c->gameObject()); });
        // Components of dead objects are left alone here, as they are freed together with their
        // object.
        for (Component* c : dead_components) {
            GameObject& go = c->gameObject();
            if (dead_objects.count(&go)) continue;
            auto& v = go.components_;
            v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; }), v.end());
        }
        for (GameObject* g : dead_objects) {
            Transform* p = g->transform().parent();
            // A parent that dies too needs no unlinking. This must run before owned_ is trimmed,
            // since it still reads the transforms of the dead.
            if (p && !dead_objects.count(&p->gameObject())) {
                auto& ch = p->children_;
                ch.erase(std::remove(ch.begin(), ch.end(), &g->transform()), ch.end());
            }
        }
        objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                      [&](GameObject* g) { return dead_objects.count(g) > 0; }),
                       objects_.end());
        owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                                    [&](auto& g) { return dead_objects.count(g.get()) > 0; }),
                     owned_.end());
    }
}

// Without a current scene this returns null and Destroy does nothing, while both forms of
// Instantiate throw std::logic_error.
GameObject* FindWithTag(std::string_view tag) {
    Scene* s = Scene::Current();
    return s ? s->FindWithTag(tag) : nullptr;
}
void Destroy(Object* target, float delay) {
    if (Scene* s = Scene::Current()) s->Destroy(target, delay);
}
GameObject* Instantiate(const Template& tmpl) { return Scene::CurrentOrThrow().Instantiate(tmpl); }
GameObject* Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation) {
    return Scene::CurrentOrThrow().Instantiate(tmpl, position, rotation);
}

}  // namespace eng
