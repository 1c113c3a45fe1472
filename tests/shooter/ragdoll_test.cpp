// The ragdoll switch on a small body: animated at first (limbs kinematic,
// their colliders off, the hit box on), ragdoll after a hit (limbs dynamic
// with the velocity of their animated motion, the struck limb pushed, the
// hit box off), once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "minigames/shooter/enemy.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/runtime_fixture.h"

using eng::Vec3;

namespace {

// Builds a small body for each test: a root carrying the hit box, the animator and the
// RagdollControl, a chest below it, and an arm jointed to the chest. The pointers refer to objects
// created in the runtime's scene, and calling SetUp again points them at a new body.
class Ragdoll : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        eng::PhysicsWorld::Get().Configure(nlohmann::json::object());
        eng::Scene& s = rt->scene();
        root = &s.CreateObject("Enemy");
        root->transform().SetPosition({0, 0, 10});
        hitBox = &root->AddComponent<eng::BoxCollider>();
        hitBox->size = {0.8f, 1.8f, 0.6f};
        hitBox->center = {0, 0.9f, 0};
        animator = &root->AddComponent<eng::Animator>();
        chest = Limb("Chest", root->transform(), {0, 1.4f, 0}, nullptr);
        arm = Limb("Arm", chest->transform(), {0.25f, 0, 0}, chest);
        auto& hidden = s.CreateObject("Hidden", &chest->transform());
        // If this collider were collected too, the count checked in the first test would be 4
        // instead of 3.
        hidden.AddComponent<eng::SphereCollider>();
        hidden.SetActive(false);  // not collected
        // The control is added after the limbs exist and gets its references before the first
        // frame, so its start-up finds a complete body. The frame at the end lets that start-up
        // finish before a test looks at the result.
        rc = &root->AddComponent<RagdollControl>();
        rc->thisGameObject = eng::Ref<eng::GameObject>(*root);
        rc->thisAnimator = eng::Ref<eng::Animator>(*animator);
        rc->mainCollider = eng::Ref<eng::Collider>(*hitBox);
        rc->hitImpulse = 3;
        Frames(1, 0.02f);
    }
    // Creates one limb with its pivot at `at`, in the parent's space. A joint is added only when
    // `connected` is given, and that object must already have a Rigidbody because it is
    // dereferenced here. The chest passes null and so hangs on nothing once it is dynamic.
    eng::GameObject* Limb(const char* name, eng::Transform& parent, Vec3 at, eng::GameObject* connected) {
        auto& go = rt->scene().CreateObject(name, &parent);
        go.transform().SetLocalPosition(at);
        auto& c = go.AddComponent<eng::CapsuleCollider>();
        c.radius = 0.08f;
        c.height = 0.5f;
        // The capsule is 0.5 tall and centred 0.25 below the pivot, so it reaches from the pivot
        // down to -0.5 and the limb swings from its top end.
        c.center = {0, -0.25f, 0};
        go.AddComponent<eng::Rigidbody>().mass = 3;
        if (connected) {
            auto& j = go.AddComponent<eng::BallJoint>();
            j.axis = {0, -1, 0};
            j.connectedBody = eng::Ref<eng::Rigidbody>(*connected->GetComponent<eng::Rigidbody>());
        }
        return &go;
    }
    eng::Rigidbody& Body(eng::GameObject* go) { return *go->GetComponent<eng::Rigidbody>(); }
    // Returns the first collider on the object, which is enough for limbs since they have one
    // each. Neither helper checks for a missing component.
    eng::Collider& Shape(eng::GameObject* go) { return *go->GetComponent<eng::Collider>(); }

    eng::GameObject* root = nullptr;
    eng::GameObject* chest = nullptr;
    eng::GameObject* arm = nullptr;
    eng::BoxCollider* hitBox = nullptr;
    eng::Animator* animator = nullptr;
    RagdollControl* rc = nullptr;
};

TEST_F(Ragdoll, StartsAnimatedWithTheHitBoxOnEvenThoughItIsCollected) {
    EXPECT_EQ(rc->ragdollCollider.size(), 3u);  // hit box and two limbs; the inactive one is skipped
    EXPECT_EQ(rc->thisRigidbody.size(), 2u);
    EXPECT_TRUE(hitBox->enabled());
    EXPECT_FALSE(Shape(chest).enabled());
    EXPECT_FALSE(Shape(arm).enabled());
    EXPECT_TRUE(Body(chest).isKinematic);
    EXPECT_TRUE(animator->enabled());
    EXPECT_FALSE(rc->ragdollOn());
}

