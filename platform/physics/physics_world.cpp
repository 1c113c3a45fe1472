// The physics world on Bullet: sync in, step, write back, overlap and contact
// detection, buffered callbacks. See physics_world.h for the order of a step.
#include "platform/physics/world_internal.h"
#include "platform/physics/joint_internal.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/data/asset_db.h"
#include "platform/render/mesh.h"

namespace eng {

using phys::BodyRec;
using phys::ColliderRec;
using phys::Event;
using phys::FromBt;
using phys::Handle;
using phys::PairState;
using phys::Role;
using phys::ShapeKey;
using phys::ToBt;

namespace phys {

// Solid pairs touch when some point is this close (0 flickers while resting).
constexpr float kTouchDistance = 0.01f;
// Bodies sleep below these speeds (units/s, radians/s) held for two seconds.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
// Rays of unlimited length stop here (world units).
constexpr float kFarRay = 1e4f;

// Bullet's global callbacks are plain function pointers with no user data, so they reach the world
// through this pointer. It names the Impl built last and may be null, which the callbacks check.
PhysicsWorld::Impl* g_impl = nullptr;

// Attach and Rebuild store the address of the record's own `handle` as the user pointer. Records
// are held by unique_ptr, so that address stays put while the slot vectors grow.
const Handle* HandleOf(const btCollisionObject* o) { return o ? static_cast<const Handle*>(o->getUserPointer()) : nullptr; }

// The same key whichever way round the ids come: the smaller id goes in the high half, so 7 and 3
// both ways give (3 << 32) | 7. Sorting by key therefore sorts by the smaller id first, and
// PurgePairs can split the ids out again.
uint64_t PairKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// Triggers are tested after the step with an exact overlap test, so the
// narrow phase skips them during the step.
class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    // Besides triggers this also skips bodies without usable colliders, which Rebuild gives the
    // same no-response flag.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// Bullet asks this when two bounds start to overlap, in place of its own group and mask test. A
// pair already formed is not asked again, so a change in what PairAllowed reads has to be followed
// by taking the object out and adding it back.
class OverlapFilter : public btOverlapFilterCallback {
public:
    explicit OverlapFilter(const PhysicsWorld::Impl& w) : w_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Handle* h0 = HandleOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Handle* h1 = HandleOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return h0 && h1 && w_.PairAllowed(*h0, *h1);
    }

private:
    const PhysicsWorld::Impl& w_;
};

// Layer matrix between the children of compound shapes.
bool ChildPairFilter(const btCollisionShape* s0, const btCollisionShape* s1) {
    // A body's collideBits are the union over its children, so two bodies can pass the broadphase
    // because of one pair of children while another pair must not touch. This settles it child by
    // child; a shape without a known collider is let through.
    if (!g_impl) return true;
    ColliderRec* a = g_impl->ColliderOf(s0->getUserIndex());
    ColliderRec* b = g_impl->ColliderOf(s1->getUserIndex());
    return !a || !b || g_impl->LayersCollide(a->layer, b->layer);
}

// The collider a wrapper stands for: the nearest shape (walking up through
// compound children and mesh triangles) that carries a collider id.
int ColliderIdOf(const btCollisionObjectWrapper* w) {
    for (; w; w = w->m_parent)
        if (w->getCollisionShape() && w->getCollisionShape()->getUserIndex() >= 0)
            return w->getCollisionShape()->getUserIndex();
    return -1;
}

// Turns a drag `k` into Bullet's damping. Bullet multiplies the velocity by (1 - damping)^dt in a
// step, while the wanted factor is f = 1 / (1 + k * dt), so damping = 1 - f^(1/dt). With k = 1 and
// dt = 0.02, f is 0.9804, f^50 is about 0.372 and the damping about 0.628. Zero, negative or NaN
// input gives no damping.
float DampingFor(float k, float dt) {
    if (!(k > 0) || !(dt > 0)) return 0;
    float f = 1.f / (1.f + k * dt);
    return std::clamp(1.f - std::pow(f, 1.f / dt), 0.f, 1.f);
}

// Mirrored objects have negative scale factors, but shape sizes must be positive, so the sign is
// dropped.
Vec3 AbsScale(const Transform& t) {
    Vec3 s = t.lossyScale();
    return {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
}

bool NearlyEqual(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-5f; }
// q and -q are the same rotation, hence the absolute value. The dot product is the cosine of half
// the angle between them, so the threshold lets through differences up to about 0.16 degrees.
bool NearlyEqual(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1.f - 1e-6f; }

// What PairAllowed needs to know of one object, whether it is a lone collider or a whole body. The
// defaults describe a handle whose record is gone: its layer bits are 0, so the layer test turns
// the pair down.
struct Side {
    int body = -1;
    bool trigger = false;
    bool dynamic = false;
    bool solid = true;
    uint32_t layerBits = 0, collideBits = 0;
};

}  // namespace phys

using phys::g_impl;

// ---------------------------------------------------------------------------
// Lifetime, configuration

PhysicsWorld::Impl::Impl() {
    // One row per layer with a bit for each layer it collides with; all ones means everything
    // collides. Rows are kept symmetric, which PairAllowed relies on when it tests one direction.
    matrix.fill(0xffffffffu);
    g_impl = this;
    gCompoundChildShapePairCallback = phys::ChildPairFilter;
    gCompoundCompoundChildShapePairCallback = phys::ChildPairFilter;
    phys::InstallMaterialCallback();
}

// Clear comes first so that constraints and bodies leave the Bullet world before the members
// holding them are destroyed. The global is reset just when it still points here, since a later
// Impl may have taken it over.
PhysicsWorld::Impl::~Impl() {
    Clear();
    if (g_impl == this) g_impl = nullptr;
}

// The project settings are read on first use. The public setters call this before they write;
// otherwise the first step would load the project and overwrite the value just set.
void PhysicsWorld::Impl::EnsureConfigured() {
    if (!configured) Configure(data::Project());
}

// Raising filterRev also makes the triggers' remembered tests stale, so Detect runs them again
// under the new matrix. That has to happen even when there is no Bullet world yet to put objects
// back into.
void PhysicsWorld::Impl::RefreshFiltering() {
    // Pairs are filtered when they form: put every object in afresh. Overlap
    // and contact states are kept, so nothing is reported twice.
    ++filterRev;
    if (!world) return;
    for (auto& c : colliders)
        if (c && c->object) {
            RemoveObject(c->object.get());
            AddObject(c->object.get());
        }
    for (auto& b : bodies) {
        if (!b || !b->inWorld) continue;
        // The body caches the union of its children's matrix rows, so it is recomputed before the
        // body goes back in and its pairs are filtered. The layer bits depend on the children's
        // layers alone and stay valid.
        b->collideBits = 0;
        for (int id : b->children)
            if (ColliderRec* c = ColliderOf(id)) b->collideBits |= matrix[c->layer];
        RemoveObject(b->body.get());
        AddObject(b->body.get());
        // A sleeping body may be resting on something it no longer collides with, and would hang
        // there if it were not woken.
        b->body->activate(true);
    }
}

// Called at the start of each Sync; builds the Bullet world once, and again after Clear has
// dropped it. The world keeps raw pointers to the configuration, dispatcher, broadphase and
// solver, so these are made first and Clear releases them after the world.
void PhysicsWorld::Impl::EnsureWorld() {
    EnsureConfigured();
    if (world) return;
    // Bullet's pools start at 4096 manifolds and 4096 collision algorithms (about 4 MB, all
    // touched up front). Our scenes keep well under a few hundred contact pairs; past the pool
    // Bullet takes further ones from the heap, so this bounds memory, not the simulation.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<phys::Dispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    filter = std::make_unique<phys::OverlapFilter>(*this);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = phys::MakeWorld(*this, dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(ToBt(gravity));
    // Static and sleeping objects keep their bounds; moved ones are updated by hand.
    world->setForceUpdateAllAabbs(false);
}

// The matrix and material go back to their defaults before `p` is read, so a key missing from the
// new project does not keep the previous project's value. RefreshFiltering at the end applies the
// new matrix to objects already simulated.
void PhysicsWorld::Impl::Configure(const nlohmann::json& p) {
    configured = true;
    matrix.fill(0xffffffffu);
    material = {};
    ConfigureFrom(p);
    if (world) world->setGravity(ToBt(gravity));
    RefreshFiltering();
}

void PhysicsWorld::Impl::ConfigureFrom(const nlohmann::json& p) {
    if (!p.is_object()) return;
    if (auto it = p.find("gravity"); it != p.end()) {
        const auto& g = *it;
        // Read into a temporary so that a malformed list cannot leave gravity half written. An
        // empty string from the codec means the read succeeded.
        Vec3 v;
        if (codec::ReadFloats(g, &v.x, 3).empty())
            gravity = v;
        else
            log::Warning("project.json: \"gravity\" must be [x, y, z]; keeping (0, -9.81, 0)");
    }
    if (auto it = p.find("defaultMaterial"); it != p.end()) phys::ReadMaterial(*it, material);
    // Pairs of layers that never collide; "ignoreCollisions" is the same list.
    for (const char* key : {"layerCollisions", "ignoreCollisions"}) {
        auto it = p.find(key);
        if (it == p.end()) continue;
        if (!it->is_array()) {
            log::Warning(std::string("project.json: \"") + key +
                         "\" must be a list of [layerA, layerB] pairs that do not collide");
            continue;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& e = (*it)[i];
            std::string where = std::string("project.json: ") + key + "[" + std::to_string(i) + "]: ";
            if (!e.is_array() || e.size() != 2) {
                log::Warning(where + "expected [layerA, layerB]");
                continue;
            }
            // An entry may be a layer name or an integer. Both kinds of failure end as an index
            // outside the range, and both entries are looked at before the pair is skipped, so a
            // pair with two bad names gets two warnings.
            int idx[2];
            bool ok = true;
            for (int k = 0; k < 2; ++k) {
                const auto& v = e[k];
                if (v.is_string()) idx[k] = Layers::Index(v.get<std::string>());
                else if (!v.is_number_integer() || !codec::ReadInt(v, idx[k]).empty()) idx[k] = -1;
                if (idx[k] < 0 || idx[k] >= Layers::kCount) {
                    log::Warning(where + "unknown layer " + codec::Describe(v) + " (name it under \"layers\", or use 0..31)");
                    ok = false;
                }
            }
            if (!ok) continue;
            // Cleared in both rows to keep the matrix symmetric: [3, 5] clears bit 5 of row 3 and
            // bit 3 of row 5.
            matrix[idx[0]] &= ~(1u << idx[1]);
            matrix[idx[1]] &= ~(1u << idx[0]);
        }
    }
}

// Empties the Bullet world but keeps the records of components that still exist, marked so that
// the next Sync builds them again. The order matters: constraints refer to bodies, and bodies
// refer to their colliders' shapes, so they leave in that order of dependence before the Bullet
// parts are released.
void PhysicsWorld::Impl::Clear() {
    if (jointSet) jointSet->RemoveAll();
    if (world) {
        // Pairs need no purge per collider here, because the whole list is dropped just below.
        // Dropping it sends no exit events.
        for (auto& c : colliders)
            if (c) Detach(*c, false);
        for (auto& b : bodies)
            if (b) DropBody(*b);
    }
    pairs.clear();
    carried.clear();
    ++filterRev;
    world.reset();
    solver.reset();
    filter.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
    simulated = 0;
    for (size_t i = 0; i < colliders.size(); ++i) {
        auto& c = colliders[i];
        if (!c) continue;
        // The component is gone without having unregistered, so its slot is given back here.
        if (!c->ref.get()) {
            c.reset();
            freeColliders.push_back(static_cast<int>(i));
            continue;
        }
        // These force a full pass in SyncCollider, which looks up the owning body again. The memos
        // must go because they hold raw pointers to Bullet objects that no longer exist.
        c->needsEval = true;
        c->version = 0;
        c->memos.clear();
        c->attachedKnown = false;
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        auto& b = bodies[i];
        if (!b) continue;
        if (!b->ref.get()) {
            b.reset();
            freeBodies.push_back(static_cast<int>(i));
            continue;
        }
        // DropBody has already destroyed the body that could be using this shape.
        b->placeholder.reset();
        b->rebuild = true;
    }
    // Nothing left: start numbering afresh (a reload replays like a first run).
    if (std::none_of(colliders.begin(), colliders.end(), [](auto& c) { return c != nullptr; })) {
        colliders.clear();
        freeColliders.clear();
    }
    if (std::none_of(bodies.begin(), bodies.end(), [](auto& b) { return b != nullptr; })) {
        bodies.clear();
        freeBodies.clear();
    }
    membershipDirty = true;
}

// ---------------------------------------------------------------------------
// Registration

namespace {

// The lowest free slot, so the same scene gets the same ids (and Bullet the
// same insertion order) on every run.
template <class T>
int TakeId(std::vector<std::unique_ptr<T>>& slots, std::vector<int>& free) {
    // A new slot is left empty for the caller to fill. Otherwise the smallest freed id wins, not
    // the most recent: with 5 and 2 free, the answer is 2.
    if (free.empty()) {
        slots.emplace_back();
        return static_cast<int>(slots.size()) - 1;
    }
    auto it = std::min_element(free.begin(), free.end());
    int id = *it;
    free.erase(it);
    return id;
}

}  // namespace

// Only a record is made here; the shape and the Bullet object follow in the next Sync. A collider
// that already has a slot is left alone, so registering twice does no harm.
void PhysicsWorld::Impl::Register(Collider& c) {
    if (c.slot_ >= 0) return;
    int id = TakeId(colliders, freeColliders);
    auto rec = std::make_unique<ColliderRec>();
    rec->id = id;
    rec->ref = Ref<Collider>(c);
    rec->handle = {Handle::ColliderObject, id};
    colliders[id] = std::move(rec);
    c.slot_ = id;
}

// The pairs are purged together with the record because the id will be handed out again. A new
// collider in this slot would otherwise inherit the old one's overlaps and miss its enter events.
void PhysicsWorld::Impl::Unregister(Collider& c) {
    if (c.slot_ < 0 || c.slot_ >= static_cast<int>(colliders.size())) return;
    int id = c.slot_;
    c.slot_ = -1;
    if (!colliders[id]) return;
    Detach(*colliders[id], true);
    colliders[id].reset();
    freeColliders.push_back(id);
}

// A new body may take over colliders that were static or belonged to a body higher up.
// membershipDirty makes the next Sync look up the owner of each live collider again, and
// bodiesVersion makes AttachedBody forget its remembered answers.
void PhysicsWorld::Impl::Register(Rigidbody& b) {
    if (b.slot_ >= 0) return;
    int id = TakeId(bodies, freeBodies);
    auto rec = std::make_unique<BodyRec>();
    rec->id = id;
    rec->ref = Ref<Rigidbody>(b);
    rec->handle = {Handle::BodyObject, id};
    bodies[id] = std::move(rec);
    b.slot_ = id;
    membershipDirty = true;
    ++bodiesVersion;
}

void PhysicsWorld::Impl::Unregister(Rigidbody& b) {
    ++bodiesVersion;  // also for one never registered: remembered lookups may point at it
    if (b.slot_ < 0 || b.slot_ >= static_cast<int>(bodies.size())) return;
    int id = b.slot_;
    b.slot_ = -1;
    if (!bodies[id]) return;
    // The Bullet body's user pointer leads into this record, and its children and constraints
    // refer to the body, so everything is released before the record is freed.
    DropBody(*bodies[id]);
    bodies[id].reset();
    freeBodies.push_back(id);
    membershipDirty = true;
}

// Null for an unregistered body and for one that is out of the world, as it is between Unshape and
// the following Rebuild.
btRigidBody* PhysicsWorld::Impl::BulletBody(const Rigidbody& rb) const {
    if (rb.slot_ < 0 || rb.slot_ >= static_cast<int>(bodies.size()) || !bodies[rb.slot_]) return nullptr;
    const BodyRec& b = *bodies[rb.slot_];
    return b.inWorld ? b.body.get() : nullptr;
}

// ---------------------------------------------------------------------------
// Bullet objects

void PhysicsWorld::Impl::AddObject(btCollisionObject* o) {
    // The group and mask arguments below let everything through, because the overlap filter makes
    // the decision. Solid colliders and bodies are rigid bodies, triggers plain collision objects,
    // and Bullet wants the matching call for each. `simulated` counts the objects in the world, so
    // additions and removals should go through this pair of functions.
    phys::UseColliderMaterials(*o);
    if (auto* rb = btRigidBody::upcast(o)) world->addRigidBody(rb, 1, -1);
    else world->addCollisionObject(o, 1, -1);
    ++simulated;
}

void PhysicsWorld::Impl::RemoveObject(btCollisionObject* o) {
    if (auto* rb = btRigidBody::upcast(o)) world->removeRigidBody(rb);
    else world->removeCollisionObject(o);
    --simulated;
}

// Sleeping bodies do not notice when something beside them appears, moves or goes: a box asleep on
// a floor would stay in the air once the floor is removed. This wakes the dynamic bodies whose
// bounds meet those of `o`, widened by 0.05 to include ones resting with a small gap. Since it
// uses only the shape and pose of `o`, it also works after `o` has left the world, as long as its
// shape is still there.
void PhysicsWorld::Impl::WakeAround(const btCollisionObject* o) {
    if (!o || !o->getCollisionShape() || !broadphase) return;
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    btVector3 pad(0.05f, 0.05f, 0.05f);
    mn -= pad;
    mx += pad;
    // The broadphase finds the bodies near it (its bounds hold their shapes'
    // bounds, padded); each is then checked with its own bounds.
    struct Near : btBroadphaseAabbCallback {
        PhysicsWorld::Impl& w;
        const btCollisionObject* self;
        btVector3 mn, mx;
        Near(PhysicsWorld::Impl& w_, const btCollisionObject* o, const btVector3& a, const btVector3& b)
            : w(w_), self(o), mn(a), mx(b) {}
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const Handle* h = phys::HandleOf(o);
            // Lone colliders are passed over: triggers do not sleep in this sense, and a static or
            // promoted collider has no resting state to end. Returning true keeps the search
            // going.
            if (!h || h->kind != Handle::BodyObject || o == self) return true;
            BodyRec* b = h->id >= 0 && h->id < static_cast<int>(w.bodies.size()) ? w.bodies[h->id].get() : nullptr;
            if (!b || !b->inWorld || b->kinematic || b->body.get() != o) return true;
            btVector3 bmn, bmx;
            b->body->getAabb(bmn, bmx);
            if (TestAabbAgainstAabb2(mn, mx, bmn, bmx)) b->body->activate(true);
            return true;
        }
    } near(*this, o, mn, mx);
    broadphase->aabbTest(mn, mx, near);
}

