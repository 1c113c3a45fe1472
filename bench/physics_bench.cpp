// Physics cost: the seam against a bare Bullet world of the same bodies, and
// ray casts against a 5,000-triangle mesh collider.
//
//   build-x/bench/physics_bench --benchmark_min_time=0.5
// Compare BM_SeamDrop60 with BM_BareBulletDrop60 (same scene, same steps):
// the ratio is the seam's overhead (sync, write-back, exact trigger tests,
// contact tracking and callbacks).
//
// BM_AnchorScene (a tray with 12 capsules, a kinematic stick sweeping through
// them and 4 triggers) and BM_PillboxLevelFrame (the shipped pill-box level
// played by its bot, whole frames of the game) time a bare Bullet world of
// the same bodies in the same run and print the ratio to it (`x_bare`).
// Instruction counts: bench/physics_instructions.sh (callgrind).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else  // without valgrind's headers the counts are simply not marked
#define CALLGRIND_TOGGLE_COLLECT
// Evaluates the label without dumping it, so the snprintf'd buffers in CountInstructions still
// count as used and the calls remain valid statements.
#define CALLGRIND_DUMP_STATS_AT(label) (void)(label)
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_internal.h"
#include "platform/render/mesh.h"
#include "platform/runtime/runtime.h"
#if TA_PHYSICS_BENCH_LEVEL
#include "app/bots/bot_runner.h"
#include "app/game_modules.h"
#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "platform/core/assets.h"
#include "platform/data/asset_db.h"
#include "platform/render/camera.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#endif

using namespace eng;

namespace {

constexpr int kBoxes = 60;
constexpr int kTriggers = 10;
constexpr int kStepsPerDrop = 100;  // 2 s: the boxes fall through the triggers and settle
constexpr float kBox = 0.4f;

// Ten layers of six boxes, 0.6 apart in height and 1.0 in x, so the 0.4 cubes start clear of one
// another. The pair (i % 6, i % 5) repeats after 30 boxes; the last term moves the second thirty
// 0.3 along z so that they do not fall in exactly the same columns. Box 37, for example, starts at
// x = -1.5, y = 7.6, z = 0.1.
Vec3 BoxStart(int i) { return {-2.5f + (i % 6) * 1.0f, 4.f + (i / 6) * 0.6f, -2.f + (i % 5) * 0.9f + (i / 30) * 0.3f}; }
// Two rows of five at z = -1 and z = 1, level at y = 2.5: under the lowest box at y = 4 and above
// the table top at 0.25, so falling boxes pass through them. With a width of 0.9 and a spacing of
// 1.0, neighbours in a row leave a gap of 0.1.
Vec3 TriggerAt(int i) { return {-2.f + (i % 5) * 1.0f, 2.5f, (i / 5) ? 1.f : -1.f}; }

// Counts what it hears, so delivery is part of the cost.
class Counter : public Component {
public:
    // Runs on over the whole life of the object. Nothing sets it back between iterations, so
    // readers divide by the iterations or steps that were run.
    int n = 0;
    void OnTriggerEnter(Collider&) override { ++n; }
    void OnTriggerStay(Collider&) override { ++n; }
    void OnTriggerExit(Collider&) override { ++n; }
    void OnCollisionEnter(const Collision&) override { ++n; }
};

}  // namespace

