// Physics cost: the seam against a bare Bullet world of the same bodies, and
// ray casts against a 5,000-triangle mesh collider.
//
//   build-x/bench/physics_bench --benchmark_min_time=0.5
// Compare BM_SeamDrop60 with BM_BareBulletDrop60 (same scene, same steps):
// the ratio is the seam's overhead (sync, write-back, exact trigger tests,
// contact tracking and callbacks).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh.h"
#include "platform/runtime/runtime.h"

using namespace eng;

namespace {

constexpr int kBoxes = 60;
constexpr int kTriggers = 10;
constexpr int kStepsPerDrop = 100;  // 2 s: the boxes fall through the triggers and settle
constexpr float kBox = 0.4f;

Vec3 BoxStart(int i) { return {-2.5f + (i % 6) * 1.0f, 4.f + (i / 6) * 0.6f, -2.f + (i % 5) * 0.9f + (i / 30) * 0.3f}; }
Vec3 TriggerAt(int i) { return {-2.f + (i % 5) * 1.0f, 2.5f, (i / 5) ? 1.f : -1.f}; }

// Counts what it hears, so delivery is part of the cost.
class Counter : public Component {
public:
    int n = 0;
    void OnTriggerEnter(Collider&) override { ++n; }
    void OnTriggerStay(Collider&) override { ++n; }
    void OnTriggerExit(Collider&) override { ++n; }
    void OnCollisionEnter(const Collision&) override { ++n; }
};

}  // namespace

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
            bodies[i]->SetVelocity({0, 0, 0});
            bodies[i]->SetAngularVelocity({0, 0, 0});
        }
        for (int k = 0; k < kStepsPerDrop; ++k) PhysicsWorld::Get().Step(0.02f);
    }
    for (Counter* c : counters) heard += c->n;
    state.SetItemsProcessed(state.iterations() * kStepsPerDrop);
    state.counters["callbacks/drop"] = benchmark::Counter(heard, benchmark::Counter::kAvgIterations);
    state.counters["step_us"] = benchmark::Counter(state.iterations() * kStepsPerDrop * 1e-6,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SeamDrop60)->Unit(benchmark::kMillisecond);

static void BM_BareBulletDrop60(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});

    btBoxShape tableShape({4, 0.25f, 4});
    tableShape.setMargin(0.04f);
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
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        Vec3 p = TriggerAt(i);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
        world.addCollisionObject(o.get());
        triggers.push_back(std::move(o));
    }

    btBoxShape boxShape({kBox / 2, kBox / 2, kBox / 2});
    boxShape.setMargin(0.04f);
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, &boxShape, inertia);
        ci.m_friction = 0.6f;
        Vec3 p = BoxStart(i);
        ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z});
        auto b = std::make_unique<btRigidBody>(ci);
        b->setSleepingThresholds(0.1f, 0.1f);
        world.addRigidBody(b.get());
        boxes.push_back(std::move(b));
    }
    for (auto _ : state) {
        for (int i = 0; i < kBoxes; ++i) {
            Vec3 p = BoxStart(i);
            btTransform t(btQuaternion::getIdentity(), {p.x, p.y, p.z});
            boxes[i]->setWorldTransform(t);
            boxes[i]->setInterpolationWorldTransform(t);
            boxes[i]->setLinearVelocity({0, 0, 0});
            boxes[i]->setAngularVelocity({0, 0, 0});
            boxes[i]->activate(true);
        }
        for (int k = 0; k < kStepsPerDrop; ++k) world.stepSimulation(0.02f, 0);
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerDrop);
    state.counters["step_us"] = benchmark::Counter(state.iterations() * kStepsPerDrop * 1e-6,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (auto& b : boxes) world.removeRigidBody(b.get());
    for (auto& o : triggers) world.removeCollisionObject(o.get());
    world.removeRigidBody(&table);
}
BENCHMARK(BM_BareBulletDrop60)->Unit(benchmark::kMillisecond);

// A bumpy 50 x 50 grid: 5,000 triangles with texture coordinates.
static std::shared_ptr<Mesh> Terrain() {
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
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xz(-9.5f, 9.5f), tilt(-0.3f, 0.3f);
    std::vector<std::pair<Vec3, Vec3>> rays(1024);
    for (auto& r : rays) r = {{xz(rng), 5, xz(rng)}, {tilt(rng), -1, tilt(rng)}};
    size_t i = 0, hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        auto& r = rays[i++ & 1023];
        hits += Physics::Raycast(r.first, r.second, hit, 20.f);
        benchmark::DoNotOptimize(hit.textureCoord);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit%"] = 100.0 * hits / std::max<size_t>(1, state.iterations());
    state.counters["triangles"] = static_cast<double>(mesh->triangleCount());
}
BENCHMARK(BM_RaycastMesh5000);
BENCHMARK_MAIN();