// Removes the pairs with this collider from the last step's list. Detect sends exits for pairs it
// finds in that list, so a purged overlap ends without an event. Erasing keeps the remaining
// order, which FindPair needs.
void PhysicsWorld::Impl::PurgePairs(int id) {
    std::erase_if(pairs, [id](const PairState& p) {
        return static_cast<int>(p.key & 0xffffffffu) == id || static_cast<int>(p.key >> 32) == id;
    });
}

// A binary search, so `pairs` must be sorted by key; Detect leaves it that way. Until the end of
// Detect the list still describes the previous step, which is how a new pair is told from a
// continuing one.
const PairState* PhysicsWorld::Impl::FindPair(uint64_t key) const {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const PairState& p, uint64_t k) { return p.key < k; });
    return it != pairs.end() && it->key == key ? &*it : nullptr;
}

// The one rule for whether two objects may meet, used by the broadphase filter and again by Detect
// before a trigger test. For a body it answers for the children together, so contacts are checked
// once more per collider.
bool PhysicsWorld::Impl::PairAllowed(const Handle& h0, const Handle& h1) const {
    auto side = [&](const Handle& h) {
        phys::Side s;
        if (h.kind == Handle::ColliderObject) {
            const ColliderRec* c = ColliderOf(h.id);
            if (!c) return s;
            // A trigger below a body keeps its own Bullet object but remembers the body. It can
            // therefore meet static colliders as the body moves, and is kept from meeting the body
            // it belongs to.
            s.body = c->body;
            s.trigger = c->role == Role::Trigger;
            s.layerBits = 1u << c->layer;
            s.collideBits = matrix[c->layer];
        } else {
            const BodyRec* b = h.id >= 0 && h.id < static_cast<int>(bodies.size()) ? bodies[h.id].get() : nullptr;
            if (!b) return s;
            s.body = b->id;
            s.dynamic = !b->kinematic;
            s.solid = b->solid;
            s.layerBits = b->layerBits;
            s.collideBits = b->collideBits;
        }
        return s;
    };
    phys::Side a = side(h0), b = side(h1);
    if (!a.solid || !b.solid) return false;            // a body without colliders touches nothing
    if (a.body >= 0 && a.body == b.body) return false;  // parts of one body
    if (a.body < 0 && b.body < 0) return false;         // no rigid body on either side
    if (!(a.collideBits & b.layerBits)) return false;   // layer matrix
    // Two solid objects need a dynamic one between them, since the solver could move neither of
    // two kinematic bodies. Triggers have no such need, so a kinematic body does meet a static
    // trigger.
    if (!a.trigger && !b.trigger) return a.dynamic || b.dynamic;
    return true;
}