// Builds the scene once and drops the same boxes again in each iteration, so setup stays out of
// the timed loop while the reset of the 60 bodies is part of it. BM_BareBulletDrop60 resets its
// boxes inside its loop as well, which keeps the two comparable. Sizes, positions, gravity and
// step length here must be changed together with the ones there.
static void BM_SeamDrop60(benchmark::State& state) {
    Clock::Reset();
    Runtime rt;
    Scene& s = rt.NewEmptyScene("bench");
    PhysicsWorld::Get().Configure(nlohmann::json::object());
    PhysicsWorld::Get().SetGravity({0, -9.81f, 0});
    auto& table = s.CreateObject("Table");
    table.transform().SetPosition({0, 0, 0});
    table.AddComponent<BoxCollider>().size = {8, 0.5f, 8};
    int heard = 0;
    std::vector<Counter*> counters;
    for (int i = 0; i < kTriggers; ++i) {
        auto& t = s.CreateObject("Trigger" + std::to_string(i));
        t.transform().SetPosition(TriggerAt(i));
        auto& c = t.AddComponent<BoxCollider>();
        c.size = {0.9f, 0.3f, 1.5f};
        c.isTrigger = true;
        // The plain pointer stays usable because the scene owns the component and `rt`, declared
        // above, outlives the list.
        counters.push_back(&t.AddComponent<Counter>());
    }
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < kBoxes; ++i) {
        auto& b = s.CreateObject("Box" + std::to_string(i));
        b.transform().SetPosition(BoxStart(i));
        b.AddComponent<BoxCollider>().size = Vec3(kBox);
        bodies.push_back(&b.AddComponent<Rigidbody>());
    }
    for (auto _ : state) {
        for (int i = 0; i < kBoxes; ++i) {
            bodies[i]->transform().SetPositionAndRotation(BoxStart(i), Quat(1, 0, 0, 0));
            // Moving a box does not take away the speed it had at the end of the last drop. Both
            // velocities are cleared so that each drop starts from rest.
            bodies[i]->SetVelocity({0, 0, 0});
            bodies[i]->SetAngularVelocity({0, 0, 0});
        }
        for (int k = 0; k < kStepsPerDrop; ++k) PhysicsWorld::Get().Step(0.02f);
    }
    for (Counter* c : counters) heard += c->n;
    state.SetItemsProcessed(state.iterations() * kStepsPerDrop);
    // `heard` is the sum over all iterations of this run; kAvgIterations divides it by their
    // number, giving callbacks for one drop.
    state.counters["callbacks/drop"] = benchmark::Counter(heard, benchmark::Counter::kAvgIterations);
    // Steps are scaled to millions, turned into a rate per second and then inverted, which gives
    // microseconds per step. With 10 iterations, 1000 steps become 0.001; over 0.05 s the rate is
    // 0.02, and its inverse is 50 us.
    state.counters["step_us"] = benchmark::Counter(state.iterations() * kStepsPerDrop * 1e-6,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SeamDrop60)->Unit(benchmark::kMillisecond);

