// A small checkpoint bench for the card-check tests, built in code so each
// test can shape the queue: a camera at the origin looking along +Z at the
// two buttons "True" and "False" (box colliders, under a "ButtonPanel") and a
// "Desk" collider between them, four way points, two card places, the card
// object and one card face per character, two feedback tweens on UI images,
// and optionally a GameManager. Frames run at 60 per second and the pointer
// goes through the real input path.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_modules.h"
#include "frame/game_manager.h"
#include "minigames/cardcheck/yc_npc.h"
#include "minigames/cardcheck/yc_player.h"
#include "platform/core/builder.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "platform/tween/tween.h"
#include "tests/support/level_fixture.h"

namespace cardcheck_test {

using nlohmann::json;

inline json Ref(const std::string& id, const char* component = nullptr) {
    json r = {{"ref", id}};
    if (component) r["component"] = component;
    return r;
}

// Way points on the floor (the player stands at the origin).
inline const std::vector<eng::Vec3>& WayPoints() {
    static const std::vector<eng::Vec3> wp = {{-6, 0, 8}, {-1, 0, 6}, {0, 0, 4}, {6, 0, 6}};
    return wp;
}
inline const eng::Vec3 kCardAt{0, 1.2f, 2};
inline const eng::Vec3 kCardAway{3, 1.2f, 2};

// The queue: one entry per character, police or not.
struct Queue {
    std::vector<bool> police;
    bool threeNPC = false;
};

inline json MakeBench(const Queue& q) {
    json objects = json::array();
    json npcs = json::array(), cards = json::array();
    for (size_t k = 0; k < q.police.size(); ++k) {
        const std::string id = "npc" + std::to_string(k);
        objects.push_back({{"id", id},
                           {"name", "Person" + std::to_string(k)},
                           {"layer", "Ignore Raycast"},
                           {"position", {10, 0, 10}},
                           {"components",
                            {{{"type", "Animator"}},
                             {{"type", "YCNPC"},
                              {"yCPlayer", Ref("player", "YCPlayer")},
                              {"cardNumber", static_cast<int>(k)},
                              {"Police", static_cast<bool>(q.police[k])}}}}});
        npcs.push_back(Ref(id));
        cards.push_back(Ref("card" + std::to_string(k)));
    }
    json cardChildren = json::array();
    for (size_t k = 0; k < q.police.size(); ++k)
        cardChildren.push_back({{"id", "card" + std::to_string(k)}, {"name", "Card" + std::to_string(k)}, {"active", false}});
    objects.push_back({{"id", "cardObject"}, {"name", "CardObject"}, {"position", {kCardAway.x, kCardAway.y, kCardAway.z}},
                       {"children", cardChildren}});
    json wps = json::array(), wpRefs = json::array();
    for (size_t k = 0; k < WayPoints().size(); ++k) {
        const eng::Vec3& p = WayPoints()[k];
        wps.push_back({{"id", "wp" + std::to_string(k)}, {"name", "Wp" + std::to_string(k)}, {"position", {p.x, p.y, p.z}}});
        wpRefs.push_back(Ref("wp" + std::to_string(k), "Transform"));
    }
    objects.push_back({{"name", "WayPoints"}, {"children", wps}});
    objects.push_back({{"name", "CardPlaces"},
                       {"children",
                        {{{"id", "cardAt"}, {"name", "AtCounter"}, {"position", {kCardAt.x, kCardAt.y, kCardAt.z}}},
                         {{"id", "cardAway"}, {"name", "Away"}, {"position", {kCardAway.x, kCardAway.y, kCardAway.z}}}}}});
    // The buttons lie at z 2, 0.5 to each side; the desk between them.
    auto button = [](const char* name, float x) {
        return json{{"id", std::string(name) + "Id"},
                    {"name", name},
                    {"position", {YCPlayer::kButtonOut, 0, x}},
                    {"components", {{{"type", "BoxCollider"}, {"size", {0.004, 0.04, 0.04}}}}}};
    };
    objects.push_back({{"name", "ButtonPanel"},
                       {"position", {0, 1, 2}},
                       {"rotation", {0, 90, 0}},  // local X towards the camera, local Z to the right
                       {"scale", 10},
                       {"children", {button("True", -0.05f), button("False", 0.05f)}}});
    objects.push_back({{"name", "Desk"}, {"position", {0, 1, 2.2}},
                       {"components", {{{"type", "BoxCollider"}, {"size", {0.3, 0.3, 0.1}}}}}});
    objects.push_back({{"id", "cam"}, {"name", "fpsCAM"}, {"tag", "MainCamera"}, {"position", {0, 1, 0}},
                       {"components", {{{"type", "Camera"}, {"fieldOfView", 60}, {"depth", 1}}}}});
    auto feedback = [](const char* id) {
        return json{{"id", id}, {"name", id},
                    {"components",
                     {{{"type", "UIRect"}, {"sizeDelta", {100, 100}}},
                      {{"type", "Image"}, {"color", {1, 1, 1, 0}}},
                      {{"type", "TweenAnimation"}, {"kind", "fade"}, {"to", 1}, {"duration", 0.3},
                       {"loops", 2}, {"loopType", "Yoyo"}}}}};
    };
    objects.push_back({{"name", "Canvas"}, {"components", {{{"type", "Canvas"}, {"sortOrder", 10}}}},
                       {"children", {feedback("right"), feedback("wrong")}}});
    objects.push_back({{"id", "player"},
                       {"name", "Player"},
                       {"components",
                        {{{"type", "YCPlayer"},
                          {"falseButton", Ref("FalseId")},
                          {"trueButton", Ref("TrueId")},
                          {"cardObject", Ref("cardObject")},
                          {"NPC", npcs},
                          {"movementPositions", wpRefs},
                          {"cardPositions", {Ref("cardAt", "Transform"), Ref("cardAway", "Transform")}},
                          {"i", 0},
                          {"cards", cards},
                          {"fpsCAM", Ref("cam", "Camera")},
                          {"canControl", false},
                          {"trueimg", Ref("right", "TweenAnimation")},
                          {"falseimg", Ref("wrong", "TweenAnimation")},
                          {"threeNPC", q.threeNPC}},
                         {{"type", "YCHandler"}}}}});
    return {{"objects", objects}};
}

inline json& PlayerData(json& doc) {
    return (*FindById(doc, "player"))["components"][0];
}

class Bench : public GameTest {
  protected:
    // The benches keep the clock's defaults; the level tests install the project.
    explicit Bench(bool installProject = false) : GameTest(installProject) {}

