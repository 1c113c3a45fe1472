// Designer-made tweens from scene data: play, play by id, restart after
// completion, completion events calling operations by name, data errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/runtime_fixture.h"
#include "platform/core/builder.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/tween_animation.h"
#include "platform/ui/widgets.h"

using namespace eng;
using nlohmann::json;

namespace {

// Stands in for a level controller whose operations the scene binds.
class Steps : public Component {
public:
    int i = 0;
    int closeAndOpen = 0;
    int tutorial = 0;
    void IncreaseI() { ++i; }
    void CloseAndOpen() { ++closeAndOpen; }
    void Tutorial() { ++tutorial; }
};

// The scene covers several spellings the loader takes: an ease in either case, a single number or
// a list for "to", event targets with and without a component name. Barut holds two tweens on one
// object, told apart by id.
const char* kScene = R"({ "objects": [
  { "id": "player", "name": "Player", "components": [ { "type": "Steps" } ] },
  { "id": "lever", "name": "Lever", "components": [
      { "type": "TweenAnimation", "kind": "localRotate", "to": [40, 0, 0], "duration": 0.5, "ease": "linear",
        "onComplete": [ { "target": { "ref": "player", "component": "Steps" }, "call": "IncreaseI" },
                        { "target": { "ref": "player" }, "call": "tutorialtext" } ] } ] },
  { "id": "powder", "name": "Barut", "components": [
      { "type": "TweenAnimation", "id": "1", "kind": "moveY", "to": 2, "duration": 0.2, "ease": "Linear" },
      { "type": "TweenAnimation", "id": "2", "kind": "scale", "to": 3, "duration": 0.2 } ] },
  { "id": "img", "name": "trueimg", "components": [
      { "type": "Image", "color": [1, 1, 1, 1] },
      { "type": "TweenAnimation", "kind": "fade", "to": 0, "duration": 0.2, "loops": 2, "loopType": "yoyo",
        "ease": "linear",
        "onComplete": [ { "target": { "ref": "player" }, "call": "CloseAndOpen" } ] } ] },
  { "id": "auto", "name": "Auto", "components": [
      { "type": "TweenAnimation", "kind": "localMoveX", "to": 1, "relative": true, "duration": 0.1,
        "autoPlay": true } ] }
] })";

class DesignerTweenTest : public RuntimeTest {
protected:
    // Order matters: Steps and its operations must be registered before BuildObjects, because the
    // scene names them as strings. Tutorial is bound as "tutorialtext", so the registered name
    // counts and not the method's.
    void SetUp() override {
        RuntimeTest::SetUp();
        Registry::Get()
            .Add<Steps>("Steps")
            .Field("i", &Steps::i)
            .Op("IncreaseI", &Steps::IncreaseI)
            .Op("CloseAndOpen", &Steps::CloseAndOpen)
            .Op("tutorialtext", &Steps::Tutorial);
        BuildResult r = BuildObjects(rt->scene(), json::parse(kScene), "designer.json");
        ASSERT_TRUE(r.ok()) << r.Message();
        steps = rt->scene().Find("Player")->GetComponent<Steps>();
        lever = rt->scene().Find("Lever");
        powder = rt->scene().Find("Barut");
        img = rt->scene().Find("trueimg");
        // Moved after loading and before the first frame: the relative tween must take its start
        // from here, giving 6 and not 1.
        rt->scene().Find("Auto")->transform().SetLocalPosition({5, 0, 0});
    }
    void TearDown() override { rt.reset(); }
    void Frames(int n, float dt = 0.1f) {
        for (int k = 0; k < n; ++k) rt->Frame(dt);
    }
    Steps* steps = nullptr;
    GameObject* lever = nullptr;
    GameObject* powder = nullptr;
    GameObject* img = nullptr;
};

}  // namespace

TEST_F(DesignerTweenTest, NothingPlaysUntilAskedExceptAutoPlay) {
    // 0.5 s, five times the autoPlay tween's duration, so it has long finished while the others
    // must not have moved.
    Frames(5);
    EXPECT_EQ(lever->transform().localRotation(), Quat(1, 0, 0, 0));
    EXPECT_EQ(powder->transform().position(), Vec3(0, 0, 0));
    // autoPlay, relative: 5 + 1 from its own position when it started.
    EXPECT_EQ(rt->scene().Find("Auto")->transform().localPosition().x, 6.f);
}

TEST_F(DesignerTweenTest, PlayAllRunsToTheEndAndItsEventsCallOperationsByName) {
    EXPECT_EQ(TweenAnimation::PlayAll(*lever), 1);
    // Five frames of 0.1 s fill the 0.5 s duration exactly, so both events have fired once when
    // the loop ends.
    for (int k = 0; k < 5; ++k) {
        TweenAnimation::PlayAll(*lever);  // every frame, as a level does: changes nothing while playing
        rt->Frame(0.1f);
    }
    EXPECT_NEAR(lever->transform().localEulerAngles().x, 40.f, 1e-3f);
    EXPECT_EQ(steps->i, 1);
    EXPECT_EQ(steps->tutorial, 1);

    // Finished: playing again changes nothing.
    lever->transform().SetLocalRotation(Quat(1, 0, 0, 0));
    // The object was just turned off the end value, so any write by a replayed tween would show.
    TweenAnimation::PlayAll(*lever);
    Frames(6);
    EXPECT_EQ(lever->transform().localRotation(), Quat(1, 0, 0, 0));
    EXPECT_EQ(steps->i, 1);
    EXPECT_TRUE(lever->GetComponent<TweenAnimation>()->isComplete()) << "kept, not disposed";
}

