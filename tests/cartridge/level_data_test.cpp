// The shipped cartridge level: its template holds what the level's code
// needs (checked on the data, so a designer's edit that breaks the level
// fails here), and it plays to the win in the frame's main scene, where the
// continue button then loads the next level untouched by the pending end
// tweens.
#include <map>

#include "cartridge_fixture.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "frame/ui_manager.h"
#include "platform/core/assets.h"
#include "platform/data/asset_db.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

using namespace eng;

namespace {

class CartridgeLevel : public cartridge_test::Bench {
  protected:
    CartridgeLevel() : Bench(true) {}

    // Instantiates the level's template into the empty scene.
    GameObject* Instantiate() {
        GameObject* root = InstantiateLevel("levels/cartridge");
        player = rt->scene().FindObjectOfType<YPlayer>();
        return root;
    }

    std::vector<GameObject*> Cartridges() const {
        std::vector<GameObject*> out;
        for (GameObject* go : rt->scene().objects())
            if (go->CompareTag("Bullet") && !go->destroying()) out.push_back(go);
        return out;
    }
    Vec3 ColliderCentre(const GameObject& go) const {
        auto* c = go.GetComponent<Collider>();
        return go.transform().TransformPoint(c ? c->center : Vec3(0));
    }
    static std::vector<BoundCall> Events(GameObject& go) {
        std::vector<BoundCall> out;
        for (auto* t : go.GetComponents<TweenAnimation>()) {
            out.insert(out.end(), t->onStart.begin(), t->onStart.end());
            out.insert(out.end(), t->onComplete.begin(), t->onComplete.end());
        }
        return out;
    }
};

int CountCalls(const std::vector<BoundCall>& calls, const std::string& op) {
    int n = 0;
    for (const BoundCall& c : calls) n += (c.op == op && dynamic_cast<YPlayer*>(c.target.get())) ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(CartridgeLevel, TheTemplateHoldsWhatTheLevelNeeds) {
    log::Capture logs;
    ASSERT_NE(Instantiate(), nullptr);
    ASSERT_NE(player, nullptr);
    Frames();
    EXPECT_FALSE(logs.Contains(LogLevel::Error, "")) << "no error line on the first frame";

    // Its own scale tween is a wait only if it sits at scale 1.
    EXPECT_EQ(player->transform().localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(player->i, 0);
    EXPECT_EQ(player->count, 0);

    // The level's camera is the main one, above the frame's, with a win effect.
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->gameObject().name(), "TPSCam");
    EXPECT_GT(cam->depth, 0.f);
    ASSERT_GE(cam->transform().childCount(), 1);
    EXPECT_FALSE(cam->transform().GetChild(0).gameObject().activeSelf());

    // Four types, each an entry of all three lists at the same index: the
    // head, the case and the whole cartridge of index i are named after the
    // same type. The drawn type's head and case show, nothing else does.
    const int k = player->randomValue();
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 4);
    ASSERT_EQ(player->heads().size(), 4u);
    ASSERT_EQ(player->cases().size(), 4u);
    ASSERT_EQ(player->wholes().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        GameObject* head = player->heads()[i].get();
        GameObject* kase = player->cases()[i].get();
        GameObject* whole = player->wholes()[i].get();
        ASSERT_TRUE(head && kase && whole) << "entry " << i;
        ASSERT_EQ(head->name().rfind("Mermi", 0), 0u) << head->name();
        ASSERT_EQ(kase->name().rfind("Kovan", 0), 0u) << kase->name();
        ASSERT_EQ(whole->name().rfind("Butun", 0), 0u) << whole->name();
        const std::string type = head->name().substr(5);
        EXPECT_FALSE(type.empty());
        EXPECT_EQ(kase->name().substr(5), type) << "entry " << i;
        EXPECT_EQ(whole->name().substr(5), type) << "entry " << i;
        EXPECT_EQ(head->activeSelf(), i == static_cast<size_t>(k)) << head->name();
        EXPECT_EQ(kase->activeSelf(), i == static_cast<size_t>(k)) << kase->name();
        EXPECT_FALSE(whole->activeSelf()) << whole->name();
        for (size_t j = 0; j < i; ++j) EXPECT_NE(player->heads()[j]->name(), head->name()) << "two entries of one type";
    }

    // The powder: tween "1" and at least six children, the sixth the stream.
    GameObject& powder = Any("Barut");
    EXPECT_GE(powder.transform().childCount(), 6);
    EXPECT_EQ(powder.transform().GetChild(5).gameObject().name(), "Stream");
    int byId = 0;
    for (auto* t : powder.GetComponents<TweenAnimation>()) byId += t->id == "1" ? 1 : 0;
    EXPECT_GE(byId, 1);

    // The lever and the upper part: the scene calls IncreaseI exactly once,
    // and CloseAndOpen and tutorialtext along the way.
    GameObject& lever = Any("Lever");
    auto* box = lever.GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->enabled());
    std::vector<BoundCall> calls = Events(lever);
    for (const BoundCall& c : Events(Any("UstParca"))) calls.push_back(c);
    EXPECT_EQ(CountCalls(calls, "IncreaseI"), 1);
    EXPECT_EQ(CountCalls(calls, "CloseAndOpen"), 1);
    EXPECT_EQ(CountCalls(calls, "tutorialtext"), 1);
    EXPECT_FALSE(Any("Kutu").GetComponents<TweenAnimation>().empty());

