// The aim solver's blend-out and passes, on a bone with its aiming point.
#include <gtest/gtest.h>

#include <cmath>

#include "minigames/shooter/weapon_ik.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "tests/support/runtime_fixture.h"

using eng::Vec3;

namespace {

class AimSolver : public RuntimeTest {
protected:
    // A bone at the origin looking along +Z, its aiming point `muzzle` ahead
    // of the pivot, and a target at `angle` degrees off the line of fire
    // (turning towards +X), `distance` from the aiming point.
    WeaponIK& Make(float angle, float distance, float muzzle = 0, int iterations = 10) {
        eng::Scene& s = rt->scene();
        bone = &s.CreateObject("Bone").transform();
        aim = &s.CreateObject("Muzzle", bone).transform();
        aim->SetLocalPosition({0, 0, muzzle});
        const float a = angle * 3.14159265f / 180.f;
        target = &s.CreateObject("Target").transform();
        target->SetPosition(aim->position() + Vec3(std::sin(a), 0, std::cos(a)) * distance);
        WeaponIK& ik = s.CreateObject("Soldier").AddComponent<WeaponIK>();
        ik.bone = eng::Ref<eng::Transform>(*bone);
        ik.aimTransform = eng::Ref<eng::Transform>(*aim);
        ik.targetTransform = eng::Ref<eng::Transform>(*target);
        ik.iterations = iterations;
        return ik;
    }
    float Turned() const { return eng::Angle(bone->forward(), eng::vec3::forward); }

    eng::Transform* bone = nullptr;
    eng::Transform* aim = nullptr;
    eng::Transform* target = nullptr;
};

TEST_F(AimSolver, BlendsOutByAngleAndDistance) {
    struct Case {
        float angle, distance, blend;
    };
    const Case cases[] = {
        {0, 10, 0},      // on the line of fire: the bone stays as animated
        {60, 10, 0},     // inside both limits: full correction
        {145, 10, 0.5f}, // (145 - 120) / 50
        {170, 10, 1},    // from 170 on: none
        {175, 10, 1},
        {60, 1.0f, 0.5f},  // 1.5 - 1.0
        {60, 0.5f, 1},     // 0.5 or closer: none
        {60, 0.3f, 1},
        {130, 1.3f, 0.4f},  // 0.2 + 0.2 add up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " deg, " << c.distance << " units");
        WeaponIK& ik = Make(c.angle, c.distance);
        EXPECT_NEAR(ik.BlendOut(), c.blend, 1e-4f);
        ik.LateUpdate();
        // The line of fire turns by the unblended share of the angle.
        EXPECT_NEAR(Turned(), (1 - c.blend) * c.angle, 0.05f);
    }
}

TEST_F(AimSolver, ZeroIterationsTurnsNothing) {
    WeaponIK& ik = Make(60, 10, 0, 0);
    const Vec3 p = ik.GetTargetPosition();
    EXPECT_NEAR(glm::length(p - target->position()), 0, 1e-4f);  // the point is still computed
    ik.LateUpdate();
    EXPECT_NEAR(Turned(), 0, 1e-4f);
}

TEST_F(AimSolver, PassesConvergeOnAnAimingPointAwayFromThePivot) {
    WeaponIK& ik = Make(40, 6, 0.8f, 10);
    ik.LateUpdate();
    const float off = eng::Angle(aim->forward(), target->position() - aim->position());
    EXPECT_LT(off, 0.5f);
    // One pass alone leaves an error the next passes remove.
    WeaponIK& once = Make(40, 6, 0.8f, 1);
    once.LateUpdate();
    EXPECT_GT(eng::Angle(aim->forward(), target->position() - aim->position()), off);
}

TEST_F(AimSolver, DisabledItLeavesTheBoneAlone) {
    WeaponIK& ik = Make(60, 10);
    ik.SetEnabled(false);
    Frames(2);
    EXPECT_NEAR(Turned(), 0, 1e-4f);
    ik.SetEnabled(true);
    Frames(1);
    EXPECT_NEAR(Turned(), 60, 0.05f);
}

}  // namespace