TEST_F(DesignerTweenTest, PlayByIdPlaysOnlyThatId) {
    EXPECT_EQ(TweenAnimation::PlayById(*powder, "1"), 1);
    // An unknown id starts nothing and reports 0 rather than failing.
    EXPECT_EQ(TweenAnimation::PlayById(*powder, "nope"), 0);
    Frames(3);
    EXPECT_EQ(powder->transform().position().y, 2.f);
    EXPECT_EQ(powder->transform().localScale(), Vec3(1, 1, 1));

    // The same through a bound call by name (a button or another tween's event).
    Component* any = powder->GetComponent<TweenAnimation>();
    std::string err;
    // Goes through the operation registered under the name "PlayById", with the id passed as a
    // string; err says why a call failed.
    ASSERT_TRUE(Registry::Get().Call(*any, "PlayById", std::string("2"), &err)) << err;
    Frames(3);
    EXPECT_EQ(powder->transform().localScale(), Vec3(3, 3, 3));
}

TEST_F(DesignerTweenTest, RestartRewindsToTheStartValuesAndPlaysAgainAfterCompletion) {
    Image* image = img->GetComponent<Image>();
    TweenAnimation::RestartAll(*img);  // never played: plays
    rt->Frame(0.1f);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-5f);
    // 0.5 s in total, beyond the two loops of 0.2 s each. An even number of yoyo loops ends at the
    // start value, so alpha is back at 1.
    Frames(4);  // yoyo twice: out and back
    EXPECT_EQ(image->color.a, 1.f);
    EXPECT_EQ(steps->closeAndOpen, 1);

    image->color.a = 0.25f;  // left anywhere: restart goes back to the start value (1)
    TweenAnimation::RestartAll(*img);
    // Checked before any frame runs: the rewind writes the start value inside the call.
    EXPECT_EQ(image->color.a, 1.f);
    rt->Frame(0.1f);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-5f);
    TweenAnimation::RestartAll(*img);  // also while playing
    EXPECT_EQ(image->color.a, 1.f);
    Frames(5);
    // 2 and not 3: the play that was restarted halfway never reached its end, so it raised no
    // event.
    EXPECT_EQ(steps->closeAndOpen, 2);
}

TEST_F(DesignerTweenTest, DestroyingTheObjectKillsItsTweensQuietly) {
    log::Capture capture;
    TweenAnimation::PlayAll(*lever);
    rt->Frame(0.1f);
    // A fifth of the way in, so the completion event is still outstanding and must be dropped with
    // the object.
    rt->scene().Destroy(lever);
    Frames(10);
    EXPECT_EQ(steps->i, 0);
    EXPECT_EQ(TweenEngine::Get().activeCount(), 1);  // only "Auto", kept after completing
    EXPECT_FALSE(capture.Contains(LogLevel::Error, ""));
}

TEST_F(DesignerTweenTest, BadDataFailsTheLoadNamingTheField) {
    struct Case {
        const char* component;
        const char* fragment;
    };
    // Each row breaks one field: an unknown kind, a list item that is no number, an unknown ease,
    // and a number where an enum name belongs. Items count from 0, so item 1 is the "x".
    const Case cases[] = {
        {R"({"type": "TweenAnimation", "kind": "spin", "to": 1})", "\"spin\" (one of: move, localMove"},
        {R"({"type": "TweenAnimation", "kind": "move", "to": [1, "x"]})", "item 1: expected a number"},
        {R"({"type": "TweenAnimation", "kind": "move", "to": [1, 2, 3], "ease": "Wobbly"})", "one of: Linear"},
        {R"({"type": "TweenAnimation", "kind": "move", "to": 1, "loopType": 7.5})", "expected an enum name"},
    };
    for (const Case& c : cases) {
        // json::array is spelled out because nlohmann::json turns a braced list of name and value
        // pairs into an object; here the objects and components must be arrays.
        json doc = {{"objects", json::array({{{"name", "Bad"}, {"components", json::array({json::parse(c.component)})}}})}};
        BuildResult r = BuildObjects(rt->scene(), doc, "bad.json");
        ASSERT_FALSE(r.ok()) << c.component;
        std::string m = r.Message();
        // The message has to lead to the mistake: the file name passed in, the component type with
        // its field, and the reason.
        EXPECT_NE(m.find("bad.json"), std::string::npos) << m;
        EXPECT_NE(m.find("TweenAnimation."), std::string::npos) << m;
        EXPECT_NE(m.find(c.fragment), std::string::npos) << m;
    }
}
