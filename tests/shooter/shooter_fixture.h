// A bare shooting run for the component tests: tests/data/shooter/rig.json
// (camera, floor, soldier, crosshair, three enemy hit boxes, game manager),
// edited per test before it is built, run at 60 frames per second with the
// pointer driven through the real input path.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_modules.h"
#include "frame/game_manager.h"
#include "minigames/shooter/character_control.h"
#include "minigames/shooter/enemy.h"
#include "minigames/shooter/target_control.h"
#include "minigames/shooter/weapon_ik.h"
#include "platform/core/builder.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "tests/support/level_fixture.h"

namespace shooter_test {

// The first component of `type` on the object `id` of a document.
inline nlohmann::json& ComponentOf(nlohmann::json& doc, const std::string& id, const std::string& type) {
    nlohmann::json* o = FindById(doc, id);
    if (!o) throw std::runtime_error("no object " + id);
    for (auto& c : (*o)["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no " + type + " on " + id);
}

class Rig : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        rt = std::make_unique<eng::Runtime>();
        rt->NewEmptyScene("shooter-rig");
        std::ifstream in(std::string(TA_TEST_DATA) + "/shooter/rig.json");
        doc = nlohmann::json::parse(in);
    }

    // Moves an object of the document before the build.
    void Place(const std::string& id, eng::Vec3 p) { (*FindById(doc, id))["position"] = {p.x, p.y, p.z}; }

    void Build() {
        eng::BuildResult r = eng::BuildObjects(rt->scene(), doc, "shooter/rig.json");
        ASSERT_TRUE(r.ok()) << r.Message();
    }
    // Frames until `done` holds (at most `limit`); true if it did.
    bool Until(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames();
        }
        return done();
    }

    eng::GameObject& Obj(const std::string& name) const {
        for (eng::GameObject* go : rt->scene().objects())
            if (go->name() == name) return *go;
        throw std::runtime_error("no object named " + name);
    }
    CharacterControl& cc() const { return *Obj("Soldier").GetComponent<CharacterControl>(); }
    TargetControl& tc() const { return *Obj("Crosshair").GetComponent<TargetControl>(); }
    Enemy& enemy(int stage) const { return *Obj("E" + std::to_string(stage)).GetComponent<Enemy>(); }
    eng::Rigidbody& body() const { return *Obj("Soldier").GetComponent<eng::Rigidbody>(); }
    int Bullets(const std::string& name) const {
        int n = 0;
        for (eng::GameObject* go : rt->scene().objects())
            if (!go->destroying() && go->CompareTag("bullets") && go->name() == name) ++n;
        return n;
    }
    GameManager::GameState State() const { return GameManager::Instance->state; }

    // --- the pointer, as a player's finger ---
    eng::Vec2 ScreenOf(const eng::Vec3& world) const {
        eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Down(eng::Vec2 px) { eng::InputSystem::Get().SetPointer(true, px); }
    void Up(eng::Vec2 px) { eng::InputSystem::Get().SetPointer(false, px); }
    // A press and release one frame apart (the release frame is the last run).
    void Click(eng::Vec2 px = {20, 20}) {
        Down(px);
        Frames(1);
        Up(px);
        Frames(1);
    }

    // A contact as the physics reports it, from an object tagged `tag`.
    eng::Collision HitBy(eng::GameObject& other) const {
        eng::Collision c;
        c.gameObject = eng::Ref<eng::GameObject>(other);
        c.transform = eng::Ref<eng::Transform>(other.transform());
        return c;
    }

    nlohmann::json doc;
};

}  // namespace shooter_test
