// The sample physics scene: bodies fall through the gate onto the table and
// the trace shows every callback.
#include "physics_fixture.h"
#include "platform/data/asset_db.h"
#include "platform/physics/event_logger.h"

using namespace eng;

// Runs 240 frames of 1/60 s, which is 4 s of play, then checks the result both in the loggers'
// counters and in the text of the trace.
TEST_F(PhysicsTest, SampleSceneTraceShowsTriggerAndCollisionCallbacks) {
    data::Install();
    PhysicsWorld::Get().Configure(data::Project());
    // Set after Configure, so this value is the one in force when the scene loads.
    PhysicsWorld::Get().SetGravity({0, -9.81f, 0});
    std::string err;
    ASSERT_TRUE(rt->LoadScene("scenes/sample_physics", err)) << err;
    log::Capture trace;
    for (int i = 0; i < 240; ++i) rt->Frame(1.f / 60);

    const char* bodies[] = {"Box 1", "Box 2", "Box 3", "Ball 1", "Ball 2", "Pill"};
    for (const char* name : bodies) {
        GameObject* go = scene().Find(name);
        ASSERT_TRUE(go) << name;
        auto* logger = go->GetComponent<PhysicsEventLogger>();
        // The gate must be crossed exactly once, while collisions have only a lower bound because
        // a body may bounce or touch others.
        EXPECT_EQ(logger->triggerEnters, 1) << name;
        EXPECT_EQ(logger->triggerExits, 1) << name;
        EXPECT_GE(logger->collisionEnters, 1) << name;
        EXPECT_TRUE(trace.Contains(LogLevel::Info, "'" + std::string(name) + "' OnTriggerEnter 'Gate'")) << name;
        EXPECT_TRUE(trace.Contains(LogLevel::Info, "'" + std::string(name) + "' OnTriggerExit 'Gate'")) << name;
        EXPECT_GT(go->transform().position().y, 0.85f) << name << " should rest on the table";
    }
    auto* gate = scene().Find("Gate")->GetComponent<PhysicsEventLogger>();
    // Six bodies, one crossing each.
    EXPECT_EQ(gate->triggerEnters, 6);
    EXPECT_EQ(gate->triggerExits, 6);
    // Fewer than six is allowed, since a body can land on another one.
    EXPECT_GE(scene().Find("Table")->GetComponent<PhysicsEventLogger>()->collisionEnters, 3);
    EXPECT_TRUE(trace.Contains(LogLevel::Info, "'Table' OnCollisionEnter"));
}
