// A headless runtime with a fresh clock and an empty scene, for tests that
// step frames by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/time.h"
#include "platform/runtime/runtime.h"

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Clock::Reset();
        rt = std::make_unique<eng::Runtime>();
        rt->NewEmptyScene();
    }
    void TearDown() override { rt.reset(); }
    // Runs n frames of dt seconds each.
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) rt->Frame(dt);
    }
    std::unique_ptr<eng::Runtime> rt;
};
