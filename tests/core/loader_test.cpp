// Scene files: every field kind reads; every kind of mistake fails the whole
// load with the file, the object path and the field named.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/builder.h"

#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/runtime/runtime.h"
#include "test_components.h"
#include "tests/support/temp_dir.h"

using namespace eng;

namespace {
// The asset root is global state, so this fixture points it at the test data for each test and
// back at the asset directory afterwards.
class LoaderTest : public CoreTest {
protected:
    void SetUp() override {
        // Switched before the base fixture starts, so a lookup made during its set-up already
        // resolves against the test data.
        data::SetAssetRoot(TA_TEST_DATA);
        CoreTest::SetUp();
    }
    void TearDown() override {
        // The base is torn down while the test root is still in force. Setting the root back here
        // also covers a test that moved it to a folder of its own.
        CoreTest::TearDown();
        data::SetAssetRoot(TA_ASSET_DIR);
    }
};
}  // namespace

// The expected values differ from the defaults in Everything, such as count 0 or Mood::Calm, so a
// field the loader skipped shows up as a failure.
TEST_F(LoaderTest, ReadsEveryFieldKind) {
    BuildResult r = data::LoadScene(rt->scene(), "loader/good");
    ASSERT_TRUE(r.ok()) << r.Message();
    GameObject* a = r.roots.at(0);
    // b is the first child of the loaded root. The references checked below must lead to this live
    // object and its components.
    GameObject& b = a->transform().GetChild(0).gameObject();
    auto* e = a->GetComponent<Everything>();
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->layer(), Layers::kIgnoreRaycast);
    EXPECT_EQ(a->transform().localScale(), Vec3(2, 2, 2));
    EXPECT_NEAR(a->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(e->count, 7);
    EXPECT_FLOAT_EQ(e->speed, 1.5f);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->text, "hi");
    EXPECT_EQ(e->where, Vec3(1, 2, 3));
    // 128 of 255 is about 0.50196, and the tolerance is tight enough to tell that from a plain
    // 0.5.
    EXPECT_NEAR(e->tint.g, 128 / 255.f, 1e-6);
    EXPECT_EQ(e->mood, Everything::Mood::Angry);
    EXPECT_EQ(e->other.get(), &b);
    EXPECT_EQ(e->otherTransform.get(), &b.transform());
    EXPECT_EQ(e->peer.get(), b.GetComponent<Everything>());
    ASSERT_EQ(e->list.size(), 2u);
    EXPECT_EQ(e->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(b.activeSelf());
    EXPECT_FALSE(b.GetComponent<Everything>()->enabled());
    // poked is not a loadable field and starts at 0. Poke adds one and PokeBy adds its argument,
    // so 4 is the sum of the calls the file binds to b.
    e->onPoke.Invoke("test");
    EXPECT_EQ(b.GetComponent<Everything>()->poked, 4);
}

TEST_F(LoaderTest, EachMistakeFailsTheLoadAndNamesFileObjectField) {
    // object is the expected path from the root, joined with slashes. field is "Type.field" for a
    // component's field, the bare type name for an unknown component, or "id". words is a fragment
    // of the message.
    struct Case {
        const char* id;
        const char* object;
        const char* field;
        const char* words;
    } cases[] = {
        {"loader/unknown_type", "Root/Kid", "NoSuchThing", "unknown component type 'NoSuchThing'"},
        {"loader/unknown_field", "Root", "Everything.cuont", "unknown field"},
        {"loader/wrong_type", "Root", "Everything.count", "expected an integer"},
        {"loader/dangling", "Root", "Everything.other", "no object with id 'ghost'"},
        {"loader/duplicate_id", "Two", "id", "duplicate id 'x'"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The journal is shared by the whole program and the scene is not replaced between cases,
        // so both the journal and the object count start afresh here.
        Recorder::Journal().clear();
        size_t before = rt->scene().objects().size();
        BuildResult r = data::LoadScene(rt->scene(), c.id);
        ASSERT_FALSE(r.ok());
        const LoadError& e = r.errors.at(0);
        // Matched as a substring, because the reported path may have the asset root in front.
        // Object and field must match exactly.
        EXPECT_NE(e.file.find(std::string(c.id) + ".json"), std::string::npos) << e.ToString();
        EXPECT_EQ(e.object, c.object) << e.ToString();
        EXPECT_EQ(e.field, c.field) << e.ToString();
        EXPECT_NE(e.message.find(c.words), std::string::npos) << e.ToString();
        EXPECT_EQ(rt->scene().objects().size(), before);  // nothing kept
        EXPECT_TRUE(Recorder::Journal().empty());         // no hook ran
    }
}

TEST_F(LoaderTest, SyntaxErrorsAndBadIdsAreReported) {
    std::string err;
    EXPECT_FALSE(rt->LoadScene("loader/bad_syntax", err));
    EXPECT_NE(err.find("bad_syntax.json"), std::string::npos) << err;
    EXPECT_NE(err.find("parse error"), std::string::npos) << err;
    // An id may not be absolute, climb out with "..", even after a valid folder as in
    // "loader/../../x", or contain a blank. The check and the load must both refuse it.
    for (const char* id : {"../secret", "/etc/passwd", "loader/../../x", "a b", ""}) {
        EXPECT_FALSE(data::IsValidId(id)) << id;
        EXPECT_FALSE(rt->LoadScene(id, err)) << id;
    }
}

TEST_F(LoaderTest, FailedSceneLoadKeepsTheRunningScene) {
    auto& keep = rt->scene().CreateObject("keep");
    // A Ref turns false once its object is destroyed, so the survival check does not have to touch
    // a reference that might dangle.
    Ref<GameObject> k(keep);
    std::string err;
    EXPECT_FALSE(rt->LoadScene("loader/dangling", err));
    EXPECT_TRUE(k);
}

TEST_F(LoaderTest, ReloadOfABrokenFileKeepsTheSceneAndIsNotRetriedEveryFrame) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "scenes");
    WriteFile(dir.path / "scenes/level.json", R"({"objects": [{"name": "Kept"}]})");
    // The root now points at a private folder whose file can be rewritten between loads; TearDown
    // sets it back.
    data::SetAssetRoot(dir.path.string());
    std::string err;
    ASSERT_TRUE(rt->LoadScene("scenes/level", err)) << err;
    // Still valid JSON, so the failure comes from the unknown component type and not from the
    // parser.
    WriteFile(dir.path / "scenes/level.json", R"({"objects": [{"name": "Kept", "components": [{"type": "Nope"}]}]})");
    // Capturing starts after the good load, so the count below covers the reload alone.
    log::Capture cap;
    rt->scene().RequestReload();
    // The request is acted on inside Frame. Were it left pending after the failure, five frames
    // would log five errors instead of one.
    for (int i = 0; i < 5; ++i) rt->Frame(1.f / 60);
    EXPECT_EQ(cap.lines().size(), 1u);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "scene reload failed"));
    EXPECT_NE(rt->scene().Find("Kept"), nullptr);
    EXPECT_FALSE(rt->scene().reloadRequested());
}