// ---------------------------------------------------------------------------
// Colliders

btTransform PhysicsWorld::Impl::ColliderPose(const Collider& col) const {
    // Mesh vertices are already relative to the object's origin, so `center` is used for the other
    // shapes alone. The scale is not part of the pose; BuildShape puts it into the shape's size.
    const Transform& t = col.transform();
    Vec3 p = col.shape() == Collider::Shape::Mesh ? t.position() : t.TransformPoint(col.center);
    return btTransform(ToBt(t.rotation()), ToBt(p));
}

// Bullet places a body by its centre of mass, not by the object's origin. With com = (0, 1, 0), an
// unrotated object at y = 5 has its Bullet body at y = 6. `com` is in scaled units, so only the
// rotation is applied to it. WriteBack does the reverse.
btTransform PhysicsWorld::Impl::BodyPose(const BodyRec& b, const Transform& t) const {
    Quat r = t.rotation();
    return btTransform(ToBt(r), ToBt(t.position() + r * b.com));
}

// Climbs from the collider's own object to the nearest ancestor with a live body. Sync brings the
// `live` flags up to date before it reaches the colliders; the answer would be stale in the other
// order.
BodyRec* PhysicsWorld::Impl::FindBody(const Collider& col) const {
    for (const Transform* t = &col.transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        if (!rb || rb->slot_ < 0 || rb->slot_ >= static_cast<int>(bodies.size())) continue;
        BodyRec* b = bodies[rb->slot_].get();
        if (b && b->live) return b;
    }
    return nullptr;
}

// Makes the Bullet shape described by `key` and stores the key with it. On failure the key is
// stored as well, so SyncCollider can tell that the same settings were already tried, and the
// warning appears once until a build succeeds.
bool PhysicsWorld::Impl::BuildShape(ColliderRec& c, const ShapeKey& key, Collider& col) {
    auto fail = [&](const std::string& why) {
        if (!c.warned) log::Warning(col.DebugName() + ": " + why + "; it takes no part in physics");
        c.warned = true;
        c.shape.reset();
        c.key = key;
        return false;
    };
    // The old shape goes before the mesh data may be replaced below, because a scaled mesh shape
    // points into that data.
    c.shape.reset();
    const Vec3 s = key.scale;
    switch (key.kind) {
        case Collider::Shape::Box: {
            // The floor keeps a box with a zero size or scale from having no thickness at all.
            Vec3 half = glm::max(key.dims * s * 0.5f, Vec3(1e-4f));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            float mn = std::min({half.x, half.y, half.z});
            // The margin rounds the box's edges, so it shrinks with thin boxes: a smallest half
            // extent of 0.05 gets 0.01, and from 0.2 upwards it stays at 0.04.
            box->setMargin(std::min(0.04f, 0.2f * mn));
            c.shape = std::move(box);
            break;
        }
        case Collider::Shape::Sphere: {
            // A sphere cannot be stretched, so the largest scale factor counts: radius 0.5 at
            // scale (1, 2, 1) gives 1.
            float r = std::max(key.dims.x * std::max({s.x, s.y, s.z}), 1e-4f);
            c.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case Collider::Shape::Capsule: {
            // The direction is stored as a float in dims.z: 0, 1 or 2 for x, y or z. The height
            // scales with that axis, the radius with the larger of the other two.
            int dir = std::clamp(static_cast<int>(key.dims.z), 0, 2);
            float axis = s[dir];
            float across = dir == 0 ? std::max(s.y, s.z) : dir == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = std::max(key.dims.x * across, 1e-4f);
            // The height includes both round ends, while Bullet takes the length of the straight
            // part. Height 2 with radius 0.5 leaves 1; a height below twice the radius leaves 0,
            // which is a sphere.
            float cyl = std::max(key.dims.y * axis - 2 * r, 0.f);
            if (dir == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (dir == 2) c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            else c.shape = std::make_unique<btCapsuleShape>(r, cyl);
            break;
        }
        case Collider::Shape::Mesh: {
            auto* mc = static_cast<MeshCollider*>(&col);
            const Mesh* m = mc->mesh.get();
            if (!m) return fail("no mesh is set");
            if (m->indices.size() < 3 || m->positions.empty()) return fail("mesh '" + m->name + "' has no triangles");
            // Bullet reads the vertices through raw pointers without checking, so an index past
            // the end has to be caught here.
            for (uint32_t i : m->indices)
                if (i >= m->positions.size())
                    return fail("mesh '" + m->name + "' has an index (" + std::to_string(i) + ") outside its " +
                                std::to_string(m->positions.size()) + " vertices");
            // Building the triangle tree is the costly part, so it is kept while the mesh and its
            // version are the same. A change of scale alone then renews just the light wrapper or
            // the hull made further down.
            bool same = c.mesh && c.key.mesh == key.mesh && c.key.meshVersion == key.meshVersion;
            if (!same) {
                // The arrays are copied because Bullet's vertex array keeps pointers into them;
                // later edits to the Mesh must not change memory that Bullet is reading.
                auto md = std::make_unique<phys::MeshData>();
                md->positions = m->positions;
                // Kept only with one entry per vertex. Otherwise the list stays empty and Raycast
                // leaves the texture coordinate at zero.
                if (m->uvs.size() == m->positions.size()) md->uvs = m->uvs;
                // Indices left over after the last whole triangle are dropped: 10 indices make 3
                // triangles from the first 9.
                size_t tris = m->indices.size() / 3;
                md->indices.assign(m->indices.begin(), m->indices.begin() + tris * 3);
                md->btIndices.resize(tris * 3);
                // Bullet's front face is counter-clockwise in its own (right-handed)
                // reading: flip the winding so back faces are filtered correctly.
                for (size_t t = 0; t < tris; ++t) {
                    // Corners 0, 1, 2 go to Bullet as 0, 2, 1. `indices` keeps the mesh's own
                    // order, and triangle numbers agree between the two lists, so Raycast can use
                    // Bullet's triangle number to look up corners and texture coordinates.
                    md->btIndices[t * 3 + 0] = md->indices[t * 3 + 0];
                    md->btIndices[t * 3 + 1] = md->indices[t * 3 + 2];
                    md->btIndices[t * 3 + 2] = md->indices[t * 3 + 1];
                }
                md->array = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(tris), md->btIndices.data(), 3 * static_cast<int>(sizeof(int)),
                    static_cast<int>(md->positions.size()), &md->positions[0].x, static_cast<int>(sizeof(Vec3)));
                md->bvh = std::make_unique<btBvhTriangleMeshShape>(md->array.get(), true);
                c.mesh = std::move(md);
            }
            c.mesh->bvh->setUserIndex(c.id);
            // Bullet's triangle meshes are meant for objects that do not move freely, so a mesh
            // that is part of a body becomes the convex hull of its vertices. Hollows are filled
            // in as a result. The scale goes into the points, and the bounds are computed once
            // after the last point.
            if (key.hull) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const Vec3& p : c.mesh->positions) hull->addPoint(ToBt(p * s), false);
                hull->recalcLocalAabb();
                hull->setMargin(0.01f);
                c.shape = std::move(hull);
            } else {
                c.shape = std::make_unique<btScaledBvhTriangleMeshShape>(c.mesh->bvh.get(), ToBt(s));
            }
            break;
        }
    }
    // The id on the shape is how a contact finds its way back to the collider, through
    // ColliderIdOf and ChildPairFilter.
    c.shape->setUserIndex(c.id);
    c.key = key;
    c.warned = false;
    c.rev = NextRev();
    return true;
}

// Gives a collider whose shape is ready its place in the world. Static colliders and triggers get
// a Bullet object of their own; a body's child is merely listed with the body, whose Rebuild makes
// the shared shape later. The collider should have been detached first, since any earlier object
// or listing is not undone here.
void PhysicsWorld::Impl::Attach(ColliderRec& c, Role role, BodyRec* body, Collider& col) {
    c.rev = NextRev();
    c.role = role;
    c.body = body ? body->id : -1;
    c.center = col.center;
    c.promoted = false;
    btTransform pose = ColliderPose(col);
    switch (role) {
        case Role::Static: {
            // A mass of 0 makes the rigid body static in Bullet.
            btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, c.shape.get());
            ci.m_startWorldTransform = pose;
            ci.m_friction = 0.6f;
            auto rb = std::make_unique<btRigidBody>(ci);
            rb->setUserPointer(&c.handle);
            c.object = std::move(rb);
            AddObject(c.object.get());
            WakeAround(c.object.get());
            break;
        }
        case Role::Trigger: {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(c.shape.get());
            // Triggers are placed by hand and push nothing; the no-response flag is also what the
            // dispatcher looks at to leave them out of the step.
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o->setWorldTransform(pose);
            o->setUserPointer(&c.handle);
            c.object = std::move(o);
            AddObject(c.object.get());
            break;
        }
        case Role::BodyChild: {
            const Transform& bt = body->ref->transform();
            // The child's pose is kept relative to the body object's origin, in its rotated but
            // unscaled frame. Distances are therefore in world units, the same as `com`.
            Quat inv = glm::inverse(bt.rotation());
            c.relPos = inv * (FromBt(pose.getOrigin()) - bt.position());
            c.relRot = glm::normalize(inv * col.transform().rotation());
            body->children.push_back(c.id);
            // Marked rather than rebuilt at once: Sync runs through the colliders first, so a body
            // with several new children is built a single time.
            body->rebuild = true;
            break;
        }
        case Role::None:
            break;
    }
}

// Undoes Attach whatever the role was, leaving the shape itself alone. `purgePairs` is true when
// the collider leaves for good or is disabled, and false when it is about to be attached again, so
// that its overlaps continue without a second enter.
void PhysicsWorld::Impl::Detach(ColliderRec& c, bool purgePairs) {
    c.rev = NextRev();
    c.memos.clear();
    switch (c.role) {
        case Role::Static:
            if (c.object) {
                RemoveObject(c.object.get());
                // Woken after the removal, so the neighbours fall in the next step instead of
                // resting on what is gone.
                WakeAround(c.object.get());
            }
            c.object.reset();
            break;
        case Role::Trigger:
            if (c.object) RemoveObject(c.object.get());
            c.object.reset();
            break;
        case Role::BodyChild:
            if (c.body >= 0 && c.body < static_cast<int>(bodies.size()) && bodies[c.body]) {
                BodyRec& b = *bodies[c.body];
                b.children.erase(std::remove(b.children.begin(), b.children.end(), c.id), b.children.end());
                // The body's shape may be this collider's shape or a compound holding it. The body
                // must let go of it before BuildShape replaces it.
                Unshape(b);
            }
            break;
        case Role::None:
            break;
    }
    c.role = Role::None;
    c.body = -1;
    c.promoted = false;
    if (purgePairs) PurgePairs(c.id);
}