    EXPECT_TRUE(Any("Ttxt1").activeSelf());
    EXPECT_FALSE(Any("Ttxt2").activeSelf());
    EXPECT_FALSE(Any("Ttxt3").activeSelf());

    // At least 30 cartridges, kinematic until dropped, on the default layer.
    std::vector<GameObject*> carts = Cartridges();
    EXPECT_GE(carts.size(), 30u);
    for (GameObject* c : carts) {
        auto* rb = c->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr) << c->name();
        EXPECT_TRUE(rb->isKinematic) << c->name();
        EXPECT_NE(c->GetComponent<Collider>(), nullptr) << c->name();
        EXPECT_EQ(c->layer(), Layers::kDefault) << c->name();
    }
}

// A finger can reach every cartridge: each one is the nearest collider on the
// ray through its own centre on the screen, and below it there is only the
// box to fall into.
TEST_F(CartridgeLevel, EveryCartridgeCanBeReachedAndCanFall) {
    ASSERT_NE(Instantiate(), nullptr);
    Frames();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    for (GameObject* c : Cartridges()) {
        const Vec3 s = cam->WorldToScreenPoint(ColliderCentre(*c));
        EXPECT_GT(s.x, 40.f) << c->name();
        EXPECT_LT(s.x, Screen::width() - 40.f) << c->name();
        const Ray ray = cam->ScreenPointToRay({s.x, s.y});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(ray.origin, ray.direction, hit, YPlayer::kRayLength)) << c->name();
        EXPECT_EQ(hit.gameObject(), c)
            << c->name() << " is hidden behind " << (hit.gameObject() ? hit.gameObject()->name() : "nothing");

        RaycastHit below;
        ASSERT_TRUE(Physics::Raycast(ColliderCentre(*c), {0, -1, 0}, below, 5.f)) << c->name();
        EXPECT_EQ(below.gameObject()->name(), "Floor") << c->name();
    }
}

// The whole level in the frame's main scene, by taps and a held sweep; then
// the continue button while the end step's tweens are still pending: the next
// level starts clean (not won, progress advanced once).
TEST_F(CartridgeLevel, PlaysToTheWinAndContinueStartsTheNextLevelUntouched) {
    // The frame's own main scene, with only this level in its list.
    UseMainSceneWithoutLevels();
    LoadMainSceneWith(*rt, "levels/cartridge");
    Frames(2);
    player = FindObjectOfType<YPlayer>();
    ASSERT_NE(player, nullptr);

    // The start button's press is also the powder tap.
    auto start = Ui::FindRect("PlayButton");
    ASSERT_TRUE(start);
    Tap(start->center());
    EXPECT_TRUE(player->clicked0);
    ASSERT_TRUE(RunUntil([&] { return player->i == 1; }, 5.f));
    Camera* cam = Camera::main();
    const Vec3 lever = cam->WorldToScreenPoint(ColliderCentre(*rt->scene().Find("Lever")));
    Tap({lever.x, lever.y});
    ASSERT_TRUE(RunUntil([&] { return player->i == 2; }, 3.f));

    // Hold and move from cartridge to cartridge.
    std::vector<GameObject*> carts = Cartridges();
    size_t next = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (player->count >= YPlayer::kDropsToWin) return true;
            while (next < carts.size() && !carts[next]->CompareTag("Bullet")) ++next;
            if (next >= carts.size()) return true;
            const Vec3 s = cam->WorldToScreenPoint(ColliderCentre(*carts[next]));
            Hold({s.x, s.y});
            return false;
        },
        3.f));
    Release();
    ASSERT_EQ(player->count, YPlayer::kDropsToWin);
    ASSERT_TRUE(RunUntil([&] { return GameManager::Instance->state == GameManager::GameState::Win; }, 4.f));
    EXPECT_EQ(Preferences::Get().GetInt("currentLevel", 0), 1);
    EXPECT_TRUE(Camera::main()->transform().GetChild(0).gameObject().activeSelf()) << "the win effect shows";

    // Continue at once, with many end-step tweens still to complete.
    Frames(20);
    auto cont = Ui::FindRect("ContinueButton");
    ASSERT_TRUE(cont);
    EXPECT_GT(TweenEngine::Get().activeCount(), 60) << "the end step keeps adding tweens that will win";
    const int reloads = rt->reloads();
    Tap(cont->center());
    ASSERT_TRUE(RunUntil([&] { return rt->reloads() > reloads; }, 1.f));

    Seconds(5.f);
    ASSERT_NE(GameManager::Instance.get(), nullptr);
    EXPECT_EQ(GameManager::Instance->state, GameManager::GameState::Play);
    EXPECT_EQ(Preferences::Get().GetInt("currentLevel", 0), 1) << "progress went up once";
    ASSERT_NE(UIManager::Instance.get(), nullptr);
    EXPECT_FALSE(UIManager::Instance->ShowWinPanel());
    YPlayer* next_player = FindObjectOfType<YPlayer>();
    ASSERT_NE(next_player, nullptr);
    EXPECT_EQ(next_player->count, 0);
    EXPECT_EQ(next_player->i, 0);
}
