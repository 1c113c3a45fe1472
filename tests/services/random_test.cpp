/*
 * Checks the process-wide Random generator through its static calls: integer and float ranges,
 * repeatable seeding, and a queue of preset unit values that is served before the generator. The
 * generator's state outlives a test, so the tests that compare sequences seed it first. Queued
 * values have to be used up or cleared before a test ends, or the next draws would receive them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "platform/services/random.h"

using eng::Random;

TEST(Random, IntRangeIsHalfOpenAndCoversEveryValue) {
    Random::Seed(1);
    struct Case {
        int a, b;
    } cases[] = {{0, 4}, {-3, 2}, {7, 8}, {0, 2}};
    for (auto c : cases) {
        std::set<int> seen;
        // With at most five values in a range, 2000 draws make missing one practically impossible,
        // so the exact size check below is stable. For {-3, 2} the set must hold 2 - (-3) = 5
        // values.
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LT(v, c.b);
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a) << c.a << ".." << c.b;
    }
}

TEST(Random, EmptyOrReversedIntRangeReturnsTheBottom) {
    struct Case {
        // {INT_MAX, INT_MIN} is here because b - a does not fit in an int.
        int a, b;
    } cases[] = {{0, 0}, {0, -1}, {5, 3}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MIN}, {-1, -1}};
    for (auto c : cases) EXPECT_EQ(Random::Range(c.a, c.b), c.a) << c.a << ".." << c.b;
    // The widest range is fine too (no overflow).
    for (int i = 0; i < 100; ++i) EXPECT_LT(Random::Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Random, FloatRangeIsClosedAndValueInUnitInterval) {
    Random::Seed(2);
    struct Case {
        float a, b;
    } cases[] = {{0.f, 1.f}, {0.07f, 0.1f}, {0.14f, 0.44f}, {-2.f, 3.5f}, {1.f, 0.f}, {0.5f, 0.5f}};
    for (auto c : cases) {
        // The case {1, 0} is reversed, so the bounds are sorted before comparing.
        float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        for (int i = 0; i < 5000; ++i) {
            float v = Random::Range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
    // Both start at the opposite end, so draws pull them apart. Over 20000 even draws, the chance
    // that none lands below 0.001 is about e^-20.
    float mn = 1, mx = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    }
    EXPECT_LT(mn, 0.001f);
    EXPECT_GT(mx, 0.999f);
    EXPECT_TRUE(std::isnan(Random::Range(NAN, 1.f)));  // the bottom comes back, nothing traps
    EXPECT_EQ(Random::Range(2.f, INFINITY), 2.f);
}

TEST(Random, SameSeedSameSequence) {
    auto draw = [](uint64_t seed) {
        Random::Seed(seed);
        std::vector<double> out;
        for (int i = 0; i < 50; ++i) {
            // A double holds these ints and floats exactly, so whole sequences can be compared
            // with ==.
            out.push_back(Random::Range(0, 1000));
            out.push_back(Random::Range(-1.f, 1.f));
            out.push_back(Random::value());
        }
        return out;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
    EXPECT_EQ(draw(0), draw(0));  // seed 0 is a valid seed
}

TEST(Random, QueuedUnitValuesComeFirstThenTheGenerator) {
    Random::Seed(5);
    const float first = Random::value();
    Random::Seed(5);
    Random::QueueUnitValues({0.f, 1.f, 0.5f, 2.f, -1.f});
    EXPECT_EQ(Random::queuedUnitValues(), 5u);
    EXPECT_EQ(Random::Range(0.07f, 0.1f), 0.07f);  // 0 maps to the bottom exactly
    EXPECT_EQ(Random::Range(0.14f, 0.44f), 0.44f);  // 1 to the top
    EXPECT_FLOAT_EQ(Random::Range(0.f, 10.f), 5.f);
    EXPECT_EQ(Random::value(), 1.f);  // out-of-range entries are clamped
    EXPECT_EQ(Random::value(), 0.f);
    EXPECT_EQ(Random::queuedUnitValues(), 0u);
    EXPECT_EQ(Random::value(), first);  // the generator was not advanced meanwhile
    Random::QueueUnitValues({0.3f});
    Random::QueueUnitValues({});  // clears
    EXPECT_EQ(Random::queuedUnitValues(), 0u);
}