// The same drop written straight against Bullet, with the shapes shared between bodies and no
// motion states. The order of the locals matters: the world refers to the dispatcher, broadphase,
// solver and configuration, so they are declared first and destroyed after it.
static void BM_BareBulletDrop60(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});

    // Bullet takes half extents, so this is the 8 x 0.5 x 8 table of the seam's scene. The trigger
    // and box shapes below are halved in the same way.
    btBoxShape tableShape({4, 0.25f, 4});
    tableShape.setMargin(0.04f);
    // A mass of 0 makes the body static in Bullet; no inertia is needed for it.
    btRigidBody::btRigidBodyConstructionInfo tci(0, nullptr, &tableShape);
    tci.m_friction = 0.6f;
    btRigidBody table(tci);
    world.addRigidBody(&table);

    btBoxShape triggerShape({0.45f, 0.15f, 0.75f});
    triggerShape.setMargin(0.03f);
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    for (int i = 0; i < kTriggers; ++i) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&triggerShape);
        // NO_CONTACT_RESPONSE lets the boxes fall through while Bullet still finds the overlaps,
        // so the narrow phase for the triggers is part of the baseline.
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        Vec3 p = TriggerAt(i);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
        world.addCollisionObject(o.get());
        triggers.push_back(std::move(o));
    }

    btBoxShape boxShape({kBox / 2, kBox / 2, kBox / 2});
    boxShape.setMargin(0.04f);
    btVector3 inertia;
    // Without this the inertia passed to the bodies would be unset. For a cube of side 0.4 and
    // mass 1 it comes to (0.16 + 0.16) / 12, about 0.027 on each axis.
    boxShape.calculateLocalInertia(1, inertia);
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, &boxShape, inertia);
        ci.m_friction = 0.6f;
        Vec3 p = BoxStart(i);
        ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z});
        auto b = std::make_unique<btRigidBody>(ci);
        // Lower than Bullet's own defaults (0.8 and 1.0), so a box has to be nearly still before
        // it may fall asleep. That changes how many boxes are simulated late in the drop, and with
        // it the cost of a step.
        b->setSleepingThresholds(0.1f, 0.1f);
        world.addRigidBody(b.get());
        boxes.push_back(std::move(b));
    }
    for (auto _ : state) {
        for (int i = 0; i < kBoxes; ++i) {
            Vec3 p = BoxStart(i);
            btTransform t(btQuaternion::getIdentity(), {p.x, p.y, p.z});
            boxes[i]->setWorldTransform(t);
            // Bullet holds this pose apart from the world transform; left alone, it would still
            // say where the box lay at the end of the last drop.
            boxes[i]->setInterpolationWorldTransform(t);
            boxes[i]->setLinearVelocity({0, 0, 0});
            boxes[i]->setAngularVelocity({0, 0, 0});
            // A box that fell asleep on the table is not woken by a new transform. Without this
            // call it would hang at its start position and the later drops would cost too little.
            boxes[i]->activate(true);
        }
        // With 0 as the maximum of substeps Bullet takes exactly one step of the length given,
        // rather than dividing the time into its fixed 1/60 s steps. One call is therefore one
        // physics step, as in the seam's loop.
        for (int k = 0; k < kStepsPerDrop; ++k) world.stepSimulation(0.02f, 0);
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerDrop);
    state.counters["step_us"] = benchmark::Counter(state.iterations() * kStepsPerDrop * 1e-6,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The bodies were declared after the world and so are destroyed before it. They have to be
    // taken out while both exist, or the world's destructor would walk over freed objects.
    for (auto& b : boxes) world.removeRigidBody(b.get());
    for (auto& o : triggers) world.removeCollisionObject(o.get());
    world.removeRigidBody(&table);
}
BENCHMARK(BM_BareBulletDrop60)->Unit(benchmark::kMillisecond);

// A bumpy 50 x 50 grid: 5,000 triangles with texture coordinates.
static std::shared_ptr<Mesh> Terrain() {
    // 51 x 51 vertices over x and z from -10 to 10, with heights within 0.4 of zero; the 50 x 50
    // cells give two triangles each.
    auto m = std::make_shared<Mesh>();
    m->name = "bench-terrain";
    const int n = 50;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            float fx = x / float(n), fz = z / float(n);
            m->positions.push_back({fx * 20 - 10, 0.4f * std::sin(fx * 12) * std::cos(fz * 9), fz * 20 - 10});
            m->uvs.push_back({fx, fz});
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // A row holds n + 1 = 51 vertices, so `c` lies one row further along z than `a`. For x
            // = 2, z = 1 the corners are a = 53, b = 54, c = 104 and d = 105.
            uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            // Counter-clockwise seen from above (+Y) in the engine's left-handed space.
            m->indices.insert(m->indices.end(), {a, b, c, b, d, c});
        }
    return m;
}

