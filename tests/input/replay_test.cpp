// A scripted run, recorded and replayed, ends in the same state frame for frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"

using namespace eng;

namespace {

// Steers a ball with the axes; a press over the screen's right half kicks it.
class Steer : public Component {
public:
    // Runs once per frame and turns the input state into forces, so a difference in input or frame
    // time between two runs shows up in the ball's motion.
    void Update() override {
        auto* rb = GetComponent<Rigidbody>();
        // Torque about +x rolls the ball towards +z, and torque about -z rolls it towards +x,
        // hence the minus sign for Horizontal.
        rb->AddTorque({Input::GetAxis("Vertical") * 3, 0, -Input::GetAxis("Horizontal") * 3});
        if (Input::GetMouseButtonDown() && Input::mousePosition().x > Screen::width() / 2)
            rb->AddForce({0, 4, 1}, ForceMode::Impulse);
        if (Input::GetMouseButton()) ++heldFrames;
    }
    // Counts the press frame but not the release frame.
    int heldFrames = 0;
};

struct Outcome {
    Vec3 position;
    Quat rotation;
    Vec3 velocity;
    int heldFrames;
    // Compares exactly, with no tolerance: a replay must repeat the run bit for bit, and even a
    // small drift counts as a failure.
    bool operator==(const Outcome& o) const {
        return position == o.position && rotation == o.rotation && velocity == o.velocity &&
               heldFrames == o.heldFrames;
    }
};

// One run of the little level, input from `replay`; records to `record` when set.
Outcome PlayLevel(const std::string& replay, const std::string& record, bool recordedTimes) {
    // The clock, the input and the physics world are global and outlive a Runtime, so each run has
    // to put them back to the same start or the second would inherit state from the first.
    Clock::Reset();
    InputSystem::Get().Reset();
    PhysicsWorld::Get().Configure(nlohmann::json::object());
    PhysicsWorld::Get().SetGravity({0, -9.81f, 0});
    Runtime rt;
    Scene& s = rt.NewEmptyScene("replay");
    auto& floor = s.CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {30, 1, 30};
    // The crates stand in a row ahead of the ball, where W rolls it, so contacts between bodies
    // can be part of the outcome too.
    for (int i = 0; i < 5; ++i) {
        auto& crate = s.CreateObject("Crate" + std::to_string(i));
        crate.transform().SetPosition({-2.f + i, 0.5f, 3});
        crate.AddComponent<BoxCollider>();
        crate.AddComponent<Rigidbody>();
    }
    auto& ball = s.CreateObject("Ball");
    ball.transform().SetPosition({0, 0.5f, 0});
    ball.AddComponent<SphereCollider>();
    auto& rb = ball.AddComponent<Rigidbody>();
    auto& steer = ball.AddComponent<Steer>();

    std::string err;
    // The replay starts first and the recording second, both before the first frame, so the
    // recording sees the replayed events under the same frame numbers.
    EXPECT_TRUE(InputSystem::Get().StartReplay(replay, err)) << err;
    if (!record.empty()) {
        EXPECT_TRUE(InputSystem::Get().StartRecording(record, err)) << err;
    }
    // A windowed-like run: uneven frame times (several physics steps some frames).
    const float times[] = {1.f / 60, 1.f / 30, 1.f / 90, 0.05f};
    // The last script event is at frame 150, which leaves 90 more frames for a small difference to
    // grow.
    for (int f = 0; f < 240; ++f) {
        float dt = times[f % 4];
        // Asked before the frame runs, since the answer is the time of the frame about to start.
        if (recordedTimes) dt = InputSystem::Get().ReplayDeltaTime().value_or(1.f / 60);
        rt.Frame(dt);
    }
    InputSystem::Get().StopRecording();
    // Read while the Runtime still exists, as it owns the ball.
    Outcome o{ball.transform().position(), ball.transform().rotation(), rb.velocity(), steer.heldFrames};
    InputSystem::Get().Reset();
    return o;
}

}  // namespace

TEST(ReplayTest, ScriptedInputAndItsRecordingGiveTheSameFinalState) {
    std::string dir = TA_BUILD_DIR;
    std::string script = dir + "/replay_script.json";
    std::string recording = dir + "/replay_recording.json";
    std::ofstream(script) << R"({"events": [
        {"frame": 5, "type": "key", "key": "W", "down": true},
        {"frame": 40, "type": "key", "key": "D", "down": true},
        {"frame": 60, "type": "down", "x": 900, "y": 500},
        {"frame": 61, "type": "up"},
        {"frame": 70, "type": "key", "key": "W", "down": false},
        {"frame": 90, "type": "down", "x": 100, "y": 500},
        {"frame": 95, "type": "move", "x": 300, "y": 700},
        {"frame": 120, "type": "up", "x": 300, "y": 700},
        {"frame": 150, "type": "key", "key": "D", "down": false}
    ]})";

    // This run must come first, because it writes the recording that the last run plays.
    Outcome first = PlayLevel(script, recording, false);
    Outcome second = PlayLevel(script, "", false);
    EXPECT_TRUE(first == second) << "two runs of the same script";
    // Without this check the test would also pass if the input did nothing, since two balls at
    // rest are equal.
    EXPECT_GT(glm::length(first.position - Vec3(0, 0.5f, 0)), 1.f) << "the input did move the ball";
    // The first press is held only in frame 60, the second from frame 90 to frame 119, which is 30
    // frames.
    EXPECT_EQ(first.heldFrames, 1 + 30);

    // The recording carries the frame times too, so it replays the uneven run exactly.
    Outcome replayed = PlayLevel(recording, "", true);
    EXPECT_TRUE(replayed == first) << "replay of the recording";
    std::remove(script.c_str());
    std::remove(recording.c_str());
}
