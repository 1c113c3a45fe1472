// Handles, destruction, deactivation, instantiation and the singleton rule.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/builder.h"
#include "platform/core/log.h"
#include "platform/core/singleton.h"
#include "platform/core/time.h"
#include "platform/runtime/runtime.h"
#include "test_components.h"

using namespace eng;

namespace {

class LifetimeTest : public CoreTest {
protected:
    void Frame() { rt->Frame(1.f / 60); }
};

class Ticker : public Component {
public:
    int ticks = 0;
    // Points to a counter in the test and must be set before the first frame, as Tick writes
    // through it without a check.
    int* resumed = nullptr;
    Routine Tick() {
        // Never returns by itself, so the count stops only when the routine is ended from outside.
        for (;;) {
            // Waits before counting, so starting the routine adds nothing and each frame adds
            // exactly one.
            co_await WaitNextFrame{};
            ++*resumed;
        }
    }
};

class Manager : public Component {
public:
    // A handle and not a plain pointer: it becomes empty when the owner is destroyed, which lets a
    // later Manager claim the place.
    static Ref<Manager> Instance;
    void Awake() override { ClaimSingleton(Instance, *this); }
};
Ref<Manager> Manager::Instance;

}  // namespace

TEST_F(LifetimeTest, DestroyIsDeferredAndHandlesGoAbsent) {
    auto& parent = rt->scene().CreateObject("parent");
    auto& child = rt->scene().CreateObject("child", &parent.transform());
    auto& rec = child.AddComponent<Recorder>();
    // Only the parent is destroyed below; the handles to the child and its component show that the
    // whole subtree goes with it.
    Ref<GameObject> p(parent), c(child);
    Ref<Recorder> r(rec);
    Destroy(parent);
    Destroy(parent);         // twice: nothing more
    Destroy(nullptr);        // absent: nothing
    EXPECT_TRUE(p && c && r);  // still there until the end of the frame
    EXPECT_EQ(rt->scene().Find("child"), nullptr);  // but no longer found
    Frame();
    EXPECT_FALSE(p);
    EXPECT_FALSE(c);
    EXPECT_FALSE(r);
    // Once, although Destroy was called twice on the parent.
    EXPECT_EQ(std::count(Recorder::Journal().begin(), Recorder::Journal().end(), "r.OnDestroy"), 1);
    // The object was marked before its first frame, so it never gets an Update even though that
    // frame ran.
    EXPECT_EQ(std::count(Recorder::Journal().begin(), Recorder::Journal().end(), "r.Update"), 0);
    Destroy(p);  // destroyed and gone: nothing
    Frame();
}

TEST_F(LifetimeTest, DestroyAfterDelay) {
    auto& go = rt->scene().CreateObject("x");
    Ref<GameObject> ref(go);
    rt->scene().Destroy(&go, 0.11f);
    // Six frames make 0.1 s, short of the 0.11 s delay; the seventh reaches about 0.117 s and the
    // object goes.
    for (int i = 0; i < 6; ++i) Frame();  // 0.1 s
    EXPECT_TRUE(ref);
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(LifetimeTest, RoutinesAndDelayedCallsOfDestroyedOwnerNeverRun) {
    auto& go = rt->scene().CreateObject("x");
    auto& t = go.AddComponent<Ticker>();
    int resumed = 0, called = 0;
    t.resumed = &resumed;
    t.StartRoutine(t.Tick());
    // Due after 0.05 s, about three frames, so it is still pending when the component is destroyed
    // after the first one.
    t.CallLater(0.05f, [&] { ++called; });
    Frame();
    EXPECT_EQ(resumed, 1);
    // Destroys the component alone and leaves its object in the scene, so the owner that counts
    // for routines and delayed calls is the component.
    Destroy(t);
    Frame();  // the component is gone at the end of this frame; it does not resume in it
    EXPECT_EQ(resumed, 1);
    // Runs well past 0.05 s, so a surviving call would have shown up by now.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(called, 0);
}

TEST_F(LifetimeTest, DeactivationEndsRoutinesDisablingDoesNot) {
    auto& go = rt->scene().CreateObject("x");
    auto& t = go.AddComponent<Ticker>();
    int resumed = 0;
    t.resumed = &resumed;
    t.StartRoutine(t.Tick());
    // Disabling leaves the routine running: the two frames below still count to 2.
    t.SetEnabled(false);
    Frame();
    Frame();
    EXPECT_EQ(resumed, 2);
    go.SetActive(false);
    Frame();
    // Activating the object again does not bring the ended routine back, so the count stays at 2.
    go.SetActive(true);
    Frame();
    EXPECT_EQ(resumed, 2);
}

TEST_F(LifetimeTest, ReloadKillsPendingWorkWithoutRunningIt) {
    auto& go = rt->scene().CreateObject("x");
    auto& t = go.AddComponent<Ticker>();
    int called = 0;
    t.CallLater(0.5f, [&] { ++called; });
    // Only a request; the reload itself is carried out in the course of the next frame.
    rt->scene().RequestReload();
    Frame();
    // Sixty frames are a full second, twice the delay of the pending call.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(called, 0);
    EXPECT_EQ(rt->reloads(), 1);
}

TEST_F(LifetimeTest, SingletonNewcomerDestroysItsOwnObject) {
    auto& a = rt->scene().CreateObject("first");
    auto& m1 = a.AddComponent<Manager>();
    auto& b = rt->scene().CreateObject("second");
    b.AddComponent<Manager>();
    // Taken before the frame because the newcomer's object is destroyed at its end; afterwards
    // only a handle can still be asked.
    Ref<GameObject> second(b);
    Frame();
    EXPECT_EQ(Manager::Instance.get(), &m1);
    EXPECT_FALSE(second);
    // After the owner is gone (a reload), the next one takes over.
    rt->NewEmptyScene();
    // The old owner went with its scene, and the static handle must be empty by itself, without
    // anyone resetting it.
    EXPECT_FALSE(Manager::Instance);
    auto& c = rt->scene().CreateObject("third");
    auto& m3 = c.AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance.get(), &m3);
}

