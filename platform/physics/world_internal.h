// Inside of the physics module (Bullet types): included by its .cpp files
// only, never by game code.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace eng {

struct Mesh;

namespace phys {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// What a Bullet object stands for (its user pointer).
struct Handle {
    enum Kind : uint8_t { ColliderObject, BodyObject } kind;
    int id;
};

enum class Role : uint8_t {
    None,       // not in the world (disabled, inactive, no shape)
    Static,     // solid collider without a body: its own fixed object
    Trigger,    // trigger: its own object, tested for overlaps after each step
    BodyChild,  // solid collider of a body: part of the body's shape
};

// The parameters a collider's Bullet shape was built from.
struct ShapeKey {
    Collider::Shape kind = Collider::Shape::Box;
    Vec3 dims{0, 0, 0};   // box size; sphere (r); capsule (r, h, dir)
    Vec3 scale{1, 1, 1};  // |lossyScale|
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    bool hull = false;    // mesh as convex hull (under a body)
    bool operator==(const ShapeKey&) const = default;
};

struct MeshData {
    std::vector<Vec3> positions;   // local, unscaled
    std::vector<Vec2> uvs;         // per vertex, may be empty
    std::vector<int> indices;      // as in the mesh (counter-clockwise from outside)
    std::vector<int> btIndices;    // winding flipped for Bullet (its front faces)
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

// One collider pair an overlap test found: the smallest distance of its
// points (only points within the touch distance are kept).
struct OverlapHit {
    uint64_t key = 0;
    int a = -1, b = -1;  // collider ids
    float distance = 0;
};

// A trigger's overlap test against one other Bullet object, kept while
// neither side moved nor changed: the same poses and shapes give the same
// answer, so a trigger and a sleeping or still partner are tested once.
struct OverlapMemo {
    const btCollisionObject* other = nullptr;
    uint64_t selfRev = 0, otherRev = 0, filterRev = 0;
    btTransform selfPose, otherPose;
    uint64_t seenStep = 0;  // the step that last looked for it
    std::vector<OverlapHit> hits;
};

struct ColliderRec {
    int id = -1;
    Ref<Collider> ref;
    Handle handle{Handle::ColliderObject, -1};
    Role role = Role::None;
    int layer = 0;
    int body = -1;            // BodyRec id (BodyChild, or the body a trigger moves with)
    uint64_t version = 0;     // transform version last seen
    bool needsEval = true;    // membership must be looked up again
    bool live = false;        // took part at the last sync
    ShapeKey key;
    // Declared in this order so the object goes before its shape, and the
    // shape before the mesh data it points into.
    std::unique_ptr<MeshData> mesh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // Static (btRigidBody, mass 0) or Trigger
    bool warned = false;      // a bad shape was reported once
    bool promoted = false;    // a static collider that moved: simulated as kinematic from then on
    Vec3 center{0, 0, 0};     // center the pose was computed with
    // BodyChild: pose relative to the body's object (rotated frame, scaled units).
    Vec3 relPos{0, 0, 0};
    Quat relRot{1, 0, 0, 0};
    // Changes whenever its own Bullet object or its shape is made, changed or
    // dropped (a fresh number from Impl::NextRev), so a remembered overlap
    // answer never outlives what it was computed from.
    uint64_t rev = 0;
    // Triggers: the last overlap answer against each broadphase neighbour.
    std::vector<OverlapMemo> memos;
    // The nearest Rigidbody component on the object or an ancestor, as
    // attachedRigidbody() finds it, while the hierarchy and the set of
    // bodies are as they were (Impl::AttachedBody).
    Rigidbody* attached = nullptr;
    bool attachedKnown = false;
    uint64_t attachedHierarchy = 0, attachedBodies = 0;
};


struct BodyRec {
    int id = -1;
    Ref<Rigidbody> ref;
    Handle handle{Handle::BodyObject, -1};
    bool live = false;
    bool inWorld = false;
    bool wasActive = false;     // awake after the previous step
    bool paramsDirty = true;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> placeholder;  // when the body has no solid collider
    std::unique_ptr<btRigidBody> body;              // after the shapes it uses
    std::vector<int> children;  // solid collider ids, in compound child order
    bool solid = false;         // has at least one solid child
    bool kinematic = false;
    bool rebuild = true;
    Vec3 com{0, 0, 0};          // body frame origin from the object's origin (rotated frame)
    uint64_t version = 0;       // transform version after our last sync or write-back
    float mass = -1, drag = -1, angularDrag = -1, dampingDt = -1;
    bool useGravity = true;
    uint32_t constraints = 0xffffffffu;
    Vec3 gravity{0, 0, 0};
    uint64_t rev = 0;           // see ColliderRec::rev
    uint32_t layerBits = 0;     // layers of its children
    uint32_t collideBits = 0;   // layers any child collides with
    // Carrying by its parent (carry.cpp): where the body was last placed
    // (parent and local pose), and the motion the parent gave it since.
    Ref<Transform> carrier;
    Vec3 localPos{0, 0, 0};
    Quat localRot{1, 0, 0, 0};
    bool placed = false;
    bool carryPending = false;  // ancestors moved it since the last step
    btTransform carryFrom;      // body pose before those moves
    btVector3 carryLin{0, 0, 0}, carryAng{0, 0, 0};  // carried velocity in this step
};

// One touching or overlapping pair of colliders in a step.
struct PairState {
    uint64_t key = 0;    // the two collider ids, lower first
    Ref<Collider> a, b;  // a has the lower id
    bool trigger = false;
    int count = 0;                        // contacts used
    std::array<ContactPoint, 4> contacts; // solid: normals towards a
    Vec3 impulse{0, 0, 0};                // solid: on a
};

struct Event {
    enum Kind { TriggerExit, TriggerEnter, TriggerStay, CollisionEnter } kind;
    uint64_t key;
    Ref<Collider> a, b;
    int count = 0;                        // contacts used (collision enter)
    std::array<ContactPoint, 4> contacts; // normals towards a
    Vec3 impulse{0, 0, 0};                // on a
};

class Dispatcher;
class OverlapFilter;
class JointSet;

// A trigger test's plain cases (overlap.cpp): Apart (farther than `touch`),
// Overlap (inside each other), or Unsure: near the boundary, or shapes it
// does not tell, for Bullet's exact test to decide.
enum class Quick { Apart, Overlap, Unsure };
Quick QuickOverlap(const btCollisionShape& trigger, const btTransform& triggerPose, const btCollisionShape& other,
                   const btTransform& otherPose, float touch);

// The dynamics world: Bullet's, with the carried motion of bodies taken off
// before poses are integrated (carry.cpp).
std::unique_ptr<btDiscreteDynamicsWorld> MakeWorld(PhysicsWorld::Impl& w, btDispatcher* dispatcher,
                                                   btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                                                   btCollisionConfiguration* config);

// The world in use (set while one exists).
extern PhysicsWorld::Impl* g_impl;
// The collider a Bullet wrapper stands for (walking up through compound
// children and mesh triangles), -1 for none.
int ColliderIdOf(const btCollisionObjectWrapper* w);

// Friction, bounciness and rolling friction of a contact from its two
// colliders (materials.cpp).
void InstallMaterialCallback();
// Marks a Bullet object so the material callback sees its contacts.
void UseColliderMaterials(btCollisionObject& o);
// project.json "defaultMaterial": {"friction": f, "bounciness": b,
// "rollingFriction": r}; bad entries are logged and leave the value as it was.
void ReadMaterial(const nlohmann::json& j, PhysicsWorld::Material& m);
PhysicsWorld::Material ClampMaterial(PhysicsWorld::Material m);

}  // namespace phys

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    // --- registration (components call these) ---
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);

    // --- per step ---
    void Step(float dt);
    void Sync(float dt, bool step);  // step=false: for queries (no forces)
    void Clear();
    void EnsureWorld();
    void Configure(const nlohmann::json& project);
    void EnsureConfigured();
    // Re-filters every pair after a change of the layer matrix.
    void RefreshFiltering();

    // --- queries ---
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask, QueryTriggers triggers,
                 RaycastHit* hit);
    btRigidBody* BulletBody(const Rigidbody& rb) const;
    // The record of a registered body, or nullptr.
    const phys::BodyRec* Record(const Rigidbody& rb) const {
        return rb.slot_ >= 0 && rb.slot_ < static_cast<int>(bodies.size()) ? bodies[rb.slot_].get() : nullptr;
    }
    // The joints (joint.cpp), made by the first joint that registers.
    phys::JointSet& Joints();
    std::unique_ptr<phys::JointSet> jointSet;
    bool LayersCollide(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }

    // Broadphase rule for two Bullet objects.
    bool PairAllowed(const phys::Handle& h0, const phys::Handle& h1) const;
    // The collider a Bullet shape stands for (-1 for none).
    phys::ColliderRec* ColliderOf(int id) const {
        return id >= 0 && id < static_cast<int>(colliders.size()) ? colliders[id].get() : nullptr;
    }

    // --- state ---
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<phys::Dispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<phys::OverlapFilter> filter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<phys::ColliderRec>> colliders;
    std::vector<int> freeColliders;
    std::vector<std::unique_ptr<phys::BodyRec>> bodies;
    std::vector<int> freeBodies;
    bool membershipDirty = true;

    Vec3 gravity{0, -9.81f, 0};
    PhysicsWorld::Material material;  // colliders' default
    std::array<uint32_t, 32> matrix;
    bool configured = false;

    std::vector<phys::PairState> pairs;  // after the last step, sorted by key
    const phys::PairState* FindPair(uint64_t key) const;
    int simulated = 0;
    // Scratch, reused every step.
    std::vector<phys::PairState> cur;
    std::vector<phys::Event> events;
    std::vector<btCollisionObject*> candidates;
    std::vector<std::pair<int, phys::BodyRec*>> moving;
    std::vector<int> carried;  // bodies carried in the current step
    std::vector<phys::OverlapHit> hits;  // points of one overlap test
    std::vector<uint32_t> order;         // sorting `cur` by key, stably
    std::vector<phys::PairState> sorted;
    Collision collision;                 // handed to OnCollisionEnter (reused)

    // Revisions (see ColliderRec::rev): every change of a Bullet object or
    // shape takes a fresh number; `filterRev` moves with the layer matrix.
    uint64_t revCounter = 0;
    uint64_t NextRev() { return ++revCounter; }
    uint64_t filterRev = 1;
    uint64_t stepCount = 0;
    // Bumped when a Rigidbody registers or leaves: with the hierarchy's
    // version it tells when a collider's attachedRigidbody() may differ.
    uint64_t bodiesVersion = 0;
    uint64_t hierarchySeen = 0;  // Transform::hierarchyVersion() at the last sync
    bool hierarchyChanged = true;  // some transform changed parent since the last sync
    // attachedRigidbody() of a registered collider, remembered until the
    // hierarchy or the set of bodies changes.
    Rigidbody* AttachedBody(phys::ColliderRec& c, const Collider& col);

    // --- carried bodies (carry.cpp) ---
    // The transform of dynamic body `b` moved since the last sync: notes
    // whether its ancestors moved it (a carry) or it was written (a teleport).
    void NoteMove(phys::BodyRec& b, const Transform& t);
    // Remembers the body's parent and local pose as placed now.
    void RememberPlacement(phys::BodyRec& b, const Transform& t);
    // Before a step: gives a carried body the velocity of its carried motion.
    void BeginCarry(phys::BodyRec& b, float dt);
    // Inside the step, after the solver: takes the carried velocity off again.
    void EndCarry();