static void BM_RaycastMesh5000(benchmark::State& state) {
    Clock::Reset();
    Runtime rt;
    Scene& s = rt.NewEmptyScene("rays");
    PhysicsWorld::Get().Configure(nlohmann::json::object());
    auto& ground = s.CreateObject("Terrain");
    auto mesh = Terrain();
    ground.AddComponent<MeshCollider>().mesh = mesh;
    // A fixed seed casts the same set of rays in each run, so results can be compared.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xz(-9.5f, 9.5f), tilt(-0.3f, 0.3f);
    std::vector<std::pair<Vec3, Vec3>> rays(1024);
    // Rays start 5 above the middle plane and drift at most 0.3 sideways for each unit they fall.
    // Near the border, which is only 0.5 beyond the outermost starts, that can carry a ray off the
    // grid, so `hit%` may stay under 100. The directions are not of unit length.
    for (auto& r : rays) r = {{xz(rng), 5, xz(rng)}, {tilt(rng), -1, tilt(rng)}};
    size_t i = 0, hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        // The mask wraps the index round the 1024 rays and works because that number is a power of
        // two; change both together.
        auto& r = rays[i++ & 1023];
        hits += Physics::Raycast(r.first, r.second, hit, 20.f);
        benchmark::DoNotOptimize(hit.textureCoord);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit%"] = 100.0 * hits / std::max<size_t>(1, state.iterations());
    state.counters["triangles"] = static_cast<double>(mesh->triangleCount());
}
BENCHMARK(BM_RaycastMesh5000);

// ---------------------------------------------------------------------------
// Ratios to bare Bullet: a plain Bullet world holding copies of the bodies of
// our world (same shapes, poses, masses, materials, damping, sleeping), with
// Bullet's own narrow phase for the triggers.

namespace {

using Clock_ = std::chrono::steady_clock;
double Seconds(Clock_::time_point a, Clock_::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A self-contained Bullet world. Members are built in order, and the dispatcher and the world keep
// the addresses of earlier ones, so the order must stay and the struct is held by pointer rather
// than moved. `objects`, `start` and `speed` are parallel arrays: entry i of each belongs to the
// same body.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btTransform> start;                   // poses when copied
    std::vector<std::pair<btVector3, btVector3>> speed;  // velocities when copied
    // `objects` is declared after `world` and is freed first, so the bodies must leave the world
    // here.
    ~BareWorld() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    // Puts the dynamic bodies back to the pose and speed they were copied with and wakes them.
    // Static and kinematic bodies are passed over, so whoever moves a kinematic one has to place
    // it again, as RunBareAnchor does at its first step.
    void Reset() {
        for (size_t i = 0; i < objects.size(); ++i) {
            auto* rb = btRigidBody::upcast(objects[i].get());
            if (!rb || rb->isStaticOrKinematicObject()) continue;
            rb->setWorldTransform(start[i]);
            rb->setInterpolationWorldTransform(start[i]);
            rb->setLinearVelocity(speed[i].first);
            rb->setAngularVelocity(speed[i].second);
            rb->activate(true);
        }
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i) world.stepSimulation(0.02f, 0);
    }
};