// Moves the collider's own Bullet object to the transform. A body's child has none and is not
// touched here; SyncCollider handles its moves.
void PhysicsWorld::Impl::PlaceOwnObject(ColliderRec& c, Collider& col) {
    btTransform pose = ColliderPose(col);
    c.center = col.center;
    if (c.role == Role::Static) {
        auto* rb = btRigidBody::upcast(c.object.get());
        if (!c.promoted) {
            // A static collider that moves is simulated as kinematic from now
            // on, so the step derives its velocity and it pushes bodies.
            RemoveObject(rb);
            // Bullet sorts bodies into static and non-static ones as they are added, so the flags
            // change while the body is out of the world.
            rb->setCollisionFlags((rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
            // If it fell asleep, Bullet would stop deriving its velocity from its moves.
            rb->forceActivationState(DISABLE_DEACTIVATION);
            AddObject(rb);
            c.promoted = true;
            c.rev = NextRev();
        }
        rb->setWorldTransform(pose);
        // EnsureWorld turned off the refresh of all bounds, so a moved object has to have its own
        // renewed or the broadphase would keep finding it at the old place.
        world->updateSingleAabb(rb);
        WakeAround(rb);
    } else if (c.role == Role::Trigger) {
        c.object->setWorldTransform(pose);
        world->updateSingleAabb(c.object.get());
    }
}

// A cheap comparison of the component with what was last built, made on quiet steps. The scale is
// left out because changing it changes the transform's version, which the caller checks. For
// meshes, the version number also catches edits to the same Mesh object.
bool PhysicsWorld::Impl::SameSettings(const ColliderRec& c, const Collider& col) const {
    if (col.isTrigger != (c.role == Role::Trigger) || col.gameObject().layer() != c.layer || col.center != c.center)
        return false;
    const ShapeKey& k = c.key;
    switch (col.shape()) {
        case Collider::Shape::Box:
            return k.kind == Collider::Shape::Box && static_cast<const BoxCollider&>(col).size == k.dims;
        case Collider::Shape::Sphere:
            return k.kind == Collider::Shape::Sphere && static_cast<const SphereCollider&>(col).radius == k.dims.x &&
                   k.dims.y == 0 && k.dims.z == 0;
        case Collider::Shape::Capsule: {
            const auto& cc = static_cast<const CapsuleCollider&>(col);
            return k.kind == Collider::Shape::Capsule &&
                   Vec3(cc.radius, cc.height, static_cast<float>(cc.direction)) == k.dims;
        }
        case Collider::Shape::Mesh: {
            const auto& mc = static_cast<const MeshCollider&>(col);
            return k.kind == Collider::Shape::Mesh && mc.mesh.get() == k.mesh &&
                   (mc.mesh ? mc.mesh->version : 0) == k.meshVersion;
        }
    }
    return false;
}

// Brings one collider in line with its component: nothing if nothing changed, a new pose if it
// only moved, and a detach and attach if its role, body, layer or shape changed. Sync calls it
// after the bodies' `live` flags are set and before the bodies are built, because it may mark a
// body for rebuilding.
void PhysicsWorld::Impl::SyncCollider(ColliderRec& c) {
    Collider* col = c.ref.get();
    bool live = col && col->enabled() && !col->destroying() && !col->gameObject().destroying() &&
                col->gameObject().activeInHierarchy();
    if (!live) {
        // Disabled, deactivated or destroyed: its overlaps end silently.
        if (c.live || c.role != Role::None) Detach(c, true);
        c.live = false;
        c.needsEval = true;
        return;
    }
    c.live = true;
    const Transform& t = col->transform();
    uint64_t v = t.version();
    // A collider without a role counts as moved so that its scale is read afresh, since the stored
    // key may be old or empty.
    bool moved = v != c.version || c.role == Role::None;
    // Most colliders, most steps: nothing about them changed.
    if (!moved && !membershipDirty && !c.needsEval && !hierarchyChanged && c.shape && SameSettings(c, *col)) return;
    BodyRec* body = c.body >= 0 && c.body < static_cast<int>(bodies.size()) ? bodies[c.body].get() : nullptr;
    // The owning body changes only with the hierarchy or the bodies: a move alone keeps it.
    if (membershipDirty || c.needsEval || c.role == Role::None || hierarchyChanged) body = FindBody(*col);

    // Being a trigger wins over having a body; with neither, the collider is static.
    Role want = col->isTrigger ? Role::Trigger : body ? Role::BodyChild : Role::Static;
    ShapeKey key;
    key.kind = col->shape();
    key.scale = moved ? phys::AbsScale(t) : c.key.scale;
    switch (key.kind) {
        case Collider::Shape::Box: key.dims = static_cast<BoxCollider*>(col)->size; break;
        case Collider::Shape::Sphere: key.dims = {static_cast<SphereCollider*>(col)->radius, 0, 0}; break;
        case Collider::Shape::Capsule: {
            auto* cc = static_cast<CapsuleCollider*>(col);
            key.dims = {cc->radius, cc->height, static_cast<float>(cc->direction)};
            break;
        }
        case Collider::Shape::Mesh: {
            auto* mc = static_cast<MeshCollider*>(col);
            key.mesh = mc->mesh.get();
            key.meshVersion = mc->mesh ? mc->mesh->version : 0;
            // Solid and moving needs the hull; a static or trigger mesh keeps its triangles. As
            // this is part of the key, gaining or losing a body rebuilds the shape.
            key.hull = want == Role::BodyChild;
            break;
        }
    }
    bool reshape = !c.shape || !(key == c.key);
    if (reshape && !c.shape && c.warned && key == c.key) reshape = false;  // still unusable: reported once
    int layer = col->gameObject().layer();
    // Triggers are recorded with their body too, so moving one to another body counts as a
    // structural change.
    int bodyId = want == Role::Static ? -1 : (body ? body->id : -1);
    bool structural = want != c.role || bodyId != c.body || layer != c.layer;

    if (structural || reshape) {
        // Detaching comes before BuildShape, which destroys the old shape while a Bullet object
        // might still be using it.
        Detach(c, false);  // the same collider: its overlaps go on
        c.layer = layer;
        if (reshape && !BuildShape(c, key, *col)) {
            // The collider stays without a role, but its version is stored. Later steps come
            // through here again, and the `warned` test above keeps them from building and
            // reporting the same failure.
            c.version = v;
            c.needsEval = false;
            return;
        }
        if (c.shape) Attach(c, want, body, *col);
    } else if (moved || col->center != c.center) {
        if (c.role == Role::BodyChild) {
            BodyRec& b = *bodies[c.body];
            const Transform& bt = b.ref->transform();
            Quat inv = glm::inverse(bt.rotation());
            Vec3 rp = inv * (FromBt(ColliderPose(*col).getOrigin()) - bt.position());
            Quat rr = glm::normalize(inv * t.rotation());
            // When the whole body moves, its children keep their relative pose apart from
            // rounding. The tolerance keeps that rounding from causing work on each move.
            if (!phys::NearlyEqual(rp, c.relPos) || !phys::NearlyEqual(rr, c.relRot)) {
                c.relPos = rp;
                c.relRot = rr;
                auto at = std::find(b.children.begin(), b.children.end(), c.id);
                // Works just for a body that has a compound and is not waiting to be rebuilt. A
                // body using its single child's shape directly has its centre at that child, so it
                // must be rebuilt when the child shifts.
                if (b.compound && !b.rebuild && at != b.children.end()) {
                    // Moved within a compound: move the child in place (the
                    // centre of mass stays where it was).
                    b.compound->updateChildTransform(static_cast<int>(at - b.children.begin()),
                                                     btTransform(ToBt(rr), ToBt(rp - b.com)), true);
                    b.rev = NextRev();
                    if (b.inWorld) world->updateSingleAabb(b.body.get());
                } else {
                    Unshape(b);
                }
            }
            // Stored even if the relative pose hardly changed; otherwise SameSettings would report
            // a difference on each step.
            c.center = col->center;
        } else {
            PlaceOwnObject(c, *col);
        }
    }
    c.version = v;
    c.needsEval = false;
}

// ---------------------------------------------------------------------------
// Bodies

void PhysicsWorld::Impl::Unshape(BodyRec& b) {
    // The body's shape refers to its children's shapes: take it out of the
    // world until it is rebuilt (later in this sync, or at the next one).
    if (b.inWorld) {
        RemoveObject(b.body.get());
        b.inWorld = false;
    }
    if (b.body) {
        // The body object lives on so that its velocity and any joints survive the rebuild, and a
        // small sphere stands in so that it does not point at a child's shape about to be
        // destroyed.
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
        b.body->setCollisionShape(b.placeholder.get());
    }
    b.compound.reset();
    b.rebuild = true;
    b.rev = NextRev();
}

// Takes a body out completely, on deactivation, destruction or Clear. The record stays and Sync
// can build it again. Neighbours are woken while the body still has its shape.
void PhysicsWorld::Impl::DropBody(BodyRec& b) {
    if (b.inWorld) {
        WakeAround(b.body.get());
        RemoveObject(b.body.get());
        b.inWorld = false;
    }
    for (int id : b.children)
        if (ColliderRec* c = ColliderOf(id)) {
            // The children keep their shapes but lose their owner. needsEval makes the next
            // SyncCollider look for another body further up, or turn them static.
            c->role = Role::None;
            c->body = -1;
            c->needsEval = true;
        }
    b.children.clear();
    // Constraints hold pointers to the Bullet body, so they leave before it is destroyed.
    if (jointSet && b.body) jointSet->BodyGone(b.body.get());
    b.body.reset();
    b.compound.reset();
    b.live = false;
    b.rebuild = true;
    b.paramsDirty = true;
    b.rev = NextRev();
    membershipDirty = true;
}

// Builds or renews the body's shape, mass and flags from its children. An existing Bullet body is
// reused rather than replaced, so pointers to it stay valid and its motion can carry on. It is out
// of the world in the meantime, because Bullet reads flags and shape when a body is added.
void PhysicsWorld::Impl::Rebuild(BodyRec& b, Rigidbody& rb) {
    bool hadDynamic = b.body && !b.kinematic;
    bool wasKinematic = b.body && b.kinematic;
    btVector3 keepLin(0, 0, 0), keepAng(0, 0, 0);
    btTransform prevPose;
    if (b.body) {
        keepLin = b.body->getLinearVelocity();
        keepAng = b.body->getAngularVelocity();
        prevPose = b.body->getWorldTransform();
    }
    if (b.inWorld) {
        RemoveObject(b.body.get());
        b.inWorld = false;
    }
    if (b.body) b.body->setCollisionShape(nullptr);
    b.compound.reset();
    b.rev = NextRev();

    std::vector<ColliderRec*> kids;
    // Children whose shape could not be built are left out.
    for (int id : b.children)
        if (ColliderRec* c = ColliderOf(id); c && c->role == Role::BodyChild && c->shape) kids.push_back(c);
    b.solid = !kids.empty();
    b.layerBits = 0;
    b.collideBits = 0;
    for (ColliderRec* k : kids) {
        b.layerBits |= 1u << k->layer;
        b.collideBits |= matrix[k->layer];
    }

    // Centre of mass: the children's centres weighted by their volume.
    b.com = Vec3(0);
    if (kids.size() == 1) {
        // With the centre of mass at the one child, the child's shape needs no offset and can
        // serve as the body's shape directly, without a compound.
        b.com = kids[0]->relPos;
    } else if (kids.size() > 1) {
        float total = 0;
        Vec3 sum(0);
        for (ColliderRec* k : kids) {
            btVector3 mn, mx;
            k->shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 d = mx - mn;
            // The volume is that of the child's bounding box, not of the shape itself. Volumes 1
            // and 3 at x = 0 and x = 4 put the centre at x = 12 / 4 = 3. The floor keeps flat
            // shapes from leading to a division by zero.
            float vol = std::max(d.x() * d.y() * d.z(), 1e-9f);
            sum += k->relPos * vol;
            total += vol;
        }
        b.com = sum / total;
    }

    btCollisionShape* shape = nullptr;
    if (kids.empty()) {
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
        shape = b.placeholder.get();
    } else if (kids.size() == 1 && phys::NearlyEqual(kids[0]->relRot, Quat(1, 0, 0, 0))) {
        shape = kids[0]->shape.get();
    } else {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(kids.size()));
        for (ColliderRec* k : kids)
            b.compound->addChildShape(btTransform(ToBt(k->relRot), ToBt(k->relPos - b.com)), k->shape.get());
        shape = b.compound.get();
    }
    // Compound child index == position in `children`.
    b.children.clear();
    // Rewritten without the children left out above, so that a child index from a contact or ray
    // leads to the right collider.
    for (ColliderRec* k : kids) b.children.push_back(k->id);

    b.kinematic = rb.isKinematic;
    // A mass of 0 would make the body static, so a dynamic one gets at least a tiny mass.
    float mass = std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) shape->calculateLocalInertia(mass, inertia);
    const Transform& t = rb.transform();
    // Taken after the centre of mass was settled, since BodyPose depends on it.
    btTransform pose = BodyPose(b, t);
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo ci(b.kinematic ? 0 : mass, nullptr, shape, inertia);
        ci.m_startWorldTransform = pose;
        ci.m_friction = 0.6f;
        b.body = std::make_unique<btRigidBody>(ci);
        b.body->setUserPointer(&b.handle);
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(b.kinematic ? 0 : mass, inertia);
        b.body->setWorldTransform(pose);
        // A kinematic body that stays kinematic keeps its last pose as the
        // start of this step's move (its velocity is derived from it).
        b.body->setInterpolationWorldTransform(wasKinematic && b.kinematic ? prevPose : pose);
    }
    // Bullet marks a body static when its mass is set to 0, which happens above for kinematic
    // ones. The three flags are cleared and the wanted ones set again; others, such as the
    // material flag, remain.
    int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                               btCollisionObject::CF_STATIC_OBJECT |
                                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!b.solid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.body->setCollisionFlags(flags);
    // Without this Bullet would overwrite the body's gravity with the world's when it is added or
    // when the world's gravity changes, undoing `useGravity` from ApplyParams.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setSleepingThresholds(phys::kSleepLinear, phys::kSleepAngular);
    // Kinematic bodies are kept awake so that their velocity goes on being derived from their
    // moves; dynamic ones start awake and may sleep later.
    b.body->forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.body->setDeactivationTime(0);
    b.body->updateInertiaTensor();

    if (b.kinematic) {
        // A velocity set on a kinematic body is kept together with its flag, and takes effect when
        // the body turns dynamic. One that was not set is cleared.
        if (!rb.velocity_set_) rb.velocity_ = Vec3(0);
        if (!rb.angular_set_) rb.angular_velocity_ = Vec3(0);
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // A velocity set by code comes first. Otherwise a body that was already dynamic keeps the
        // motion Bullet had for it, and a new or formerly kinematic one starts from the value in
        // the component.
        btVector3 lin = (rb.velocity_set_ || !hadDynamic) ? ToBt(rb.velocity_) : keepLin;
        btVector3 ang = (rb.angular_set_ || !hadDynamic) ? ToBt(rb.angular_velocity_) : keepAng;
        b.body->setLinearVelocity(lin);
        b.body->setAngularVelocity(ang);
        rb.velocity_set_ = false;
        rb.angular_set_ = false;
    }
    AddObject(b.body.get());
    b.inWorld = true;
    // The component's value is stored, not the clamped one. SyncBody compares against it, and a
    // clamped copy of a mass of 0 would differ on each step and rebuild the body each time.
    b.mass = rb.mass;
    b.paramsDirty = true;
    b.rebuild = false;
    b.version = t.version();
    b.carryPending = false;  // rebuilt where the transform is: a teleport
    RememberPlacement(b, t);
    // Counts as active so that WriteBack writes its pose at least once.
    b.wasActive = true;
    WakeAround(b.body.get());
}

