// The shipped card-check level: its template holds what the level's code
// needs (checked on the data, so an edit that breaks the level fails here),
// the buttons and the card show where a thumb and an eye find them on a
// portrait phone, and the level plays to the win in the frame's main scene.
#include <algorithm>
#include <fstream>
#include <set>

#include "cardcheck_fixture.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "frame/ui_manager.h"
#include "minigames/cardcheck/level_helpers.h"
#include "platform/anim/animator.h"
#include "platform/core/assets.h"
#include "platform/data/asset_db.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/material.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

using namespace eng;
using GS = GameManager::GameState;

namespace {

class CardCheckLevel : public cardcheck_test::Bench {
  protected:
    CardCheckLevel() : Bench(true) {}

    // Instantiates the level's template into the empty scene.
    GameObject* Instantiate() {
        GameObject* root = InstantiateLevel("levels/cardcheck");
        player = rt->scene().FindObjectOfType<YCPlayer>();
        return root;
    }

    Vec3 ColliderCentre(const GameObject& go) const {
        auto* c = go.GetComponent<Collider>();
        return go.transform().TransformPoint(c ? c->center : Vec3(0));
    }
    // Loads the frame's main scene with this level only and plays it to the
    // win and through continue (see the test below).
    void PlayMainScene() {
        UseMainSceneWithoutLevels();
        LoadMainSceneWith(*rt, "levels/cardcheck");
        Frames(2);
        player = FindObjectOfType<YCPlayer>();
        ASSERT_NE(player, nullptr);

        // Before the start tap nobody walks to the counter, and the hint is hidden.
        Seconds(2.f);
        EXPECT_FALSE(player->started());
        auto* hint = Any("Hint").GetComponent<Image>();
        EXPECT_EQ(hint->color.a, 0.f);
        auto start = Ui::FindRect("PlayButton");
        ASSERT_TRUE(start);
        Tap(start->center());
        EXPECT_TRUE(player->started());
        Seconds(0.6f);
        EXPECT_GT(hint->color.a, 0.5f) << "the hint shows once play begins";

        // Answer everyone right through the pointer.
        Camera* cam = Camera::main();
        auto buttonPoint = [&](const char* name) {
            const Vec3 s = cam->WorldToScreenPoint(ColliderCentre(*rt->scene().Find(name)));
            return Vec2{s.x, s.y};
        };
        ASSERT_TRUE(RunUntil(
            [&] {
                if (State() != GS::Play) return true;
                if (player->canControl) Tap(buttonPoint(Answer(true)));
                return false;
            },
            40.f));
        ASSERT_EQ(State(), GS::Win);
        EXPECT_EQ(player->LoseCount(), 0);
        EXPECT_EQ(Preferences::Get().GetInt("currentLevel", 0), 1);
        EXPECT_LT(hint->color.a, 0.05f) << "the hint left with the first answer";
        EXPECT_TRUE(cam->transform().GetChild(0).gameObject().activeSelf()) << "the win effect shows";

        Seconds(1.f);
        auto cont = Ui::FindRect("ContinueButton");
        ASSERT_TRUE(cont);
        const int reloads = rt->reloads();
        Tap(cont->center());
        ASSERT_TRUE(RunUntil([&] { return rt->reloads() > reloads; }, 1.f));
        Seconds(1.f);
        EXPECT_EQ(State(), GS::Play);
        EXPECT_EQ(Preferences::Get().GetInt("currentLevel", 0), 1) << "progress went up once";
    }
    // Screen point of a world point through the main camera, as a fraction of the screen.
    Vec2 Fraction(const Vec3& world) const {
        Vec3 s = Camera::main()->WorldToScreenPoint(world);
        return {s.x / Screen::width(), s.y / Screen::height()};
    }
};

}  // namespace

