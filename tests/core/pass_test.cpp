// The hook passes visit only the components whose class has the hook, from
// lists kept while the scene changes; these tests pin down that the lists and
// the cached active flags follow every change a hook can make mid-pass.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/runtime/runtime.h"
#include "test_components.h"

using namespace eng;

namespace {

// Runs one action from its Update, before the components of order 0.
class Actor : public Component {
public:
    std::function<void()> act;
    void Update() override {
        if (auto a = std::exchange(act, nullptr)) a();
    }
};

class Early : public Recorder {
public:
    Early() : Recorder("early") {}
};

class PassTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Registry::Get().Add<Actor>("PassActor").Order(-1);
        Registry::Get().Add<Early>("PassEarly").Order(-100);
    }
    // One fixed step per frame.
    std::vector<std::string> Frame() {
        Recorder::Journal().clear();
        rt->Frame(0.02f);
        return Recorder::Journal();
    }
};

using Journal = std::vector<std::string>;

}  // namespace

// An earlier component of the same Update pass changes the target `t` (on
// object T under P; Off is an inactive root). The change shows in this pass.
TEST_F(PassTest, ChangesMadeByAnEarlierHookShowInTheSamePass) {
    struct Case {
        const char* name;
        std::function<void(Scene&, GameObject& p, GameObject& t_obj, Recorder& t, GameObject& off)> before, act;
        Journal frame2, frame3;
    };
    const Journal all = {"t.FixedUpdate", "t.Update", "t.LateUpdate"};
    const Journal back = {"t.OnEnable", "t.Update", "t.LateUpdate"};
    const Journal gone = {"t.FixedUpdate", "t.OnDisable"};
    auto none = [](Scene&, GameObject&, GameObject&, Recorder&, GameObject&) {};
    const std::vector<Case> cases = {
        {"disabled", none, [](auto&, auto&, auto&, Recorder& t, auto&) { t.SetEnabled(false); }, gone, {}},
        {"object deactivated", none, [](auto&, auto&, GameObject& o, auto&, auto&) { o.SetActive(false); }, gone, {}},
        {"parent deactivated", none, [](auto&, GameObject& p, auto&, auto&, auto&) { p.SetActive(false); }, gone, {}},
        {"moved under an inactive parent", none,
         [](auto&, auto&, GameObject& o, auto&, GameObject& off) { o.transform().SetParent(&off.transform()); }, gone,
         {}},
        {"destroyed", none, [](Scene& s, auto&, auto&, Recorder& t, auto&) { s.Destroy(&t); },
         {"t.FixedUpdate", "t.OnDisable", "t.OnDestroy"}, {}},
        {"parent destroyed", none, [](Scene& s, GameObject& p, auto&, auto&, auto&) { s.Destroy(&p); },
         {"t.FixedUpdate", "t.OnDisable", "t.OnDestroy"}, {}},
        {"enabled again", [](auto&, auto&, auto&, Recorder& t, auto&) { t.SetEnabled(false); },
         [](auto&, auto&, auto&, Recorder& t, auto&) { t.SetEnabled(true); }, back, all},
        {"parent activated again", [](auto&, GameObject& p, auto&, auto&, auto&) { p.SetActive(false); },
         [](auto&, GameObject& p, auto&, auto&, auto&) { p.SetActive(true); }, back, all},
        {"moved out from under an inactive parent",
         [](auto&, auto&, GameObject& o, auto&, GameObject& off) { o.transform().SetParent(&off.transform()); },
         [](auto&, auto&, GameObject& o, auto&, auto&) { o.transform().SetParent(nullptr); }, back, all},
        {"component added with an earlier order", none,
         [](Scene& s, auto&, auto&, auto&, auto&) { s.CreateObject("E").AddComponent<Early>(); },
         {"t.FixedUpdate", "early.Awake", "early.OnEnable", "t.Update", "t.LateUpdate"},
         {"early.Start", "early.FixedUpdate", "t.FixedUpdate", "early.Update", "t.Update", "early.LateUpdate",
          "t.LateUpdate"}},
        {"component added and destroyed in the pass", none,
         [](Scene& s, auto&, GameObject& o, auto&, auto&) { s.Destroy(&o.AddComponent<Recorder>("n")); },
         {"t.FixedUpdate", "n.Awake", "n.OnEnable", "t.Update", "t.LateUpdate", "n.OnDisable", "n.OnDestroy"},
         all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene& s = rt->NewEmptyScene();
        auto& actor = s.CreateObject("A").AddComponent<Actor>();
        auto& p = s.CreateObject("P");
        auto& t_obj = s.CreateObject("T", &p.transform());
        auto& t = t_obj.AddComponent<Recorder>("t");
        auto& off = s.CreateObject("Off");
        off.SetActive(false);
        Frame();
        c.before(s, p, t_obj, t, off);
        actor.act = [&] { c.act(s, p, t_obj, t, off); };
        EXPECT_EQ(Frame(), c.frame2);
        EXPECT_EQ(Frame(), c.frame3);
    }
}

// A component disabled before its first frame is not started; once enabled
// (here by an earlier hook, mid-pass) it starts in the next frame's start
// pass, before its first FixedUpdate and Update.
TEST_F(PassTest, EnabledMidPassStartsNextFrameBeforeItsFirstUpdate) {
    Scene& s = rt->NewEmptyScene();
    auto& actor = s.CreateObject("A").AddComponent<Actor>();
    auto& t = s.CreateObject("T").AddComponent<Recorder>("t");
    t.SetEnabled(false);
    EXPECT_EQ(Frame(), Journal{});
    EXPECT_FALSE(t.started());
    actor.act = [&] { t.SetEnabled(true); };
    EXPECT_EQ(Frame(), Journal{"t.OnEnable"});
    EXPECT_EQ(Frame(), (Journal{"t.Start", "t.FixedUpdate", "t.Update", "t.LateUpdate"}));
}

namespace {
// Hook lists are chosen per class: an override anywhere below Component, also
// one out of reach of the engine, counts; classes without hooks still start.
class Inherits : public Recorder {
public:
    Inherits() : Recorder("inherits") {}
};
class PrivateUpdate : public Component {
    void Update() override { Recorder::Journal().push_back("private.Update"); }
};
class UpdateOnly : public Component {
public:
    void Update() override { Recorder::Journal().push_back("only.Update"); }
};
class NoHooks : public Component {};
}  // namespace

TEST_F(PassTest, EveryClassThatHasAHookGetsIt) {
    Scene& s = rt->NewEmptyScene();
    Registry::Get().Add<NoHooks>("PassNoHooks");
    auto& go = s.CreateObject("X");
    go.AddComponent<Inherits>();
    go.AddComponent<PrivateUpdate>();
    go.AddComponent<UpdateOnly>();
    auto& plain = go.AddComponent<NoHooks>();
    Component* by_name = go.AddComponent("Recorder");  // made by the registry
    Component* plain_by_name = go.AddComponent("PassNoHooks");
    ASSERT_TRUE(by_name && plain_by_name);
    EXPECT_EQ(Frame(), (Journal{"inherits.Start", "r.Start", "inherits.FixedUpdate", "r.FixedUpdate",
                                "inherits.Update", "private.Update", "only.Update", "r.Update",
                                "inherits.LateUpdate", "r.LateUpdate"}));
    EXPECT_TRUE(plain.started());
    EXPECT_TRUE(plain_by_name->started());
}

namespace {
// Checks, from inside OnEnable / OnDisable, that every object's active flag
// agrees with its parent chain at the moment hooks can see it.
class Watcher : public Component {
public:
    static int& mismatches() {
        static int n = 0;
        return n;
    }
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables, Check(); }
    void OnDisable() override { ++disables, Check(); }
    void Check() const {
        for (GameObject* go : gameObject().scene().objects()) {
            bool walk = true;
            for (const Transform* t = &go->transform(); t; t = t->parent()) walk = walk && t->gameObject().activeSelf();
            if (go->activeInHierarchy() != walk) ++mismatches();
        }
    }
};
}  // namespace