// Passes on the settings that differ from those last applied; paramsDirty after a rebuild makes
// all of them count as changed. Kinematic bodies use none of them. It runs before velocities are
// applied, since those are masked by the factors set here.
void PhysicsWorld::Impl::ApplyParams(BodyRec& b, Rigidbody& rb, float dt) {
    if (b.kinematic) return;
    btRigidBody& body = *b.body;
    if (b.paramsDirty || rb.useGravity != b.useGravity || gravity != b.gravity) {
        body.setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
        b.useGravity = rb.useGravity;
        b.gravity = gravity;
    }
    if (dt > 0 && (b.paramsDirty || rb.drag != b.drag || rb.angularDrag != b.angularDrag || dt != b.dampingDt)) {
        // DampingFor depends on the step length, so a change of `dt` is treated like a change of
        // drag.
        body.setDamping(phys::DampingFor(rb.drag, dt), phys::DampingFor(rb.angularDrag, dt));
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        b.dampingDt = dt;
    }
    if (b.paramsDirty || rb.constraints != b.constraints) {
        uint32_t k = rb.constraints;
        namespace C = RigidbodyConstraints;
        // A factor of 0 blocks an axis and 1 leaves it free: freezing position y alone gives (1,
        // 0, 1).
        body.setLinearFactor(btVector3(k & C::FreezePositionX ? 0 : 1, k & C::FreezePositionY ? 0 : 1,
                                       k & C::FreezePositionZ ? 0 : 1));
        body.setAngularFactor(btVector3(k & C::FreezeRotationX ? 0 : 1, k & C::FreezeRotationY ? 0 : 1,
                                        k & C::FreezeRotationZ ? 0 : 1));
        // A velocity set before (or at) the freeze does not move a frozen axis.
        body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
        b.constraints = k;
    }
    b.paramsDirty = false;
}

// Brings one live body in line with its component: rebuild or move, then settings, then
// velocities, then the forces gathered since the last step. With `step` false, as for a ray cast,
// the forces stay pending.
void PhysicsWorld::Impl::SyncBody(BodyRec& b, float dt, bool step) {
    Rigidbody& rb = *b.ref.get();
    // Mass matters to dynamic bodies alone, so changing it on a kinematic one waits until the body
    // turns dynamic, which rebuilds it anyway.
    if (!b.body || rb.isKinematic != b.kinematic || (!b.kinematic && rb.mass != b.mass)) b.rebuild = true;
    if (b.rebuild) {
        Rebuild(b, rb);
    } else {
        uint64_t v = rb.transform().version();
        // WriteBack stores the version its own writes lead to, so a difference here means
        // something else moved the transform.
        if (v != b.version) {
            if (!b.kinematic) NoteMove(b, rb.transform());
            btTransform pose = BodyPose(b, rb.transform());
            // For a kinematic body this is all that changes. Its previous pose stays in the
            // interpolation transform, and Bullet derives the velocity from the two.
            b.body->setWorldTransform(pose);
            if (!b.kinematic) {
                // A teleport: the velocity is kept.
                b.body->setInterpolationWorldTransform(pose);
                b.body->activate(true);
            }
            world->updateSingleAabb(b.body.get());
            b.version = v;
            RememberPlacement(b, rb.transform());
        }
    }
    ApplyParams(b, rb, dt);
    btRigidBody& body = *b.body;
    if (rb.velocity_set_ && !b.kinematic) {
        body.setLinearVelocity(ToBt(rb.velocity_) * body.getLinearFactor());
        body.activate(true);
        rb.velocity_set_ = false;
    }
    if (rb.angular_set_ && !b.kinematic) {
        body.setAngularVelocity(ToBt(rb.angular_velocity_));
        body.activate(true);
        rb.angular_set_ = false;
    }
    if (rb.wake_) {
        body.activate(true);
        rb.wake_ = false;
    }
    if (step && rb.pending_.any) {
        const Rigidbody::Pending& p = rb.pending_;
        if (!b.kinematic) {
            float m = std::max(rb.mass, 1e-4f);
            // Accelerations and velocity changes are meant to ignore the mass, while Bullet
            // divides by it, so they are multiplied by it first: an acceleration of 10 on a mass
            // of 2 becomes a force of 20.
            body.applyCentralForce(ToBt(p.force + p.accel * m));
            body.applyCentralImpulse(ToBt(p.impulse + p.deltaV * m));
            body.applyTorque(ToBt(p.torque));
            body.applyTorqueImpulse(ToBt(p.torqueImpulse));
            // These also ignore the inertia, so they go straight into the angular velocity, the
            // acceleration as its share for this step.
            Vec3 dw = p.angularDeltaV + p.torqueAccel * dt;
            if (dw != Vec3(0)) body.setAngularVelocity(body.getAngularVelocity() + ToBt(dw) * body.getAngularFactor());
            body.activate(true);
        }
        // Emptied for kinematic bodies as well, so that pushes do not pile up and all strike at
        // once when the body turns dynamic.
        rb.pending_ = {};
    }
    if (step && b.carryPending) BeginCarry(b, dt);
}

// ---------------------------------------------------------------------------
// The step