    void SetUp() override {
        GameTest::SetUp();
        rt = std::make_unique<eng::Runtime>();
        rt->NewEmptyScene("cardcheck-bench");
    }

    // Builds `doc` (with a GameManager unless told not to) and runs the first frame.
    void Build(json doc, bool withGameManager = true) {
        if (withGameManager)
            doc["objects"].push_back({{"name", "Managers"}, {"components", {{{"type", "GameManager"}}}}});
        eng::BuildResult r = eng::BuildObjects(rt->scene(), doc, "cardcheck/bench");
        ASSERT_TRUE(r.ok()) << r.Message();
        player = rt->scene().FindObjectOfType<YCPlayer>();
        ASSERT_NE(player, nullptr);
        Frames();
    }
    void Build(const Queue& q) { Build(MakeBench(q)); }

    eng::GameObject& Any(const std::string& name) const {
        for (eng::GameObject* go : rt->scene().objects())
            if (go->name() == name) return *go;
        throw std::runtime_error("no object named " + name);
    }
    YCNPC& Npc(int k) const { return *Any("Person" + std::to_string(k)).GetComponent<YCNPC>(); }
    eng::Vec3 PosOf(const std::string& name) const { return Any(name).transform().position(); }
    GameManager::GameState State() const { return GameManager::Instance->state; }

    eng::Vec2 ScreenOf(const eng::Vec3& world) const {
        eng::Camera* cam = Any("fpsCAM").GetComponent<eng::Camera>();
        eng::Vec3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    eng::Vec2 ScreenOf(const std::string& name) const { return ScreenOf(PosOf(name)); }
    eng::Vec2 Nowhere() const { return {40, 1880}; }

    // A press held for one frame, then released in the next.
    void Tap(eng::Vec2 at) {
        eng::InputSystem::Get().SetPointer(true, at);
        Frames();
        eng::InputSystem::Get().SetPointer(false, at);
        Frames();
    }
    void Press(const char* button) { Tap(ScreenOf(button)); }
    // Starts the game and waits for the first character at the counter.
    void StartAndServe() {
        player->StartGame();
        ASSERT_TRUE(RunUntil([&] { return player->canControl; }, 4.f));
    }
    // The right (or wrong) button for the character being served.
    const char* Answer(bool right) const {
        const bool police = player->CharacterAt(player->i)->Police;
        return (police == right) ? "True" : "False";
    }
    // Answers the character at the counter and waits for the next one (or the end).
    void AnswerAndWait(bool right) {
        Press(Answer(right));
        RunUntil([&] { return player->canControl || State() != GameManager::GameState::Play; }, 4.f);
    }

    YCPlayer* player = nullptr;
};

}  // namespace cardcheck_test