private:
    void ConfigureFrom(const nlohmann::json& project);
    void SyncCollider(phys::ColliderRec& c);
    // The collider's settings are those its Bullet object was built with.
    bool SameSettings(const phys::ColliderRec& c, const Collider& col) const;
    void SyncBody(phys::BodyRec& b, float dt, bool step);
    void Detach(phys::ColliderRec& c, bool purgePairs);
    void Attach(phys::ColliderRec& c, phys::Role role, phys::BodyRec* body, Collider& col);
    bool BuildShape(phys::ColliderRec& c, const phys::ShapeKey& key, Collider& col);
    void PlaceOwnObject(phys::ColliderRec& c, Collider& col);
    void DropBody(phys::BodyRec& b);
    void Unshape(phys::BodyRec& b);
    void Rebuild(phys::BodyRec& b, Rigidbody& rb);
    void ApplyParams(phys::BodyRec& b, Rigidbody& rb, float dt);
    void RemoveObject(btCollisionObject* o);
    void AddObject(btCollisionObject* o);
    void WakeAround(const btCollisionObject* o);
    void PurgePairs(int colliderId);
    phys::BodyRec* FindBody(const Collider& col) const;
    btTransform ColliderPose(const Collider& col) const;
    btTransform BodyPose(const phys::BodyRec& b, const Transform& t) const;
    void WriteBack();
    void SyncTriggerPoses();
    void Detect();
    void Deliver(const std::vector<phys::Event>& events);
};

}  // namespace eng