void PhysicsWorld::Impl::Sync(float dt, bool step) {
    EnsureWorld();
    const uint64_t hv = Transform::hierarchyVersion();
    hierarchyChanged = hv != hierarchySeen;
    hierarchySeen = hv;
    // Bodies are marked live or dropped before any collider is looked at, because FindBody goes by
    // the `live` flag. A dropped body also frees its children here, so they find their new owner
    // in the same Sync.
    for (auto& b : bodies) {
        if (!b) continue;
        Rigidbody* rb = b->ref.get();
        bool live = rb && !rb->destroying() && !rb->gameObject().destroying() && rb->gameObject().activeInHierarchy();
        if (!live && b->live) DropBody(*b);
        else if (live && !b->live) {
            b->live = true;
            b->rebuild = true;
            membershipDirty = true;
        }
    }
    for (auto& c : colliders)
        if (c) SyncCollider(*c);
    membershipDirty = false;
    // Bodies come last: the collider pass has by now listed their children and marked those that
    // need a rebuild.
    for (auto& b : bodies)
        if (b && b->live) SyncBody(*b, dt, step);
}

// Copies the poses of dynamic bodies to their transforms after the step. Kinematic bodies follow
// their transforms and are skipped.
void PhysicsWorld::Impl::WriteBack() {
    moving.clear();
    bool nested = false;
    for (auto& b : bodies) {
        if (!b || !b->inWorld || b->kinematic) continue;
        bool active = b->body->isActive();
        // A body that has just fallen asleep is written one last time, so that its transform ends
        // at the resting pose.
        if (active || b->wasActive) {
            int depth = 0;
            for (const Transform* t = b->ref->transform().parent(); t; t = t->parent()) ++depth;
            // The depth is needed for sorting alone; when no moving body has a parent, the sort is
            // skipped.
            nested |= depth > 0;
            moving.emplace_back(depth, b.get());
        }
        b->wasActive = active;
    }
    // Parents first, so a nested body's own pose is written last.
    if (nested) std::stable_sort(moving.begin(), moving.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : moving) {
        if (!b->ref.get()) continue;
        const btTransform& tr = b->body->getWorldTransform();
        Quat q = glm::normalize(FromBt(tr.getRotation()));
        // The reverse of BodyPose: steps back from the centre of mass to the object's origin.
        Vec3 p = FromBt(tr.getOrigin()) - q * b->com;
        b->ref->transform().SetPositionAndRotation(p, q);
    }
    // Done in a second pass, after all poses are written, because moving a parent also moves what
    // lies below it. The versions stored here, for the bodies and their colliders, keep the next
    // Sync from taking these writes for teleports.
    for (auto& [depth, b] : moving) {
        if (!b->ref.get()) continue;
        b->version = b->ref->transform().version();
        RememberPlacement(*b, b->ref->transform());
        for (int id : b->children)
            if (ColliderRec* c = ColliderOf(id))
                if (Collider* col = c->ref.get()) c->version = col->transform().version();
    }
}

// Triggers are not part of a body's shape, so ones carried along by a body are placed here after
// WriteBack. Detect then tests them where they ended up, not where they were before the step.
void PhysicsWorld::Impl::SyncTriggerPoses() {
    for (auto& c : colliders) {
        if (!c || c->role != Role::Trigger) continue;
        Collider* col = c->ref.get();
        if (!col) continue;
        uint64_t v = col->transform().version();
        if (v == c->version) continue;
        PlaceOwnObject(*c, *col);
        c->version = v;
    }
}

namespace {

// FindPair for a list other than `pairs`; Detect uses it on the new list, which must already be
// sorted.
bool Contains(const std::vector<PairState>& sorted, uint64_t key) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                               [](const PairState& p, uint64_t k) { return p.key < k; });
    return it != sorted.end() && it->key == key;
}

// `a` is the collider with the smaller id, to match the key. Normals and impulses are stored with
// respect to that side, and Deliver flips them for the other.
PairState MakePair(uint64_t key, const ColliderRec& x, const ColliderRec& y, bool trigger) {
    PairState p;
    p.key = key;
    p.a = x.id < y.id ? x.ref : y.ref;
    p.b = x.id < y.id ? y.ref : x.ref;
    p.trigger = trigger;
    return p;
}

// Collects the points of one overlap test, per collider pair: the pairs a
// trigger may have (and the smallest distance of each), whatever the history.
struct TriggerContacts : btCollisionWorld::ContactResultCallback {
    PhysicsWorld::Impl& w;
    // Makes Bullet report points that are up to this far apart, not just those that penetrate.
    // Detect decides later which of the separated ones count.
    TriggerContacts(PhysicsWorld::Impl& w_) : w(w_) { m_closestDistanceThreshold = phys::kTouchDistance; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        const float d = cp.getDistance();
        if (d <= phys::kTouchDistance) Note(w, phys::ColliderIdOf(w0), phys::ColliderIdOf(w1), d);
        return 0;
    }
    // A point of colliders `ia` and `ib` at distance `d`, if they may form a trigger pair.
    static void Note(PhysicsWorld::Impl& w, int ia, int ib, float d) {
        ColliderRec* a = w.ColliderOf(ia);
        ColliderRec* b = w.ColliderOf(ib);
        if (!a || !b || a == b) return;
        // The checks of PairAllowed are repeated for the two colliders themselves, because a body
        // passes them for its children as a group, and one child may be on a layer that another is
        // not.
        if (a->role != Role::Trigger && b->role != Role::Trigger) return;
        if (a->body >= 0 && a->body == b->body) return;
        if (a->body < 0 && b->body < 0) return;
        if (!w.LayersCollide(a->layer, b->layer)) return;
        const uint64_t key = phys::PairKey(ia, ib);
        // One test can give several points for the same pair; they become one entry with the
        // smallest distance.
        for (phys::OverlapHit& h : w.hits)
            if (h.key == key) {
                h.distance = std::min(h.distance, d);
                return;
            }
        w.hits.push_back({key, ia, ib, d});
    }
};

bool SamePose(const btTransform& x, const btTransform& y) {
    // Bit for bit: the same poses give the same answer.
    return std::memcmp(&x.getOrigin(), &y.getOrigin(), 3 * sizeof(btScalar)) == 0 &&
           std::memcmp(&x.getBasis()[0], &y.getBasis()[0], 3 * sizeof(btScalar)) == 0 &&
           std::memcmp(&x.getBasis()[1], &y.getBasis()[1], 3 * sizeof(btScalar)) == 0 &&
           std::memcmp(&x.getBasis()[2], &y.getBasis()[2], 3 * sizeof(btScalar)) == 0;
}

// Collects the broadphase proxies whose bounds meet a trigger's (the tree's
// volumes are padded: the proxy's own bounds are checked again).
struct Candidates : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*>& out;
    btVector3 mn, mx;
    Candidates(std::vector<btCollisionObject*>& o, const btVector3& a, const btVector3& b) : out(o), mn(a), mx(b) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (TestAabbAgainstAabb2(mn, mx, proxy->m_aabbMin, proxy->m_aabbMax))
            out.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

}  // namespace