// Copies the bodies of the running world. Shapes are shared: step the copy
// before our world runs again (it may rebuild them).
std::unique_ptr<BareWorld> MirrorOfWorld() {
    auto bare = std::make_unique<BareWorld>();
    PhysicsWorld::Impl& w = PhysicsWorld::Get().impl();
    // Set before bodies are added, because Bullet hands the world's gravity to a dynamic body on
    // adding.
    bare->world.setGravity(w.world->getGravity());
    const btCollisionObjectArray& all = w.world->getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
        btCollisionObject* o = all[i];
        // The flag asks Bullet to call the global contact-added callback. It is dropped so that
        // contacts between the copies do not run the seam's code and count as bare Bullet cost.
        const int flags = o->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        std::unique_ptr<btCollisionObject> copy;
        if (auto* rb = btRigidBody::upcast(o)) {
            // Bullet stores the inverse: 0.25 gives a mass of 4, while 0 (a body that forces
            // cannot move) stays 0 and avoids the division.
            const float mass = rb->getInvMass() > 0 ? 1.f / rb->getInvMass() : 0.f;
            btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, rb->getCollisionShape(), rb->getLocalInertia());
            ci.m_startWorldTransform = rb->getWorldTransform();
            ci.m_friction = rb->getFriction();
            ci.m_rollingFriction = rb->getRollingFriction();
            ci.m_restitution = rb->getRestitution();
            auto body = std::make_unique<btRigidBody>(ci);
            // The constructor marks a body of mass 0 as static, so the real flags, kinematic among
            // them, are written over that. This has to come before addRigidBody, which treats
            // static, kinematic and dynamic bodies differently.
            body->setCollisionFlags(flags);
            body->setFlags(rb->getFlags());
            body->setDamping(rb->getLinearDamping(), rb->getAngularDamping());
            body->setSleepingThresholds(rb->getLinearSleepingThreshold(), rb->getAngularSleepingThreshold());
            body->setLinearFactor(rb->getLinearFactor());
            body->setAngularFactor(rb->getAngularFactor());
            body->setLinearVelocity(rb->getLinearVelocity());
            body->setAngularVelocity(rb->getAngularVelocity());
            bare->world.addRigidBody(body.get());
            // Must follow addRigidBody, which may have replaced the body's gravity with the
            // world's.
            body->setGravity(rb->getGravity());
            // Sleeping bodies stay asleep in the copy, so both worlds start with the same work.
            // The forced form is used because the plain setter refuses to leave some states.
            body->forceActivationState(rb->getActivationState());
            copy = std::move(body);
        } else {
            copy = std::make_unique<btCollisionObject>();
            copy->setCollisionShape(o->getCollisionShape());
            copy->setCollisionFlags(flags);
            copy->setWorldTransform(o->getWorldTransform());
            bare->world.addCollisionObject(copy.get());
        }
        // Recorded for static objects and triggers too, although Reset skips them, to keep the
        // indices in line with `objects`.
        bare->start.push_back(o->getWorldTransform());
        auto* rb = btRigidBody::upcast(o);
        bare->speed.emplace_back(rb ? rb->getLinearVelocity() : btVector3(0, 0, 0),
                                 rb ? rb->getAngularVelocity() : btVector3(0, 0, 0));
        bare->objects.push_back(std::move(copy));
    }
    return bare;
}

// The anchor scene: a tray with rails and end walls, 12 capsule cartridges
// lying on it, a kinematic stick sweeping along it through them (as the
// player's push does), two compartment triggers at the ends and two mouth
// triggers in front of them; the triggers' objects hear every callback.
constexpr int kCapsules = 12;
constexpr int kAnchorSteps = 250;  // 5 s: two sweeps of the stick

// Two rows of six at z = 0.3 and -0.3. The height 0.16 is the floor's top at 0.1 plus the
// capsule's radius of 0.06, so they start just touching the floor.
Vec3 CapsuleStart(int i) { return {-1.25f + 0.5f * (i % 6), 0.16f, i < 6 ? 0.3f : -0.3f}; }
// A sine along x with a reach of 1.7 and a period of 2.5 s. Step 31 (0.62 s) is close to the
// right-hand end, and step 250 is back at x = 0. At its fastest the stick moves about 0.085 a
// step, less than the 0.12 thickness of a capsule.
Vec3 StickAt(int step) {
    const float t = step * 0.02f;
    return {1.7f * std::sin(t * 2.f * 3.14159265f / 2.5f), 0.2f, 0};
}

// Owns the runtime, while the other members point into its scene. It works through the shared
// PhysicsWorld::Get(), so it must be gone before another scene uses that world; CountInstructions
// gives it a scope of its own for this.
struct Anchor {
    std::unique_ptr<Runtime> rt;
    std::vector<Rigidbody*> capsules;
    Transform* stick = nullptr;
    std::vector<Counter*> counters;

