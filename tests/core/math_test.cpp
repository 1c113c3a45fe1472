/*
 * Pins down the conventions of the math helpers with worked numbers: the order and direction of
 * Euler rotations, the range of angles read back, and how halves and zero vectors are treated.
 * Rotations are compared by the absolute dot product, because q and -q describe the same rotation.
 */
#include <gtest/gtest.h>

#include "platform/core/math.h"

using namespace eng;

TEST(Math, EulerRoundTripAndConventions) {
    struct Case {
        Vec3 in;
    } cases[] = {{{10, 20, 30}}, {{-8.35f, -81.7f, 25.14f}}, {{0, 350, 0}}, {{70, 0, 0}}, {{22.61f, -360, 0}}};
    for (auto& c : cases) {
        Quat q = Euler(c.in);
        Quat back = Euler(ToEuler(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.f, 1e-5) << ToString(c.in);
        Vec3 e = ToEuler(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.f);
            EXPECT_LT(e[i], 360.f);
        }
    }
    // Left-handed, Y up: +90 about Y turns forward (+Z) to right (+X); +90 about X turns it down.
    Vec3 f = Euler(0, 90, 0) * vec3::forward;
    EXPECT_NEAR(f.x, 1, 1e-6);
    Vec3 d = Euler(90, 0, 0) * vec3::forward;
    EXPECT_NEAR(d.y, -1, 1e-6);
    // Z is applied first, then X, then Y.
    Quat q = Euler(30, 40, 50);
    Quat expected = Euler(0, 40, 0) * Euler(30, 0, 0) * Euler(0, 0, 50);
    EXPECT_NEAR(std::abs(glm::dot(q, expected)), 1.f, 1e-6);
}

TEST(Math, RoundingAndFormatting) {
    EXPECT_EQ(RoundToEven(2.5f), 2);
    EXPECT_EQ(RoundToEven(3.5f), 4);
    // A half goes to 3 here but to 2 in RoundToEven, and -0.4 prints without a minus sign.
    EXPECT_EQ(FormatF0(2.5f), "3");
    EXPECT_EQ(FormatF0(-0.4f), "0");
    EXPECT_EQ(FormatF0(14.6f), "15");
    EXPECT_NEAR(WrapAngle180(350), -10, 1e-5);
    // 180 itself wraps to -180.
    EXPECT_NEAR(WrapAngle180(180), -180, 1e-5);
    // A zero vector gives angle 0, not NaN.
    EXPECT_NEAR(Angle({1, 0, 0}, {0, 0, 0}), 0, 1e-6);
    EXPECT_NEAR(Angle({1, 0, 0}, {0, 1, 0}), 90, 1e-4);
}
