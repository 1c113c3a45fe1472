// Shared set-up of the pill-box tests: a fresh store, the component types,
// and a small hand-built pill-box rig (or the shipped level) to act on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "minigames/pillbox/bullet_events.h"
#include "minigames/pillbox/counting.h"
#include "minigames/pillbox/steering.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/runtime.h"

class PillboxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    eng::Scene& scene() { return rt->scene(); }
    // Builds {"objects": [...]} into the scene; fails the test on a data error.
    void Build(const nlohmann::json& doc);
    // The hand-built rig (see pillbox_fixture.cpp): two compartments, two
    // boxes, twelve pieces, texts, hints, camera markers and a GameManager.
    void BuildRig();

    eng::GameObject& Obj(const std::string& name);
    template <class T>
    T& Comp(const std::string& name) {
        T* c = Obj(name).GetComponent<T>();
        if (!c) ADD_FAILURE() << name << " has no " << T::kRefTypeName;
        return *c;
    }
    BulletEvents& events() { return Comp<BulletEvents>("Sequencer"); }
    BulletsCounter& counter(char side) { return Comp<BulletsCounter>(std::string("insideBoxCollider_") + side); }
    BulletOpenCheck& lidCheck(char side) { return Comp<BulletOpenCheck>(std::string("kapakAcmaCollider_") + side); }
    eng::Collider& piece(int i);  // 1..12, the piece's collider
    std::string targetLine();
    eng::Color targetColour();

    // Runs frames of 1/60 s (physics steps as they fall due).
    void Frames(int n);
    void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }

    std::unique_ptr<eng::Runtime> rt;
    std::unique_ptr<eng::log::Capture> log;
    std::filesystem::path dir;
};

// Registers every component type the pill-box tests use (once per process).
void RegisterForPillboxTests();