// Works out which pairs touch after the step and what changed since the last one. Triggers are
// tested against their neighbours, solid contacts are read from the step's manifolds, the results
// are merged into one entry per pair, and comparing them with `pairs` gives the events. It expects
// bounds and trigger poses to be current, which Step sees to.
void PhysicsWorld::Impl::Detect() {
    cur.clear();
    events.clear();

    // Trigger overlaps: exact tests against what the broadphase finds around
    // each trigger, with the poses after the step. A test is run again only
    // when either side moved or changed since it last ran.
    ++stepCount;
    TriggerContacts tc(*this);
    for (auto& c : colliders) {
        if (!c || c->role != Role::Trigger || !c->object) continue;
        btCollisionObject* self = c->object.get();
        btVector3 mn, mx;
        self->getCollisionShape()->getAabb(self->getWorldTransform(), mn, mx);
        candidates.clear();
        Candidates q(candidates, mn, mx);
        broadphase->aabbTest(mn, mx, q);
        for (btCollisionObject* o : candidates) {
            if (o == self) continue;
            const Handle* h = phys::HandleOf(o);
            // The broadphase search returns whatever is near, including objects the pair filter
            // keeps apart, so the rule is applied again.
            if (!h || !PairAllowed(c->handle, *h)) continue;
            uint64_t otherRev = 0;
            if (h->kind == Handle::ColliderObject) {
                const ColliderRec* other = ColliderOf(h->id);
                if (!other) continue;
                if (other->role == Role::Trigger && other->id < c->id) continue;  // tested from its side
                otherRev = other->rev;
            } else {
                const BodyRec* other = h->id >= 0 && h->id < static_cast<int>(bodies.size()) ? bodies[h->id].get() : nullptr;
                if (!other) continue;
                otherRev = other->rev;
            }
            phys::OverlapMemo* memo = nullptr;
            for (phys::OverlapMemo& m : c->memos)
                if (m.other == o) {
                    memo = &m;
                    break;
                }
            if (!memo) memo = &c->memos.emplace_back();
            // Marks the memo as used in this step; those without the mark are removed after the
            // loop.
            memo->seenStep = stepCount;
            // The poses do not show everything: a new shape, role or layer changes the `rev` of
            // its record, and a new layer matrix changes filterRev. If any of them differs, or
            // either pose does, the remembered result is dropped and the test runs again.
            if (memo->other != o || memo->selfRev != c->rev || memo->otherRev != otherRev ||
                memo->filterRev != filterRev || !SamePose(memo->selfPose, self->getWorldTransform()) ||
                !SamePose(memo->otherPose, o->getWorldTransform())) {
                hits.clear();
                const btCollisionShape& ss = *self->getCollisionShape();
                const btCollisionShape& os = *o->getCollisionShape();
                switch (phys::QuickOverlap(ss, self->getWorldTransform(), os, o->getWorldTransform(),
                                           phys::kTouchDistance)) {
                    case phys::Quick::Apart: break;
                    // No point was computed, so -1 stands for "well inside"; the code below looks
                    // at the sign alone.
                    case phys::Quick::Overlap: TriggerContacts::Note(*this, ss.getUserIndex(), os.getUserIndex(), -1); break;
                    case phys::Quick::Unsure: world->contactPairTest(self, o, tc); break;
                }
                memo->other = o;
                memo->selfRev = c->rev;
                memo->otherRev = otherRev;
                memo->filterRev = filterRev;
                memo->selfPose = self->getWorldTransform();
                memo->otherPose = o->getWorldTransform();
                // An empty result is remembered too, so two objects that are near but apart are
                // not tested again until something changes.
                memo->hits.assign(hits.begin(), hits.end());
            }
            for (const phys::OverlapHit& hit : memo->hits) {
                // Overlap means distance <= 0, except for a solid contact whose
                // collider just became a trigger: a resting contact may sit a hair
                // apart, and the pair goes on rather than ending and entering again.
                if (hit.distance > 0) {
                    // The distance is judged on each step and not remembered, as it depends on the
                    // last step's pairs. A hit at 0.004 counts if the pair was a solid contact
                    // before, and not if it is new or was a trigger pair.
                    const PairState* prev = FindPair(hit.key);
                    if (!prev || prev->trigger) continue;
                }
                const ColliderRec* a = ColliderOf(hit.a);
                const ColliderRec* b = ColliderOf(hit.b);
                if (a && b) cur.push_back(MakePair(hit.key, *a, *b, true));
            }
        }
        // Neighbours the broadphase no longer finds are forgotten.
        std::erase_if(c->memos, [&](const phys::OverlapMemo& m) { return m.seenStep != stepCount; });
    }

    // Solid contacts from the step's manifolds.
    auto solidCollider = [&](const Handle* h, int index) -> int {
        // Finds the collider behind a contact. A lone collider is its own answer and a body
        // without a compound has one child; with a compound, the contact's index is the child's
        // place in `children`. Anything that does not fit gives -1.
        if (!h) return -1;
        if (h->kind == Handle::ColliderObject) return h->id;
        const BodyRec* b = h->id >= 0 && h->id < static_cast<int>(bodies.size()) ? bodies[h->id].get() : nullptr;
        if (!b || b->children.empty()) return -1;
        if (!b->compound) return b->children[0];
        return index >= 0 && index < static_cast<int>(b->children.size()) ? b->children[index] : -1;
    };
    int nm = dispatcher->getNumManifolds();
    for (int m = 0; m < nm; ++m) {
        btPersistentManifold* mf = dispatcher->getManifoldByIndexInternal(m);
        int np = mf->getNumContacts();
        if (np == 0) continue;
        const Handle* h0 = phys::HandleOf(mf->getBody0());
        const Handle* h1 = phys::HandleOf(mf->getBody1());
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = mf->getContactPoint(k);
            int ia = solidCollider(h0, pt.m_index0), ib = solidCollider(h1, pt.m_index1);
            ColliderRec* a = ColliderOf(ia);
            ColliderRec* b = ColliderOf(ib);
            if (!a || !b || a == b || !LayersCollide(a->layer, b->layer)) continue;
            uint64_t key = phys::PairKey(ia, ib);
            // Points of one manifold often belong to one pair, so comparing with the last entry is
            // enough to gather most of them. Entries of a pair that end up apart are merged after
            // sorting.
            bool same = !cur.empty() && cur.back().key == key;
            // Hysteresis: a pair that touched stays touching while its manifold holds points.
            if (pt.getDistance() > phys::kTouchDistance && !same && !FindPair(key)) continue;
            if (!same) cur.push_back(MakePair(key, *a, *b, false));
            PairState& st = cur.back();
            // m_normalWorldOnB points from body 1 towards body 0: make it point towards side a.
            Vec3 n = FromBt(pt.m_normalWorldOnB);
            // `a` is the collider with the smaller id. If that is body 0's, the normal already
            // points towards it; otherwise it is reversed.
            if (ia > ib) n = -n;
            if (st.count < 4) {
                // The two surface points differ by the gap or the penetration, so the middle is
                // reported.
                Vec3 p = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
                st.contacts[st.count++] = {p, n, pt.getDistance()};
            }
            // Added up over every accepted point, including those beyond the four that are stored.
            st.impulse += n * pt.getAppliedImpulse();
        }
    }

    // One entry per pair, in key order (entries of one pair merged in the
    // order they were found; the scratch lists keep their room between steps).
    order.resize(cur.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices instead of the entries. Equal keys are ordered by index, which keeps entries
    // of one pair in the order they were found.
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
        return cur[x].key != cur[y].key ? cur[x].key < cur[y].key : x < y;
    });
    sorted.clear();
    for (uint32_t i : order) {
        PairState& from = cur[i];
        if (!sorted.empty() && sorted.back().key == from.key) {
            PairState& into = sorted.back();
            // Contacts are appended up to four; the impulse is added in full, and the pair counts
            // as a trigger pair if either entry does.
            for (int k = 0; k < from.count && into.count < 4; ++k) into.contacts[into.count++] = from.contacts[k];
            into.impulse += from.impulse;
            into.trigger |= from.trigger;
        } else {
            sorted.push_back(std::move(from));
        }
    }
    cur.swap(sorted);

    auto event = [&](Event::Kind kind, const PairState& s) {
        Event& e = events.emplace_back();
        e.kind = kind;
        e.key = s.key;
        e.a = s.a;
        e.b = s.b;
        // The other events carry no contact data, so the copy is left out for them.
        if (kind == Event::CollisionEnter) {
            e.count = s.count;
            e.contacts = s.contacts;
            e.impulse = s.impulse;
        }
    };
    // Exits, enters, stays, then collision enters; each pass in key order.
    for (const PairState& p : pairs)
        if (p.trigger && !Contains(cur, p.key)) event(Event::TriggerExit, p);
    for (const PairState& s : cur)
        if (s.trigger && !FindPair(s.key)) event(Event::TriggerEnter, s);
    // A pair that has just entered gets a stay in the same step too.
    for (const PairState& s : cur)
        if (s.trigger) event(Event::TriggerStay, s);
    for (const PairState& s : cur)
        if (!s.trigger && !FindPair(s.key)) event(Event::CollisionEnter, s);
    // Swapped last, because FindPair must see the previous step's pairs while the events are
    // worked out. From here on, `pairs` is the state the next step compares with.
    pairs.swap(cur);
}

namespace {

// Calls `call` on every component of `go` while the object stays active and
// alive; disabled components included, destroyed ones skipped.
template <class F>
void DeliverTo(GameObject& go, F&& call) {
    // The count is taken once, so components added by a callback wait for the next event; the
    // second test in the loop covers a list that became shorter. The object's state is checked
    // before each call, as the previous one may have deactivated or destroyed it.
    const size_t n = go.components().size();
    for (size_t i = 0; i < n && i < go.components().size(); ++i) {
        if (go.destroying() || !go.activeInHierarchy()) return;
        Component* c = go.components()[i].get();
        if (c->destroying() || c == &go.transform()) continue;
        call(*c);
    }
}

}  // namespace

Rigidbody* PhysicsWorld::Impl::AttachedBody(ColliderRec& c, const Collider& col) {
    // Valid while no transform changed parent and no body came or went; a
    // body that is being destroyed is no longer found, so it is looked up again.
    const uint64_t hv = Transform::hierarchyVersion();
    // The remembered body is a raw pointer. Unregister raises bodiesVersion before a body goes
    // away, so a pointer to a freed one is not returned.
    if (!c.attachedKnown || c.attachedHierarchy != hv || c.attachedBodies != bodiesVersion ||
        (c.attached && c.attached->destroying())) {
        c.attached = col.attachedRigidbody();
        c.attachedKnown = true;
        c.attachedHierarchy = hv;
        c.attachedBodies = bodiesVersion;
    }
    return c.attached;
}

// Each event is told to both sides, and on each side to the collider's own object and then to its
// body's object if that is another one. Callbacks may destroy objects or step the world, so
// references are resolved again as the loop goes on.
void PhysicsWorld::Impl::Deliver(const std::vector<Event>& events) {
    // The record of a collider, for its remembered body (nullptr when gone).
    auto rec = [&](const Collider* col) -> ColliderRec* {
        // A slot may have been given to another collider in the meantime, so the record counts
        // only if it still refers to this one.
        ColliderRec* r = col ? ColliderOf(col->slot_) : nullptr;
        return r && r->ref.get() == col ? r : nullptr;
    };
    auto bodyOf = [&](const Collider& col) -> Rigidbody* {
        if (ColliderRec* r = rec(&col)) return AttachedBody(*r, col);
        return col.attachedRigidbody();
    };
    // Taken out while in use, in case a callback steps the world again.
    Collision col = std::move(collision);
    for (const Event& e : events) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? e.a.get() : e.b.get();
            Collider* other = side == 0 ? e.b.get() : e.a.get();
            // With either side gone the event has nobody left to report, so the other side is
            // skipped as well.
            if (!self || !other) break;
            // The objects that hear about a collider's contacts: its own, and
            // its body's when the body sits on an ancestor.
            std::array<Ref<GameObject>, 2> receivers{Ref<GameObject>(self->gameObject()), Ref<GameObject>()};
            if (Rigidbody* rb = bodyOf(*self); rb && &rb->gameObject() != &self->gameObject())
                receivers[1] = Ref<GameObject>(rb->gameObject());
            for (const Ref<GameObject>& target : receivers) {
                GameObject* go = target.get();
                if (!go) continue;
                switch (e.kind) {
                    case Event::TriggerEnter:
                        DeliverTo(*go, [&](Component& c) {
                            Scene::Guard(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(*other); });
                        });
                        break;
                    case Event::TriggerStay:
                        DeliverTo(*go, [&](Component& c) {
                            Scene::Guard(c, "OnTriggerStay", [&] { c.OnTriggerStay(*other); });
                        });
                        break;
                    case Event::TriggerExit:
                        DeliverTo(*go, [&](Component& c) {
                            Scene::Guard(c, "OnTriggerExit", [&] { c.OnTriggerExit(*other); });
                        });
                        break;
                    case Event::CollisionEnter: {
                        col.collider = Ref<Collider>(other);
                        col.gameObject = Ref<GameObject>(other->gameObject());
                        col.transform = Ref<Transform>(other->transform());
                        col.rigidbody = Ref<Rigidbody>(bodyOf(*other));
                        col.thisCollider = Ref<Collider>(self);
                        // Stored normals and impulses point towards `a`, and each receiver should
                        // see them pointing towards itself. If a box is `a` with normal (0, 1, 0),
                        // the floor below it is told (0, -1, 0).
                        float sign = side == 0 ? 1.f : -1.f;
                        col.contacts.clear();
                        for (int k = 0; k < e.count; ++k) {
                            const ContactPoint& p = e.contacts[k];
                            col.contacts.push_back({p.point, p.normal * sign, p.separation});
                        }
                        col.impulse = e.impulse * sign;
                        DeliverTo(*go, [&](Component& c) {
                            Scene::Guard(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(col); });
                        });
                        break;
                    }
                }
                // A callback may have destroyed the pair's colliders (they stay
                // readable until the end of the frame) but never frees them here.
                self = side == 0 ? e.a.get() : e.b.get();
                other = side == 0 ? e.b.get() : e.a.get();
                if (!self || !other) break;
            }
        }
    }
    // Handed back so that the contact list keeps its memory for the next step.
    collision = std::move(col);
}

