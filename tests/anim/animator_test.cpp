// Animator: parameters choose states, clips pose named bones, crossfades
// blend, a disabled animator leaves its bones alone; data errors are named.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/runtime_fixture.h"
#include "platform/anim/animator.h"
#include "platform/core/builder.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/runtime/runtime.h"

using namespace eng;
using nlohmann::json;

namespace {

const char* kSoldier = R"({ "objects": [
  { "name": "Soldier", "components": [
      { "type": "Animator", "parameters": { "Run": false, "Fire": false }, "crossfade": 0.2,
        "states": [ { "name": "Fire", "clip": "fire", "when": { "Fire": true }, "fade": 0 },
                    { "name": "Run",  "clip": "run",  "when": { "Run": true } },
                    { "name": "Idle", "clip": "idle" } ],
        "clips": {
          "idle": { "bones": { "Arm": { "rotation": [[0, 0, 0, 0]] } } },
          "run":  { "length": 1, "loop": true,
                    "bones": { "Arm": { "rotation": [[0, 0, 0, 0], [0.5, 60, 0, 0], [1, 0, 0, 0]] },
                               "Body/Leg": { "position": [[0, 0, 0, 0], [1, 0, 1, 0]] } } },
          "fire": { "length": 0.4, "loop": false,
                    "bones": { "Gun": { "position": [[0, 0, 0, 0], [0.2, 0, 0, -0.5], [0.4, 0, 0, 0]],
                                        "scale": [[0, 1], [0.4, 2]] } } } } } ],
    "children": [
      { "name": "Arm" },
      { "name": "Body", "children": [ { "name": "Leg", "position": [0, -1, 0] } ] },
      { "name": "Gun", "position": [0, 0, 0] } ] }
] })";

class AnimatorTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        BuildResult r = BuildObjects(rt->scene(), json::parse(kSoldier), "soldier.json");
        ASSERT_TRUE(r.ok()) << r.Message();
        soldier = r.roots[0];
        anim = soldier->GetComponent<Animator>();
        arm = &soldier->transform().GetChild(0);
        gun = &soldier->transform().GetChild(2);
    }
    float ArmX() const { return arm->localEulerAngles().x; }
    GameObject* soldier = nullptr;
    Animator* anim = nullptr;
    Transform* arm = nullptr;
    Transform* gun = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, ParametersChooseStatesInOrder) {
    rt->Frame(0.1f);
    EXPECT_EQ(anim->currentState(), "Idle");
    anim->SetBool("Run", true);
    EXPECT_TRUE(anim->GetBool("Run"));
    rt->Frame(0.1f);
    EXPECT_EQ(anim->currentState(), "Run");
    anim->SetBool("Fire", true);  // listed first: wins over Run
    rt->Frame(0.1f);
    EXPECT_EQ(anim->currentState(), "Fire");
    anim->SetBool("Fire", false);
    anim->SetBool("Run", false);
    rt->Frame(0.1f);
    EXPECT_EQ(anim->currentState(), "Idle");

    anim->SetBool("NoSuchParameter", true);  // harmless
    EXPECT_FALSE(anim->GetBool("Missing"));
    rt->Frame(0.1f);
    EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(AnimatorTest, ClipsPoseNamedBonesAndCrossfade) {
    rt->Frame(0.1f);  // Idle taken at once
    anim->SetBool("Run", true);
    // Run starts with a 0.2 s crossfade from the idle pose (0): half-way at 0.1 s.
    rt->Frame(0.1f);  // run time 0.1 -> clip 12 degrees, blended 50%
    EXPECT_TRUE(anim->inTransition());
    EXPECT_NEAR(ArmX(), 6.f, 0.05f);
    rt->Frame(0.1f);  // run time 0.2 -> 24 degrees, fade done
    EXPECT_FALSE(anim->inTransition());
    EXPECT_NEAR(ArmX(), 24.f, 0.05f);
    Frames(3);  // 0.5 s: the key at 60
    EXPECT_NEAR(ArmX(), 60.f, 0.05f);
    Frames(6);  // loops: 1.1 s -> 0.1 s into the clip
    EXPECT_NEAR(ArmX(), 12.f, 0.05f);
    // A bone path below the object, and the rest pose where a clip has no keys.
    Transform* leg = soldier->transform().Find("Leg");
    EXPECT_NEAR(leg->localPosition().y, 0.1f, 1e-4f);

    anim->SetBool("Fire", true);  // fade 0: at once; not looping, holds its last key
    rt->Frame(0.1f);
    EXPECT_NEAR(gun->localPosition().z, -0.25f, 1e-5f);
    Frames(5);
    EXPECT_NEAR(gun->localPosition().z, 0.f, 1e-5f);
    EXPECT_NEAR(gun->localScale().x, 2.f, 1e-5f);
    EXPECT_NEAR(leg->localPosition().y, -1.f, 1e-5f) << "back to its rest pose: fire has no keys for it";
}

TEST_F(AnimatorTest, DisabledAnimatorDoesNotPose) {
    anim->SetBool("Run", true);
    Frames(3);
    int poses = anim->poseCount();
    float x = ArmX();
    anim->SetEnabled(false);
    anim->SetBool("Fire", true);
    arm->SetLocalEulerAngles({5, 0, 0});  // game code may pose by hand meanwhile
    Frames(5);
    EXPECT_EQ(anim->poseCount(), poses);
    EXPECT_NEAR(ArmX(), 5.f, 1e-4f);
    EXPECT_NE(x, 5.f);
    EXPECT_EQ(anim->currentState(), "Run");
    anim->SetEnabled(true);
    rt->Frame(0.1f);
    EXPECT_EQ(anim->currentState(), "Fire");
    EXPECT_EQ(anim->poseCount(), poses + 1);
}

TEST_F(AnimatorTest, BadDataIsNamed) {
    struct Case {
        const char* component;
        const char* fragment;
    };
    const Case cases[] = {
        {R"({"type": "Animator", "states": [{"clip": "x"}]})", "state 0: expected {\"name\""},
        {R"({"type": "Animator", "clips": {"c": {"bones": {"A": {"rotation": [[0, 1, 2]]}}}}})",
         "clip 'c': bone 'A' rotation: key 0"},
        {R"({"type": "Animator", "clips": {"c": {"bones": {"A": {"spin": []}}}}})", "unknown channel"},
        {R"({"type": "Animator", "parameters": {"Run": 1}})", "'Run' must be true or false"},
    };
    for (const Case& c : cases) {
        json doc = {{"objects", json::array({{{"name", "Bad"}, {"components", json::array({json::parse(c.component)})}}})}};
        BuildResult r = BuildObjects(rt->scene(), doc, "bad.json");
        ASSERT_FALSE(r.ok()) << c.component;
        EXPECT_NE(r.Message().find(c.fragment), std::string::npos) << r.Message();
        EXPECT_NE(r.Message().find("Animator."), std::string::npos) << r.Message();
    }
    // A state naming a clip that does not exist: logged when it wakes, and it poses nothing.
    log::Capture capture;
    json doc = json::parse(R"({"objects": [{"name": "Odd", "components": [
        {"type": "Animator", "states": [{"name": "S", "clip": "missing"}]}]}]})");
    ASSERT_TRUE(BuildObjects(rt->scene(), doc, "odd.json").ok());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "state 'S' names no clip 'missing'"));
    Frames(2);
}