    Anchor() {
        Clock::Reset();
        rt = std::make_unique<Runtime>();
        Scene& s = rt->NewEmptyScene("anchor");
        PhysicsWorld::Get().Configure(nlohmann::json::object());
        PhysicsWorld::Get().SetGravity({0, -9.81f, 0});
        auto box = [&](const char* name, Vec3 at, Vec3 size, bool trigger) -> GameObject& {
            auto& go = s.CreateObject(name);
            go.transform().SetPosition(at);
            auto& c = go.AddComponent<BoxCollider>();
            c.size = size;
            c.isTrigger = trigger;
            return go;
        };
        box("Floor", {0, 0, 0}, {4.2f, 0.2f, 1.6f}, false);
        box("RailBack", {0, 0.25f, 0.8f}, {4.2f, 0.3f, 0.1f}, false);
        box("RailFront", {0, 0.25f, -0.8f}, {4.2f, 0.3f, 0.1f}, false);
        box("EndLeft", {-2.1f, 0.25f, 0}, {0.1f, 0.3f, 1.6f}, false);
        box("EndRight", {2.1f, 0.25f, 0}, {0.1f, 0.3f, 1.6f}, false);
        for (float x : {-1.75f, 1.75f}) counters.push_back(&box("Compartment", {x, 0.25f, 0}, {0.6f, 0.3f, 1.4f}, true).AddComponent<Counter>());
        // The mouths span 1.2 to 1.4 on either side, so the four outermost capsules, at x = -1.25
        // and 1.25, start inside them.
        for (float x : {-1.3f, 1.3f}) counters.push_back(&box("Mouth", {x, 0.25f, 0}, {0.2f, 0.3f, 1.4f}, true).AddComponent<Counter>());
        for (int i = 0; i < kCapsules; ++i) {
            auto& go = s.CreateObject("Cartridge" + std::to_string(i));
            go.transform().SetPosition(CapsuleStart(i));
            auto& c = go.AddComponent<CapsuleCollider>();
            c.radius = 0.06f;
            c.height = 0.32f;
            c.direction = 2;
            c.rollingFriction = 0.01f;
            capsules.push_back(&go.AddComponent<Rigidbody>());
        }
        auto& st = s.CreateObject("Stick");
        st.transform().SetPosition(StickAt(0));
        st.AddComponent<BoxCollider>().size = {0.08f, 0.25f, 1.2f};
        st.AddComponent<Rigidbody>().isKinematic = true;
        stick = &st.transform();
        PhysicsWorld::Get().Step(0.02f);  // in the world, for the copy
    }
    void Reset() {
        for (int i = 0; i < kCapsules; ++i) {
            capsules[i]->transform().SetPositionAndRotation(CapsuleStart(i), Quat(1, 0, 0, 0));
            capsules[i]->SetVelocity({0, 0, 0});
            capsules[i]->SetAngularVelocity({0, 0, 0});
        }
        // Run begins at step 1, so step 0 is set here.
        stick->SetPosition(StickAt(0));
    }
    void Run(int steps) {
        for (int k = 1; k <= steps; ++k) {
            // The stick is moved before the step, so the step sees the new pose. RunBareAnchor
            // uses the same order and the same k, which keeps the two sticks together.
            stick->SetPosition(StickAt(k));
            PhysicsWorld::Get().Step(0.02f);
        }
    }
    int heard() const {
        int n = 0;
        for (const Counter* c : counters) n += c->n;
        return n;
    }
};

// The stick's copy in the bare world: the kinematic body whose pose is the stick's.
btRigidBody* KinematicCopy(BareWorld& bare) {
    // Takes the first kinematic body found, which is enough because the anchor scene has a single
    // one. RunBareAnchor uses the result without a check, so the scene must contain it.
    for (auto& o : bare.objects)
        if (auto* rb = btRigidBody::upcast(o.get()); rb && rb->isKinematicObject()) return rb;
    return nullptr;
}

void RunBareAnchor(BareWorld& bare, btRigidBody* stick, int steps) {
    for (int k = 1; k <= steps; ++k) {
        const Vec3 p = StickAt(k);
        stick->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
        bare.world.stepSimulation(0.02f, 0);
    }
}

}  // namespace