namespace {
// This test registers no loader for the type, so after the reset Get can answer only from what the
// catalogue kept.
struct GeneratedThing {
    static constexpr const char* kAssetKind = "generated thing";
    int value = 0;
};
}  // namespace

// Assets made in code stay after a cache reset; plain additions do not.
TEST(AssetCatalogue, GeneratedAssetsSurviveClearCache) {
    auto kept = std::make_shared<GeneratedThing>(GeneratedThing{7});
    auto plain = std::make_shared<GeneratedThing>(GeneratedThing{8});
    eng::Assets::AddGenerated<GeneratedThing>("gen/kept", kept);
    eng::Assets::Add<GeneratedThing>("gen/plain", plain);
    eng::Assets::ClearCache();
    // Compares pointers: the same object must come back, not an equal copy. The reverse lookup by
    // address has to survive too.
    EXPECT_EQ(eng::Assets::Get<GeneratedThing>("gen/kept"), kept);
    EXPECT_EQ(eng::Assets::IdOf(kept.get()), "gen/kept");
    std::string error;
    // plain still holds its object here, so the null result means the catalogue dropped its entry,
    // not that the object died.
    EXPECT_EQ(eng::Assets::Get<GeneratedThing>("gen/plain", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Checking a file builds it in a scratch scene: nothing of it may reach the
// observer (the trace) or run a hook, valid file or broken one.
TEST_F(LoaderTest, ValidationLeavesNoTraceAndCallsNoHooks) {
    std::vector<std::string> seen;
    // The observer is static, so it also hears scratch scenes. It holds seen by reference and has
    // to be removed before seen goes out of scope.
    Scene::SetObserver([&](const GameObject& go, const char* event) { seen.push_back(go.name() + " " + event); });
    Recorder::Journal().clear();
    const nlohmann::json good = nlohmann::json::parse(R"({"objects": [
        {"name": "Root", "components": [{"type": "Recorder", "label": "root"}], "children": [
            {"name": "Hidden", "active": false, "components": [{"type": "Recorder", "label": "hidden"}]}]}]})");
    // The valid Recorder stands before the unknown type, so the failure comes after a good
    // component was listed.
    const nlohmann::json broken = nlohmann::json::parse(R"({"objects": [
        {"name": "Root", "active": false, "components": [{"type": "Recorder"}, {"type": "Nope"}]}]})");
    EXPECT_TRUE(ValidateObjects(good, "good.json").empty());
    EXPECT_FALSE(ValidateObjects(broken, "broken.json").empty());
    Scene::SetObserver(nullptr);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(seen.empty()) << seen.front();
    EXPECT_TRUE(Recorder::Journal().empty()) << Recorder::Journal().front();

    // The same objects built for real are observed, so the observer works.
    Scene::SetObserver([&](const GameObject& go, const char* event) { seen.push_back(go.name() + " " + event); });
    ASSERT_TRUE(BuildObjects(rt->scene(), good, "good.json").ok());
    Scene::SetObserver(nullptr);
    // The active Root produces no event; the single entry comes from Hidden being switched off
    // while it is built.
    EXPECT_EQ(seen, std::vector<std::string>{"Hidden deactivated"});
}