TEST_F(CardCheckLevel, TheTemplateHoldsWhatTheLevelNeeds) {
    log::Capture logs;
    ASSERT_NE(Instantiate(), nullptr);
    ASSERT_NE(player, nullptr);
    Frames();
    EXPECT_FALSE(logs.Contains(LogLevel::Error, "")) << "no error line on the first frame";
    EXPECT_FALSE(player->refused());

    // The camera is the level's own, above the frame's, with a win effect.
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->gameObject().name(), "fpsCAM");
    EXPECT_GT(cam->depth, 0.f);
    ASSERT_GE(cam->transform().childCount(), 1);
    EXPECT_FALSE(cam->transform().GetChild(0).gameObject().activeSelf());

    // Five to seven people, police and not; threeNPC only for three.
    const int n = static_cast<int>(player->NPC.size());
    EXPECT_GE(n, 5);
    EXPECT_LE(n, YCPlayer::kMaxCharacters);
    EXPECT_EQ(player->ThreeNPC(), n == 3);
    EXPECT_EQ(player->i, 0);
    EXPECT_FALSE(player->canControl);
    int police = 0;
    std::set<int> cardNumbers;
    for (int k = 0; k < n; ++k) {
        YCNPC* npc = player->CharacterAt(k);
        ASSERT_NE(npc, nullptr) << k;
        police += npc->Police;
        cardNumbers.insert(npc->CardNumber());
        EXPECT_EQ(npc->gameObject().layer(), Layers::kIgnoreRaycast) << "nothing of a person takes presses";
        auto* anim = npc->GetComponent<Animator>();
        ASSERT_NE(anim, nullptr);
        ASSERT_TRUE(anim->controller());
        std::set<std::string> clips;
        for (const AnimatorState& s : anim->controller()->states) clips.insert(s.clip);
        EXPECT_EQ(clips.size(), 3u) << "run, walk and idle";
    }
    EXPECT_GE(police, 2);
    EXPECT_GE(n - police, 2);
    EXPECT_EQ(static_cast<int>(cardNumbers.size()), n) << "one card per person";
    EXPECT_GE(player->cards.size(), static_cast<size_t>(*cardNumbers.rbegin() + 1));

    // Each card says what its owner is: a shield badge and the title "POLICE"
    // for police, neither otherwise. The card is the only sure sign.
    for (int k = 0; k < n; ++k) {
        YCNPC* npc = player->CharacterAt(k);
        GameObject* face = player->cards[static_cast<size_t>(npc->CardNumber())].get();
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->activeSelf());
        auto* r = face->GetComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        auto tex = r->sharedMaterial()->mainTexture();
        ASSERT_TRUE(tex);
        EXPECT_EQ(tex->name.find("/shield/") != std::string::npos, npc->Police) << tex->name;
        bool saysPolice = false, hasName = false;
        for (Text3D* t : face->GetComponentsInChildren<Text3D>(true)) {
            saysPolice |= t->text == "POLICE";
            hasName |= t->gameObject().name() == "Name" && t->text.size() > 3;
        }
        EXPECT_EQ(saysPolice, npc->Police) << face->name();
        EXPECT_TRUE(hasName) << face->name();
    }

    // Way points and card places; the card waits away.
    ASSERT_EQ(player->movementPositions.size(), 4u);
    ASSERT_EQ(player->cardPositions.size(), 2u);
    for (auto& t : player->movementPositions) ASSERT_TRUE(t.get());
    GameObject& card = Any("CardObject");
    EXPECT_LT(glm::length(card.transform().position() - player->cardPositions[1]->position()), 1e-4f);

    // The buttons: under "ButtonPanel", at rest at local X 0.0365, and a
    // press moves them away from the camera.
    for (const char* name : {"True", "False"}) {
        GameObject& b = Any(name);
        ASSERT_NE(b.transform().parent(), nullptr);
        EXPECT_EQ(b.transform().parent()->gameObject().name(), "ButtonPanel");
        EXPECT_NEAR(b.transform().localPosition().x, YCPlayer::kButtonOut, 1e-6f);
        EXPECT_NE(b.GetComponent<BoxCollider>(), nullptr);
        const Vec3 rest = b.transform().position();
        Vec3 local = b.transform().localPosition();
        b.transform().SetLocalPosition({YCPlayer::kButtonIn, local.y, local.z});
        const Vec3 in = b.transform().position();
        b.transform().SetLocalPosition(local);
        const float camDist0 = glm::length(rest - cam->transform().position());
        const float camDist1 = glm::length(in - cam->transform().position());
        EXPECT_GT(camDist1 - camDist0, 0.03f) << name << " sinks by centimetres, away from the eye";
    }

    // The feedback is two designer tweens on UI images, and one start
    // control calls StartGame, once.
    auto* starter = rt->scene().FindObjectOfType<YCStartControl>();
    ASSERT_NE(starter, nullptr);
    int startCalls = 0;
    for (const BoundCall& c : starter->onPlay) startCalls += c.op == "StartGame" && dynamic_cast<YCPlayer*>(c.target.get());
    EXPECT_EQ(startCalls, 1);
}

