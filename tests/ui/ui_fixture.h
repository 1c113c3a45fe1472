// A runtime with a scripted primary pointer for the UI tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/builder.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui.h"

// Tests write `pointer` through the helpers below and each helper runs the frame that reads it, so
// checks can follow directly.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Clock::Reset();
        // The pixel figures in the tests assume this size; TearDown restores it for tests that
        // change it.
        eng::Screen::SetSize(1080, 1920);
        pointer = {};
        eng::Ui::SetPointerSource([this] { return pointer; });
        rt = std::make_unique<eng::Runtime>();
        rt->NewEmptyScene();
    }
    void TearDown() override {
        rt.reset();
        // The installed source captures `this`, so it must not outlive the fixture.
        eng::Ui::SetPointerSource(nullptr);
        eng::Screen::SetSize(1080, 1920);
    }
    std::vector<eng::GameObject*> Load(const char* text) {
        eng::BuildResult r = eng::BuildObjects(rt->scene(), nlohmann::json::parse(text), "ui.json");
        EXPECT_TRUE(r.ok()) << r.Message();
        return r.roots;
    }
    // Inactive objects are found too. With duplicate names the last match wins, and an unknown
    // name throws.
    eng::GameObject& Obj(const char* name) {
        eng::GameObject* go = nullptr;
        for (eng::GameObject* g : rt->scene().objects())
            if (g->name() == name) go = g;
        if (!go) throw std::runtime_error(std::string("no object ") + name);
        return *go;
    }
    // One frame each: the pointer goes down, stays down (moving), comes up.
    void Press(eng::Vec2 at) {
        pointer = {true, true, false, at};
        rt->Frame(1.f / 60);
    }
    void Hold(eng::Vec2 at) {
        pointer = {true, false, false, at};
        rt->Frame(1.f / 60);
    }
    void Release(eng::Vec2 at) {
        pointer = {false, false, true, at};
        rt->Frame(1.f / 60);
        // Clears the up flag without running a frame, so a later Idle does not release a second
        // time.
        pointer = {false, false, false, at};
    }
    void Idle(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt->Frame(1.f / 60);
    }
    void Tap(eng::Vec2 at) {
        Press(at);
        Release(at);
    }
    eng::PointerState pointer;
    std::unique_ptr<eng::Runtime> rt;
};