// One step from start to end. Bodies must exist before joints can tie them, transforms must be
// written before the triggers that hang on them are placed, and Detect needs both poses and bounds
// from after the step. Callbacks run last, when the world is consistent again.
void PhysicsWorld::Impl::Step(float dt) {
    Sync(dt, true);
    if (jointSet) jointSet->Sync();
    // A step of zero, negative or NaN length brings the world in line with the scene but simulates
    // nothing and sends no events.
    if (!(dt > 0)) return;
    // With 0 substeps Bullet advances by exactly `dt` in one go, without its fixed-rate splitting
    // and interpolation.
    world->stepSimulation(dt, 0);
    WriteBack();
    SyncTriggerPoses();
    world->updateAabbs();  // bounds after the step, for the trigger queries
    Detect();
    // Delivered from a copy: a callback may cast rays (which syncs the world).
    std::vector<Event> batch;
    batch.swap(events);
    Deliver(batch);
    batch.clear();
    // The larger buffer goes back for reuse. A nested step may have left `events` with more room
    // than the batch, and then it stays.
    if (events.capacity() < batch.capacity()) events.swap(batch);
}

// ---------------------------------------------------------------------------
// Ray casts

namespace {

// Keeps the nearest hit that passes the layer mask and the trigger setting. needsCollision rejects
// whole objects by a rough test; addSingleResult finds the collider that was struck and decides on
// it.
struct RayCallback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& w;
    uint32_t mask;
    bool triggers;
    int best = -1;
    int triangle = -1;
    btVector3 normal{0, 1, 0};

    RayCallback(const PhysicsWorld::Impl& w_, uint32_t m, bool t) : w(w_), mask(m), triggers(t) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool Accept(const ColliderRec* c) const {
        return c && ((1u << c->layer) & mask) && (triggers || c->role != Role::Trigger);
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Handle* h = phys::HandleOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!h) return false;
        if (h->kind == Handle::ColliderObject) return Accept(w.ColliderOf(h->id));
        const BodyRec* b = w.bodies[h->id].get();
        // The bits cover the body's children together, so a body passes if any one of them is on a
        // wanted layer. Children on other layers are turned down hit by hit.
        return b && b->solid && (b->layerBits & mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const Handle* h = phys::HandleOf(r.m_collisionObject);
        if (!h) return m_closestHitFraction;
        int id = -1, tri = -1;
        if (h->kind == Handle::ColliderObject) {
            id = h->id;
            const ColliderRec* c = w.ColliderOf(id);
            // A triangle number makes sense only for a real triangle mesh; hulls and simple shapes
            // leave it at -1.
            if (c && c->mesh && c->key.kind == Collider::Shape::Mesh && !c->key.hull && r.m_localShapeInfo)
                tri = r.m_localShapeInfo->m_triangleIndex;
        } else {
            const BodyRec* b = w.bodies[h->id].get();
            if (!b || b->children.empty()) return m_closestHitFraction;
            if (!b->compound) id = b->children[0];
            else if (r.m_localShapeInfo) {
                // For a compound, Bullet puts the child's index in the triangle field.
                int ci = r.m_localShapeInfo->m_triangleIndex;
                if (ci >= 0 && ci < static_cast<int>(b->children.size())) id = b->children[ci];
            }
        }
        // Returning the old fraction rejects a hit without shortening the ray, so an ignored
        // collider does not hide what lies behind it.
        if (!Accept(w.ColliderOf(id)) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = id;
        triangle = tri;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return m_closestHitFraction;
    }
};

// Ray (o + t d) against triangle (a, b, c): t and the weights of b and c.
bool RayTriangle(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c, float& t, float& u,
                 float& v) {
    // The Möller-Trumbore method without its range checks on `u` and `v`. Bullet has already found
    // that the ray strikes this triangle, and near an edge rounding could push the weights
    // slightly outside.
    Vec3 e1 = b - a, e2 = c - a;
    Vec3 p = glm::cross(d, e2);
    float det = glm::dot(e1, p);
    // The ray runs along the triangle's plane, or the triangle has no area; the caller then uses
    // its fallback.
    if (std::abs(det) < 1e-12f) return false;
    float inv = 1.f / det;
    Vec3 s = o - a;
    u = glm::dot(s, p) * inv;
    Vec3 q = glm::cross(s, e1);
    v = glm::dot(d, q) * inv;
    t = glm::dot(e2, q) * inv;
    return true;
}

}  // namespace

bool PhysicsWorld::Impl::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask,
                                 QueryTriggers triggers, RaycastHit* hit) {
    // Picks up transforms changed since the last step. No time passes, and forces that are waiting
    // stay for the next step.
    Sync(0, false);
    float len = glm::length(direction);
    // One infinite or NaN component makes the sum non-finite, so a single test covers all three.
    if (!std::isfinite(origin.x + origin.y + origin.z) || !std::isfinite(len)) {
        // A NaN or infinite ray (from a transform that cannot be inverted):
        // no hit, and one error line for the run rather than one a frame.
        static bool logged = false;
        if (!logged)
            log::Error("Raycast: the ray's origin or direction is not finite (a zero-scale or broken transform?); "
                       "no hit. Further ones are not logged");
        logged = true;
        return false;
    }
    // A ray without direction or length hits nothing; the negated form catches a NaN distance as
    // well.
    if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
    Vec3 d = direction / len;
    float dist = std::isfinite(maxDistance) ? std::min(maxDistance, phys::kFarRay) : phys::kFarRay;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * dist);
    RayCallback cb(*this, mask, triggers == QueryTriggers::Collide);
    world->rayTest(from, to, cb);
    ColliderRec* rec = ColliderOf(cb.best);
    Collider* col = rec ? rec->ref.get() : nullptr;
    if (!col) return false;
    if (!hit) return true;
    *hit = RaycastHit{};
    // The fraction refers to the capped length: 0.25 of a 20 unit ray is a distance of 5.
    hit->distance = cb.m_closestHitFraction * dist;
    hit->point = origin + d * hit->distance;
    hit->normal = glm::normalize(FromBt(cb.normal));
    hit->collider = Ref<Collider>(col);
    hit->transform = Ref<Transform>(col->transform());
    hit->rigidbody = Ref<Rigidbody>(col->attachedRigidbody());
    if (rec->mesh && cb.triangle >= 0 && cb.triangle * 3 + 2 < static_cast<int>(rec->mesh->indices.size())) {
        const phys::MeshData& md = *rec->mesh;
        const Transform& t = col->transform();
        int i0 = md.indices[cb.triangle * 3], i1 = md.indices[cb.triangle * 3 + 1], i2 = md.indices[cb.triangle * 3 + 2];
        // Exact hit and barycentric weights in the mesh's own space (the
        // local ray parameter equals the world distance: the map is affine).
        Vec3 lo = t.InverseTransformPoint(origin);
        Vec3 ld = t.InverseTransformPoint(origin + d) - lo;
        float tt, u, v;
        if (RayTriangle(lo, ld, md.positions[i0], md.positions[i1], md.positions[i2], tt, u, v) && tt >= 0) {
            // Computed from the triangle itself, so it replaces the distance and point derived
            // from Bullet's fraction.
            hit->distance = tt;
            hit->point = origin + d * tt;
        } else {
            // The ray could not be solved against the triangle, so the weights come from the point
            // Bullet found, projected onto the triangle's two edges. A triangle without area gives
            // weights of 0, meaning the first corner's texture coordinate.
            Vec3 lp = t.InverseTransformPoint(hit->point);
            Vec3 e1 = md.positions[i1] - md.positions[i0], e2 = md.positions[i2] - md.positions[i0];
            Vec3 ep = lp - md.positions[i0];
            float d11 = glm::dot(e1, e1), d12 = glm::dot(e1, e2), d22 = glm::dot(e2, e2);
            float p1 = glm::dot(ep, e1), p2 = glm::dot(ep, e2);
            float den = d11 * d22 - d12 * d12;
            u = std::abs(den) > 1e-20f ? (d22 * p1 - d12 * p2) / den : 0;
            v = std::abs(den) > 1e-20f ? (d11 * p2 - d12 * p1) / den : 0;
        }
        hit->triangleIndex = cb.triangle;
        // `u` weighs the second corner and `v` the third, with the rest on the first. This holds
        // because `indices` has the mesh's own corner order, not the flipped one Bullet was given.
        if (!md.uvs.empty()) hit->textureCoord = md.uvs[i0] * (1 - u - v) + md.uvs[i1] * u + md.uvs[i2] * v;
    }
    return true;
}

// ---------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed: components may leave the world during static destruction.
    static PhysicsWorld* w = new PhysicsWorld();
    return *w;
}

void PhysicsWorld::Step(float dt) { impl_->Step(dt); }
void PhysicsWorld::Clear() { impl_->Clear(); }
void PhysicsWorld::Configure(const nlohmann::json& project) { impl_->Configure(project); }
Vec3 PhysicsWorld::gravity() const {
    impl_->EnsureConfigured();
    return impl_->gravity;
}
// The bodies ignore the world's gravity, so the new value reaches each of them through ApplyParams
// at the next Sync. They are woken because a sleeping body would not react to it.
void PhysicsWorld::SetGravity(const Vec3& g) {
    impl_->EnsureConfigured();
    impl_->gravity = g;
    if (impl_->world) impl_->world->setGravity(ToBt(g));
    for (auto& b : impl_->bodies)
        if (b && b->inWorld) b->body->activate(true);
}

PhysicsWorld::Material PhysicsWorld::defaultMaterial() const {
    impl_->EnsureConfigured();
    return impl_->material;
}
// Nothing needs adding again: contacts read the default at the moment Bullet adds a point, so new
// points use the new values.
void PhysicsWorld::SetDefaultMaterial(const Material& m) {
    impl_->EnsureConfigured();
    impl_->material = phys::ClampMaterial(m);
}

// The range is checked first because the layers are used as shift counts and row numbers. Both
// rows are changed to keep the matrix symmetric, and objects already in the world are filtered
// anew.
void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) {
        log::Error("SetLayerCollision: layers " + std::to_string(a) + " and " + std::to_string(b) +
                   " must lie in 0..31");
        return;
    }
    impl_->EnsureConfigured();
    auto& m = impl_->matrix;
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    impl_->RefreshFiltering();
}

// Layers out of range are reported as not colliding, without an error.
bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return false;
    impl_->EnsureConfigured();
    return impl_->LayersCollide(a, b);
}

// Makes all layers collide again, including pairs the project's settings had switched off.
void PhysicsWorld::ResetLayerCollisions() {
    impl_->EnsureConfigured();
    impl_->matrix.fill(0xffffffffu);
    impl_->RefreshFiltering();
}

// Colliders and bodies are counted by their records, so disabled ones are included, while
// `simulated` counts the Bullet objects in the world. Overlaps and contacts are the pairs left by
// the last step.
PhysicsWorld::Stats PhysicsWorld::stats() const {
    Stats s;
    for (auto& c : impl_->colliders) s.colliders += c ? 1 : 0;
    for (auto& b : impl_->bodies) s.bodies += b ? 1 : 0;
    s.simulated = impl_->simulated;
    for (const PairState& p : impl_->pairs) (p.trigger ? s.overlaps : s.contacts)++;
    return s;
}

}  // namespace eng