// Where things show, on a portrait phone at both sizes: the buttons are
// whole on the screen, below the frame's start button and big enough for a
// thumb, each the nearest collider on the rays through it; the card at the
// counter is whole, wide enough to read and above the buttons.
TEST_F(CardCheckLevel, ButtonsAndCardShowWhereAThumbAndAnEyeFindThem) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::SetSize(w, h);
        ASSERT_NE(Instantiate(), nullptr);
        Frames();
        Camera* cam = Camera::main();
        float buttonsTop = 0;
        for (const char* name : {"True", "False"}) {
            GameObject& b = Any(name);
            auto* box = b.GetComponent<BoxCollider>();
            const Vec2 c = Fraction(ColliderCentre(b));
            // The cap's screen extent, across and up.
            const Vec3 across = b.transform().TransformPoint({0, 0, box->size.z * 0.5f}) - b.transform().position();
            const Vec3 up = b.transform().TransformPoint({0, box->size.y * 0.5f, 0}) - b.transform().position();
            const Vec2 l = Fraction(ColliderCentre(b) - across), r = Fraction(ColliderCentre(b) + across);
            const Vec2 t = Fraction(ColliderCentre(b) + up), d = Fraction(ColliderCentre(b) - up);
            EXPECT_GT(std::min(l.x, r.x), 0.02f) << name;
            EXPECT_LT(std::max(l.x, r.x), 0.98f) << name;
            EXPECT_GT(std::min(t.y, d.y), 0.02f) << name;
            buttonsTop = std::max({buttonsTop, t.y, d.y});
            EXPECT_GT(std::abs(r.x - l.x) * w, 0.25f * w) << name << " is big enough for a thumb";
            // Rays through the centre and near the rim all reach it.
            for (Vec2 f : {c, (c * 3.f + l) / 4.f, (c * 3.f + r) / 4.f, (c * 3.f + t) / 4.f}) {
                const Ray ray = cam->ScreenPointToRay({f.x * w, f.y * h});
                RaycastHit hit;
                ASSERT_TRUE(Physics::Raycast(ray.origin, ray.direction, hit, YCPlayer::kRayLength)) << name;
                EXPECT_EQ(hit.gameObject(), &b) << name << " hidden behind "
                                                << (hit.gameObject() ? hit.gameObject()->name() : "nothing");
            }
        }
        // The frame's "Tap to play" button sits above 475 / 1920 of the height.
        EXPECT_LT(buttonsTop, 470.f / 1920.f) << "the buttons stay below the start button";

        // The card at the counter: whole, wide, above the buttons.
        GameObject& face = *player->cards[0].get();
        auto* mr = face.GetComponent<MeshRenderer>();
        const Vec3 lo = mr->mesh->boundsMin(), hi = mr->mesh->boundsMax();
        const Vec3 at = player->cardPositions[0]->position();
        const Vec3 offset = at - Any("CardObject").transform().position();
        float x0 = 1, x1 = 0, y0 = 1, y1 = 0;
        for (float sx : {-1.f, 1.f})
            for (float sy : {-1.f, 1.f}) {
                const Vec3 corner = face.transform().TransformPoint(
                                        Vec3{sx < 0 ? lo.x : hi.x, sy < 0 ? lo.y : hi.y, 0.f}) +
                                    offset;
                const Vec2 f = Fraction(corner);
                x0 = std::min(x0, f.x), x1 = std::max(x1, f.x), y0 = std::min(y0, f.y), y1 = std::max(y1, f.y);
            }
        EXPECT_GT(x0, 0.02f);
        EXPECT_LT(x1, 0.98f);
        EXPECT_GT(x1 - x0, 0.7f) << "a card readable on a phone";
        EXPECT_GT(y0, buttonsTop) << "the card does not cover the buttons";
        EXPECT_LT(y1, 0.72f) << "the card leaves the face above it free";
        TearDown();
        SetUp();
    }
}