// Random activations, re-parenting, creation and destruction: the cached
// active flags always equal the walk up the parent chain, and every watcher
// has had exactly one more OnEnable than OnDisable while it is active.
TEST_F(PassTest, ActiveFlagsFollowEveryChangeOfTheHierarchy) {
    Scene& s = rt->NewEmptyScene();
    Watcher::mismatches() = 0;
    std::mt19937 rng(19);
    std::vector<GameObject*> objs;
    auto pick = [&]() -> GameObject* { return objs.empty() ? nullptr : objs[rng() % objs.size()]; };
    auto add = [&](GameObject* parent) {
        GameObject& go = s.CreateObject("o", parent ? &parent->transform() : nullptr);
        go.AddComponent<Watcher>();
        objs.push_back(&go);
    };
    for (int i = 0; i < 6; ++i) add(pick());
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        if (objs.size() < 3) add(nullptr);
        GameObject* a = pick();
        GameObject* b = pick();
        switch (rng() % 5) {
            case 0:
            case 1: a->SetActive(!a->activeSelf()); break;
            case 2:
                if (rng() % 4 == 0) a->transform().SetParent(nullptr, rng() % 2);
                else if (!b->transform().IsChildOf(a->transform())) a->transform().SetParent(&b->transform(), rng() % 2);
                break;
            case 3: add(rng() % 3 ? a : nullptr); break;
            case 4:
                if (objs.size() > 4) {
                    s.Destroy(a);
                    s.FlushDestroyed();
                    objs.clear();
                    for (GameObject* go : s.objects()) objs.push_back(go);
                }
                break;
        }
        for (GameObject* go : objs) {
            bool walk = true;
            for (const Transform* t = &go->transform(); t; t = t->parent()) walk = walk && t->gameObject().activeSelf();
            ASSERT_EQ(go->activeInHierarchy(), walk);
            auto* w = go->GetComponent<Watcher>();
            ASSERT_EQ(w->enables - w->disables, walk ? 1 : 0);
        }
    }
    EXPECT_EQ(Watcher::mismatches(), 0);
}