// Runs the seam and the bare copy in turn within each iteration, so a change in the machine's
// speed during the run touches both and largely cancels in `x_bare`.
static void BM_AnchorScene(benchmark::State& state) {
    Anchor a;
    // Declared after `a` and so destroyed before it, as the copy borrows its collision shapes.
    auto bare = MirrorOfWorld();
    btRigidBody* bareStick = KinematicCopy(*bare);
    double seam = 0, plain = 0;
    for (auto _ : state) {
        a.Reset();
        auto t0 = Clock_::now();
        a.Run(kAnchorSteps);
        auto t1 = Clock_::now();
        bare->Reset();
        RunBareAnchor(*bare, bareStick, kAnchorSteps);
        auto t2 = Clock_::now();
        seam += Seconds(t0, t1);
        plain += Seconds(t1, t2);
        // With manual timing this is the time the benchmark reports: the seam alone. The bare run
        // shows up in the counters instead.
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double steps = static_cast<double>(state.iterations()) * kAnchorSteps;
    state.counters["step_us"] = seam / steps * 1e6;
    state.counters["bare_step_us"] = plain / steps * 1e6;
    state.counters["x_bare"] = plain > 0 ? seam / plain : 0;
    state.counters["callbacks/step"] = a.heard() / steps;
}
BENCHMARK(BM_AnchorScene)->Unit(benchmark::kMillisecond)->UseManualTime();

#if TA_PHYSICS_BENCH_LEVEL
namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kRoundFrames = 60;  // 50 physics steps

// The main scene playing the pill-box level in test mode, with its bot.
struct PillboxRun {
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<BotRunner> bot;
    uint64_t seed = 1;

    // Setup for the whole process. The flag is needed because Start runs again for each new
    // benchmark run and after each finished game.
    static void SetUpOnce() {
        static bool done = false;
        if (done) return;
        done = true;
        log::SetConsoleEnabled(false);
        Preferences::Open("");  // in memory
        SetUserDataDir("/tmp/ta-physics-bench");
        Screen::SetSize(1080, 1920);
        RegisterGameModules();
        data::Install();
    }
    // Starts a fresh game, also used to replace one that has ended. Returns false with the reason
    // in `err` if the scene does not load. The seed goes up by one each time, so games in a run
    // differ while the sequence, starting from 1, stays the same.
    bool Start(std::string& err) {
        SetUpOnce();
        Clock::Reset();
        InputSystem::Get().Reset();
        rt = std::make_unique<Runtime>();
        // Installed before LoadScene, so the level list is already replaced with the pill-box
        // level when the scene starts to play.
        rt->onSceneLoaded = [](Scene& scene) {
            if (auto* lm = scene.FindObjectOfType<LevelManager>()) {
                lm->testMode = true;
                lm->levels = {Assets::Get<Level>("levels/pillbox")};
                lm->currentLevelIndex = 0;
            }
        };
        if (!rt->LoadScene("scenes/main", err)) return false;
        bot = std::make_unique<BotRunner>(false, seed++);
        for (int i = 0; i < 60; ++i) Frame(nullptr);  // start tapped, the level in play
        return true;
    }
    // One frame of the game; the bot's own thinking is not counted.
    bool Frame(double* seconds) {
        bot->BeforeFrame();
        auto t0 = Clock_::now();
        // The macro flips collection on or off, so the two calls must stay a pair round the frame;
        // a lone one would invert what is counted from then on.
        if (seconds) CALLGRIND_TOGGLE_COLLECT;
        rt->Frame(kFrame);
        if (seconds) CALLGRIND_TOGGLE_COLLECT;
        if (seconds) *seconds += Seconds(t0, Clock_::now());
        return bot->AfterFrame() == BotRunner::Outcome::Playing;
    }
};

}  // namespace