// The whole level in the frame's main scene, at 30, 60 and 120 frames per
// second: "Tap to play" starts the queue (the first person walks up and the
// hint shows), right answers through the pointer win, and the continue button
// loads the next level.
TEST_F(CardCheckLevel, PlaysToTheWinFromTheStartPanelAtAnyFrameRate) {
    for (float fps : {60.f, 30.f, 120.f}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(fps)) + " fps");
        TearDown();
        SetUp();
        dt = 1.f / fps;
        PlayMainScene();
    }
}

// The mistake meter in the level's corner: one mark per wrong answer allowed,
// lit as they are used.
TEST_F(CardCheckLevel, TheMistakeMeterShowsTheWrongAnswersUsed) {
    ASSERT_NE(Instantiate(), nullptr);
    Frames();
    auto* meter = rt->scene().FindObjectOfType<YCMistakeMeter>();
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(meter->marks.size(), 3u);
    auto colour = [&](int k) { return meter->marks[static_cast<size_t>(k)]->GetComponent<Text>()->color; };
    for (int k = 0; k < 3; ++k) EXPECT_EQ(colour(k), meter->freeColor) << k;
    StartAndServe();
    Camera* cam = Camera::main();
    const Vec3 s = cam->WorldToScreenPoint(ColliderCentre(Any(Answer(false))));
    Tap({s.x, s.y});
    EXPECT_EQ(player->LoseCount(), 1);
    EXPECT_EQ(colour(0), meter->usedColor);
    EXPECT_EQ(colour(1), meter->freeColor);
    EXPECT_TRUE(meter->marks[2]->activeSelf()) << "three allowed without threeNPC";
}

// The people's skeletons move with their clips: the legs swing through a
// walk and a run, and stand still at the counter; every person has every
// bone the clips name.
TEST_F(CardCheckLevel, ThePeopleWalkRunAndStandOnTheirSkeletons) {
    ASSERT_NE(Instantiate(), nullptr);
    Frames();
    const std::shared_ptr<AnimatorController>& ctrl = player->CharacterAt(0)->GetComponent<Animator>()->controller();
    ASSERT_TRUE(ctrl);
    for (int k = 0; k < static_cast<int>(player->NPC.size()); ++k)
        for (const auto& [name, clip] : ctrl->clips)
            for (const auto& track : clip.tracks)
                EXPECT_NE(player->NPC[static_cast<size_t>(k)]->transform().Find(track.bone), nullptr)
                    << "person " << k << " has no bone " << track.bone << " (clip " << name << ")";

    Transform* leg = player->NPC[0]->transform().Find("LegL");
    ASSERT_NE(leg, nullptr);
    auto swing = [&](int frames) {
        float lo = 1e9f, hi = -1e9f;
        for (int f = 0; f < frames; ++f) {
            Frames();
            const float a = glm::degrees(glm::eulerAngles(leg->localRotation()).x);
            lo = std::min(lo, a), hi = std::max(hi, a);
        }
        return hi - lo;
    };
    EXPECT_GT(swing(40), 40.f) << "running into line";
    Seconds(0.5f);
    player->StartGame();
    Seconds(0.4f);
    EXPECT_EQ(player->CharacterAt(0)->GetComponent<Animator>()->currentState(), "Walk");
    EXPECT_GT(swing(60), 20.f) << "walking to the counter";
    ASSERT_TRUE(RunUntil([&] { return player->canControl; }, 4.f));
    Seconds(0.5f);
    EXPECT_EQ(player->CharacterAt(0)->GetComponent<Animator>()->currentState(), "Idle");
    EXPECT_LT(swing(60), 3.f) << "standing at the counter";
}