TEST_F(Ragdoll, SwitchingKeepsTheLimbsVelocitiesAndTurnsTheHitBoxOff) {
    // The animation carries the body sideways at 2.5 units/s.
    for (int i = 0; i < 10; ++i) {
        // A step of 0.05 units per 0.02 s frame gives 0.05 / 0.02 = 2.5 units/s. Only the root is
        // moved; the limbs follow as its children.
        root->transform().SetPosition(root->transform().position() + Vec3(0.05f, 0, 0));
        Frames(1, 0.02f);
    }
    EXPECT_NEAR(Body(chest).velocity().x, 2.5f, 0.05f);  // the kinematic motion's velocity
    rc->RagdollModeOn();
    Frames(1, 0.02f);
    EXPECT_FALSE(animator->enabled());
    EXPECT_FALSE(hitBox->enabled());
    EXPECT_TRUE(Shape(chest).enabled());
    EXPECT_FALSE(Body(chest).isKinematic);
    EXPECT_FALSE(Body(arm).isKinematic);
    // The tolerance is wider than before the switch because the limbs have now been simulated for
    // a step, in which the joint can pull on them.
    EXPECT_NEAR(Body(chest).velocity().x, 2.5f, 0.3f);
    EXPECT_NEAR(Body(arm).velocity().x, 2.5f, 0.3f);
    EXPECT_TRUE(rc->ragdollOn());
}

TEST_F(Ragdoll, ABulletHitPushesTheNearestLimbOnce) {
    eng::GameObject& bullet = rt->scene().CreateObject("Bullet");
    bullet.SetTag("bullets");
    // The bullet and its contact point both sit on the arm's pivot, 0.25 units from the chest's,
    // so the arm is clearly the nearest limb.
    bullet.transform().SetPosition(arm->transform().position());
    bullet.transform().SetRotation(eng::Euler(0, 0, 0));  // flying along +Z
    eng::Collision c;
    c.gameObject = eng::Ref<eng::GameObject>(bullet);
    c.transform = eng::Ref<eng::Transform>(bullet.transform());
    c.contacts.push_back({arm->transform().position(), {0, 0, -1}, 0});
    rc->OnCollisionEnter(c);
    Frames(1, 0.02f);
    const float vz = Body(arm).velocity().z;
    // An impulse of 3 on a mass of 3 would give a free limb 1 unit/s. The arm is joined to the
    // chest, which takes up part of the push, so the bound is lower.
    EXPECT_GT(vz, 0.3f);  // along the bullet's flight
    EXPECT_FALSE(hitBox->enabled());
    rc->OnCollisionEnter(c);  // a second hit changes nothing
    Frames(1, 0.02f);
    // A second push would add to the speed again, so the arm may gain no more than a small margin
    // over vz.
    EXPECT_LT(Body(arm).velocity().z, vz + 0.05f);
    // Another contact is ignored.
    SetUp();
    // The first body has already switched and cannot show that a contact was ignored, so this part
    // runs on a newly built one. The crate has no "bullets" tag and its collision lists no contact
    // points.
    eng::GameObject& crate = rt->scene().CreateObject("Crate");
    eng::Collision other;
    other.gameObject = eng::Ref<eng::GameObject>(crate);
    rc->OnCollisionEnter(other);
    EXPECT_FALSE(rc->ragdollOn());
    EXPECT_TRUE(hitBox->enabled());
}

TEST_F(Ragdoll, TheLimbsFallAndStayJoined) {
    rc->RagdollModeOn();
    // 60 frames of 0.02 s are 1.2 s. In free fall at 9.81 units/s² that is about 7 units, so a
    // chest starting at 1.4 ends far below the limit of 1.0.
    Frames(60, 0.02f);
    EXPECT_LT(chest->transform().position().y, 1.0f);  // nothing holds it up (no floor here)
    // The arm was attached at (0.25, 0, 0) in the chest's space. Transforming that point by the
    // chest's present pose gives the place where the joint should hold the arm, however far the
    // chest has fallen or turned.
    const Vec3 shoulder = chest->transform().TransformPoint({0.25f, 0, 0});
    EXPECT_LT(glm::length(arm->transform().position() - shoulder), 0.05f);
}

}  // namespace