static void BM_PillboxLevelFrame(benchmark::State& state) {
    PillboxRun run;
    std::string err;
    if (!run.Start(err)) return state.SkipWithError(err.c_str());
    double level = 0, plain = 0;
    int frames = 0;
    for (auto _ : state) {
        double round = 0;
        bool playing = true;
        // Stops early when the game ends; `frames` includes the frame that ended it.
        for (int i = 0; i < kRoundFrames && playing; ++i, ++frames) playing = run.Frame(&round);
        // The same bodies as they are now (copied after the frames: the level
        // may rebuild shapes, which the copy shares).
        auto bare = MirrorOfWorld();
        auto t0 = Clock_::now();
        // 60 * 5 / 6 = 50 steps of 0.02 s, the same second of simulated time as 60 frames. The
        // division is in integers, so kRoundFrames should stay a multiple of 6.
        bare->Step(kRoundFrames * 5 / 6);
        plain += Seconds(t0, Clock_::now());
        level += round;
        state.SetIterationTime(round);
        if (!playing) {
            state.PauseTiming();
            if (!run.Start(err)) return state.SkipWithError(err.c_str());
            state.ResumeTiming();
        }
    }
    state.counters["frame_us"] = level / std::max(frames, 1) * 1e6;
    state.counters["bare_us"] = plain / std::max(frames, 1) * 1e6;  // per frame: 5 steps in 6 frames
    state.counters["x_bare"] = plain > 0 ? level / plain : 0;
}
BENCHMARK(BM_PillboxLevelFrame)->Unit(benchmark::kMillisecond)->UseManualTime();
#endif

// --instructions: fixed runs for callgrind (bench/physics_instructions.sh),
// each part dumped under its own name with the count of what it ran.
static int CountInstructions() {
    char label[96];
    {
        Anchor a;
        auto bare = MirrorOfWorld();
        btRigidBody* bareStick = KinematicCopy(*bare);
        a.Run(kAnchorSteps);  // warm
        for (int round = 0; round < 2; ++round) {
            a.Reset();
            CALLGRIND_TOGGLE_COLLECT;
            a.Run(kAnchorSteps);
            CALLGRIND_TOGGLE_COLLECT;
            std::snprintf(label, sizeof label, "anchor-seam steps=%d", kAnchorSteps);
            CALLGRIND_DUMP_STATS_AT(label);
            bare->Reset();
            CALLGRIND_TOGGLE_COLLECT;
            RunBareAnchor(*bare, bareStick, kAnchorSteps);
            CALLGRIND_TOGGLE_COLLECT;
            std::snprintf(label, sizeof label, "anchor-bare steps=%d", kAnchorSteps);
            CALLGRIND_DUMP_STATS_AT(label);
        }
    }
#if TA_PHYSICS_BENCH_LEVEL
    PillboxRun run;
    std::string err;
    if (!run.Start(err)) return std::fprintf(stderr, "%s\n", err.c_str()), 1;
    for (int round = 0; round < 20; ++round) {
        // The value is not read. Passing a non-null pointer is what makes Frame switch collection
        // on.
        double unused = 0;
        int frames = 0;
        bool playing = true;
        for (; frames < kRoundFrames && playing; ++frames) playing = run.Frame(&unused);
        std::snprintf(label, sizeof label, "level-frame frames=%d", frames);
        CALLGRIND_DUMP_STATS_AT(label);
        auto bare = MirrorOfWorld();
        CALLGRIND_TOGGLE_COLLECT;
        bare->Step(kRoundFrames * 5 / 6);
        CALLGRIND_TOGGLE_COLLECT;
        // The copy runs a full round's 50 steps even when the game ended early, so the label gives
        // kRoundFrames rather than `frames`.
        std::snprintf(label, sizeof label, "level-bare frames=%d", kRoundFrames);
        CALLGRIND_DUMP_STATS_AT(label);
        if (!playing && !run.Start(err)) return std::fprintf(stderr, "%s\n", err.c_str()), 1;
    }
#endif
    return 0;
}

int main(int argc, char** argv) {
    // Looked for before the library sees the arguments, since --instructions is not one of its
    // flags and replaces the benchmarks altogether.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--instructions") return CountInstructions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