TEST_F(LifetimeTest, InstantiateRemapsReferencesAndWakesAtOnce) {
    // Refers to the child in three ways: by id, by id with a component, and by path. Each copy has
    // to end up with references to its own child.
    Template tmpl{"t", "inline", nlohmann::json::parse(R"({"objects": [
        {"id": "root", "name": "Root", "position": [1, 2, 3], "components": [
            {"type": "Everything", "other": {"ref": "kid"}, "peer": {"ref": "kid", "component": "Everything"},
             "otherTransform": {"path": "Root/Kid"}}],
         "children": [ {"id": "kid", "name": "Kid", "components": [ {"type": "Everything"}, {"type": "Recorder"} ]} ]}
    ]})")};
    GameObject* a = rt->scene().Instantiate(tmpl);
    EXPECT_EQ(Recorder::Journal().size(), 2u);  // Awake + OnEnable of the copy, before Instantiate returned
    // The position and rotation given here replace the template's own [1, 2, 3]; the first copy,
    // made without them, keeps it.
    GameObject* b = rt->scene().Instantiate(tmpl, {5, 0, 0}, Euler(0, 90, 0));
    ASSERT_TRUE(a && b);
    auto* ea = a->GetComponent<Everything>();
    auto* eb = b->GetComponent<Everything>();
    EXPECT_EQ(ea->other.get(), &a->transform().GetChild(0).gameObject());
    EXPECT_EQ(eb->other.get(), &b->transform().GetChild(0).gameObject());
    EXPECT_EQ(ea->peer.get(), a->transform().GetChild(0).gameObject().GetComponent<Everything>());
    // Both copies are named Root, so the path "Root/Kid" has to be resolved inside the new copy
    // and not by a search of the scene.
    EXPECT_EQ(eb->otherTransform.get(), &b->transform().GetChild(0));
    EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
    EXPECT_NEAR(b->transform().position().x, 5, 1e-5);
    EXPECT_NEAR(b->transform().eulerAngles().y, 90, 1e-3);
}

TEST_F(LifetimeTest, ObjectLoadedInactiveWakesAtFirstActivation) {
    Template tmpl{"t", "inline", nlohmann::json::parse(R"({"objects": [
        {"name": "Root", "children": [ {"name": "Off", "active": false, "components": [ {"type": "Recorder"} ]} ]}
    ]})")};
    GameObject* root = rt->scene().Instantiate(tmpl);
    ASSERT_TRUE(root);
    // The child is inactive from the start, so not even Awake has run yet.
    EXPECT_TRUE(Recorder::Journal().empty());
    root->transform().GetChild(0).gameObject().SetActive(true);
    EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(LifetimeTest, ReparentKeepsWorldPoseAndAppends) {
    auto& table = rt->scene().CreateObject("table");
    table.transform().SetPosition({0, 1, 0});
    // The quarter turn makes local and world coordinates differ, so a parent change that kept the
    // local numbers would be noticed.
    table.transform().SetEulerAngles({0, 90, 0});
    auto& first = rt->scene().CreateObject("first", &table.transform());
    auto& piece = rt->scene().CreateObject("piece");
    piece.transform().SetPosition({1, 1, 0});
    // The world position must stay (1, 1, 0). Had the local values been kept, the table's height
    // would be added and y would become 2.
    piece.transform().SetParent(&table.transform());
    EXPECT_EQ(&table.transform().GetChild(0), &first.transform());
    EXPECT_EQ(&table.transform().GetChild(1), &piece.transform());
    Vec3 p = piece.transform().position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    // There are two children, so 2 is the first index out of range, and it must throw.
    EXPECT_THROW(table.transform().GetChild(2), std::out_of_range);
}
