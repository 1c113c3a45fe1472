// Bad data never crashes or stalls the game: numbers beyond their field's
// range, deep nesting, broken project settings and physics steps that would
// run forever are refused with the file and field named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/runtime/runtime.h"
#include "test_components.h"
#include "tests/support/temp_dir.h"

using namespace eng;
using nlohmann::json;

namespace {

// Wraps inner in depth pairs of square brackets, so Nested(3) gives [[[1]]]. The text is always
// balanced, which leaves depth as the only thing a parser can object to.
std::string Nested(int depth, const std::string& inner = "1") {
    return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

// A scene with one object "Root" whose text `members` goes inside it.
std::string SceneWith(const std::string& members) {
    // The caller passes bare JSON members with no trailing comma: "scale": 2 gives {"objects":
    // [{"name": "Root", "scale": 2}]}. Errors can then be checked against the fixed object name
    // Root.
    return R"({"objects": [{"name": "Root", )" + members + "}]}";
}

// Tests here move the asset root and change the clock, and both outlive a single test. TearDown
// puts them back so that the next test starts from the usual assets and default steps.
class BadDataTest : public CoreTest {
protected:
    void TearDown() override {
        CoreTest::TearDown();
        data::SetAssetRoot(TA_ASSET_DIR);
        Clock::Reset();
    }
    // Writes assets/<id>.json under a fresh folder used as the asset root.
    void Asset(const std::string& id, const std::string& text) {
        // An id may hold a folder, as "scenes/deep" does, so the parent folder has to exist before
        // the file is written. An existing folder is no error.
        std::filesystem::create_directories((dir.path / id).parent_path());
        WriteFile(dir.path / (id + ".json"), text);
        data::SetAssetRoot(dir.path.string());
    }
    // Destroyed with the fixture, which is after TearDown has already pointed the asset root
    // elsewhere.
    TempDir dir;
};

}  // namespace

TEST(JsonTextTest, RefusesWhatCannotBeReadWithThePlace) {
    struct Case {
        const char* name;
        // A std::string and not a C string, because the UTF-16 entry has zero bytes inside: its
        // six bytes would be cut to three at the first zero.
        std::string text;
        // Must occur in the error. The truncated text is 13 characters long, so its place is
        // column 14, just past the end; the empty text fails at column 1.
        const char* words;
    } cases[] = {
        {"beyond double", R"({"x": 1e999})", "number overflow"},
        {"negative beyond double", "[-1e400]", "number overflow"},
        {"truncated", R"({"objects": [)", "line 1, column 14"},
        {"empty", "", "line 1, column 1"},
        {"UTF-16", std::string("\xff\xfe{\0}\0", 6), "line 1"},
        {"one level too deep", Nested(kMaxJsonDepth + 1), "nested deeper than 128"},
        {"thirty thousand deep", Nested(30000), "nested deeper than 128"},
        {"deep objects", [] {
             // Builds {"a":{"a":...1...}} with 30000 levels, to show that objects count towards
             // the depth limit just as lists do.
             std::string s;
             for (int i = 0; i < 30000; ++i) s += R"({"a":)";
             return s + "1" + std::string(30000, '}');
         }(), "nested deeper than 128"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseJsonText(c.text, error)) << c.name;
        EXPECT_NE(error.find(c.words), std::string::npos) << c.name << ": " << error;
        // The message must not quote its input: the text nested thirty thousand deep is 60001
        // characters long.
        EXPECT_LT(error.size(), 300u) << c.name;
    }
    std::string error;
    EXPECT_TRUE(ParseJsonText(Nested(kMaxJsonDepth), error)) << error;  // the limit itself is fine
    // Comments are off unless asked for. The same leading comment is accepted with this option and
    // refused by the default call at the end of the test.
    JsonTextOptions comments;
    comments.comments = true;
    EXPECT_TRUE(ParseJsonText("// a note\n{\"a\": [1, 2]} /* end */", error, comments)) << error;
    EXPECT_FALSE(ParseJsonText("// a note\n{}", error));
}

TEST(JsonTextTest, DescriptionsStayShortForAnyValue) {
    // Built in code, not parsed, so no depth limit; moved, never copied
    // (a copy walks it recursively).
    json deep = 1;
    // Each pass wraps the previous value in one more list, 1 to [1] to [[1]], ending 20000 levels
    // deep.
    for (int i = 0; i < 20000; ++i) {
        json level = json::array();
        level.push_back(std::move(deep));
        deep = std::move(level);
    }
    json wide = json::array();
    for (int i = 0; i < 10000; ++i) wide.push_back(i);
    // Has to come before deep is moved into holder below, since a moved-from value no longer holds
    // the lists.
    EXPECT_EQ(DescribeJson(deep), "a list [[...]]");
    json holder = json::object();
    holder["k"] = std::move(deep);
    // One value too deep, one too wide and one too long; each must be cut to 60 characters or
    // fewer.
    const std::string described[] = {DescribeJson(holder), DescribeJson(wide), DescribeJson(std::string(5000, 'x'))};
    for (const std::string& d : described) EXPECT_LE(d.size(), 60u) << d;
    EXPECT_EQ(DescribeJson(holder), R"(an object {"k":[...]})");
    // A small value is shown whole, without an ellipsis.
    EXPECT_EQ(DescribeJson(json::array({1, 2})), "a list [1,2]");
}

TEST_F(BadDataTest, NumbersBeyondTheirFieldsRangeFailNamingTheField) {
    struct Case {
        // Numbers that would change silently if they were merely cast: 4294967297 is 2^32 + 1 and
        // would wrap to 1 in 32 bits, 2147483648 is one above the largest int, and 1e39 is beyond
        // the largest float, about 3.4e38.
        std::string members;
        // Component fields are reported as Type.field, while the object's own fields such as
        // position or layer go by their bare name.
        const char* field;
        const char* words;
    } cases[] = {
        {R"("components": [{"type": "Everything", "count": 4294967297}])", "Everything.count", "whole number within"},
        {R"("components": [{"type": "Everything", "count": 1e10}])", "Everything.count", "whole number within"},
        {R"("components": [{"type": "Everything", "count": 2.5}])", "Everything.count", "whole number within"},
        {R"("components": [{"type": "Everything", "speed": 1e39}])", "Everything.speed", "float range"},
        {R"("components": [{"type": "Everything", "speed": -3.5e38}])", "Everything.speed", "float range"},
        {R"("components": [{"type": "Everything", "where": [0, 0, -1e39]}])", "Everything.where", "item 2"},
        {R"("components": [{"type": "Everything", "tint": [1, 1e300, 1, 1]}])", "Everything.tint", "float range"},
        {R"("components": [{"type": "Everything", "numbers": [1, 2147483648]}])", "Everything.numbers", "within"},
        {R"("components": [{"type": "Everything", "mood": 99}])", "Everything.mood", "one of: Calm, Angry"},
        {R"("components": [{"type": "Everything", "mood": 1}])", "Everything.mood", "unknown value"},
        {R"("components": [{"type": "Everything", "mood": 2147483647}])", "Everything.mood", "unknown value"},
        {R"("components": [{"type": "Everything", "mood": -1}])", "Everything.mood", "unknown value"},
        {R"("position": [0, 0, -1e39])", "position", "float range"},
        {R"("rotation": [1e39, 0, 0])", "rotation", "float range"},
        {R"("scale": 1e39)", "scale", "float range"},
        {R"("scale": [1, 1e39, 1])", "scale", "float range"},
        {R"("layer": 4294967296)", "layer", "unknown layer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        std::string error;
        // Parsing has to succeed here. Every number fits a double, so the refusal must come from
        // BuildObjects, which knows the type of each field.
        auto doc = ParseJsonText(SceneWith(c.members), error);
        ASSERT_TRUE(doc) << error;
        // Compared after the failed build: a refused document must leave no half-built object in
        // the scene.
        const size_t before = rt->scene().objects().size();
        BuildResult r = BuildObjects(rt->scene(), *doc, "bad.json");
        // Asserted, not just expected, because errors.at(0) below would throw on an empty list.
        ASSERT_FALSE(r.ok());
        const LoadError& e = r.errors.at(0);
        EXPECT_EQ(e.object, "Root");
        EXPECT_EQ(e.field, c.field) << e.ToString();
        EXPECT_NE(e.message.find(c.words), std::string::npos) << e.ToString();
        EXPECT_EQ(rt->scene().objects().size(), before);
    }
    // Values at the edges are fine: a registered enum number, the largest float.
    auto ok = ParseJsonText(
        SceneWith(R"("components": [{"type": "Everything", "mood": 3, "speed": 3.4e38, "count": -2147483648}])"),
        *std::make_unique<std::string>());
    BuildResult r = BuildObjects(rt->scene(), *ok, "good.json");
    ASSERT_TRUE(r.ok()) << r.Message();
    // Mood 3 is accepted while 1, 99 and -1 were refused above, so an enum number has to be one of
    // the registered values and not merely lie between them.
    EXPECT_EQ(r.roots.at(0)->GetComponent<Everything>()->mood, Everything::Mood::Angry);
}

TEST_F(BadDataTest, FilesBeyondTheLimitsFailTheLoadNotTheProcess) {
    // A balanced scene with 30000 nested objects, so that its depth is the only reason to refuse
    // it.
    std::string deep_scene = R"({"objects": [)";
    for (int i = 0; i < 30000; ++i) deep_scene += R"({"name": "n", "children": [)";
    deep_scene += "{}" + std::string(30000 * 2, ' ');
    // Overwrites the 60000 trailing spaces two at a time with the closing "]}". The first pair
    // lands at size - 60000 and the last at size - 2; the length never changes, so the offsets
    // stay right throughout.
    for (int i = 0; i < 30000; ++i) deep_scene.replace(deep_scene.size() - 30000 * 2 + i * 2, 2, "]}");
    deep_scene += "]}";
    struct Case {
        const char* id;
        std::string text;
        const char* words;
    } cases[] = {
        {"scenes/overflow", SceneWith(R"("position": [0, 1e999, 0])"), "number overflow"},
        {"scenes/deep", deep_scene, "nested deeper than 128"},
        {"scenes/deep_value", SceneWith(R"("components": [{"type": "Everything", "count": )" + Nested(5000) + "}]"),
         "nested deeper than 128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Asset(c.id, c.text);
        std::string error;
        // The whole path is used here, from file to scene. A refusal must come back as false with
        // an error text, and the text must name the file.
        EXPECT_FALSE(rt->LoadScene(c.id, error));
        EXPECT_NE(error.find(std::string(c.id) + ".json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
        EXPECT_LT(error.size(), 400u);
    }
}

// A tree built in code never passes the text parser, so BuildObjects needs a limit of its own.
TEST_F(BadDataTest, ObjectTreesBuiltInCodeHaveADepthLimitToo) {
    json root = {{"name", "leaf"}};
    // With a limit of 64, this puts 69 wrappers around the leaf, 70 objects deep. As text that
    // would be 141 nested brackets, which the parser would refuse at 128 before the object limit
    // was reached. The right side is complete before root is assigned, so moving root into it is
    // fine.
    for (int i = 0; i < kMaxObjectDepth + 5; ++i) root = {{"name", "n"}, {"children", json::array({std::move(root)})}};
    json doc = {{"objects", json::array({std::move(root)})}};
    BuildResult r = BuildObjects(rt->scene(), doc, "deep.json");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.Message().find("nested deeper than 64"), std::string::npos) << r.errors.at(0).ToString();
}

TEST_F(BadDataTest, ProjectSettingsAreCheckedAndNamed) {
    struct Case {
        // Settings can be wrong alone or together: a step of 0.02 is valid by itself but is
        // refused with a maximum of 0.01, which could not hold a single step.
        const char* text;
        const char* words;  // "" = accepted
    } cases[] = {
        {R"({"fixedTimestep": 0.02)", "line 1"},  // truncated
        {"", "line 1, column 1"},
        {"\xff\xfe{\0}\0", "line 1"},
        {"[1, 2]", "one JSON object"},
        {R"({"fixedTimestep": 1e-9})", "field 'fixedTimestep': expected seconds within 0.001..0.1"},
        {R"({"fixedTimestep": 1e-6})", "field 'fixedTimestep'"},
        {R"({"fixedTimestep": 0})", "field 'fixedTimestep'"},
        {R"({"fixedTimestep": -1})", "field 'fixedTimestep'"},
        {R"({"fixedTimestep": "fast"})", "field 'fixedTimestep'"},
        {R"({"fixedTimestep": 1e999})", "number overflow"},
        {R"({"fixedTimestep": 0.02, "maximumAllowedTimestep": 0.01})", "field 'maximumAllowedTimestep'"},
        {R"({"maximumAllowedTimestep": 5})", "field 'maximumAllowedTimestep'"},
        {R"({"fixedTimestep": 0.01, "maximumAllowedTimestep": 0.1})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // An accepted case changes the clock, so each round starts again from the defaults that
        // the refused cases are compared with.
        Clock::Reset();
        // The text starting with byte 0xff contains zeros, so its length is given as 6; strlen
        // would stop after three bytes. The other texts have no zeros inside.
        Asset("project", std::string(c.text, c.text[0] == '\xff' ? 6 : std::strlen(c.text)));
        std::string error;
        const bool ok = data::Install(&error);
        EXPECT_EQ(ok, *c.words == 0) << error;
        if (*c.words) {
            EXPECT_NE(error.find("project.json"), std::string::npos) << error;
            EXPECT_NE(error.find(c.words), std::string::npos) << error;
            // A refused file must change nothing, not even by way of those settings in it that
            // were valid.
            EXPECT_FLOAT_EQ(Clock::Get().fixedDeltaTime, 0.02f);  // the defaults stay
        } else {
            EXPECT_FLOAT_EQ(Clock::Get().fixedDeltaTime, 0.01f);
            EXPECT_FLOAT_EQ(Clock::Get().maxFixedTimePerFrame, 0.1f);
        }
    }
    // The last round left its file behind. The asset root still points to this folder, so Install
    // now finds no project file at all.
    std::filesystem::remove(dir.path / "project.json");
    EXPECT_TRUE(data::Install());  // no project file: the defaults
}

TEST_F(BadDataTest, PhysicsStepsPerFrameAreCapped) {
    auto& go = rt->scene().CreateObject("counter");
    go.AddComponent<Recorder>("c");
    // Counts over the whole journal, so the journal has to be cleared between measurements.
    auto fixed_updates = [] {
        return std::count(Recorder::Journal().begin(), Recorder::Journal().end(), "c.FixedUpdate");
    };
    Clock& clock = Clock::Get();
    clock.fixedDeltaTime = 0.001f;
    // At most 0.05 s of physics per frame, which at 0.001 s a step makes 50 steps.
    clock.maxFixedTimePerFrame = 0.05f;
    rt->Frame(1.f / 3);
    EXPECT_EQ(fixed_updates(), 50);  // not 333: the rest of the frame's time is dropped
    Recorder::Journal().clear();
    // The slow frame left about 0.283 s unsimulated. Had that been kept, this short frame would
    // run 50 steps again and not 10.
    rt->Frame(0.01f);
    EXPECT_EQ(fixed_updates(), 10);  // nothing carried over from the slow frame

    // Whatever the clock holds, a frame never runs more than a thousand steps.
    clock.fixedDeltaTime = 1e-9f;
    // Set directly on the clock, past the range checks of the project file. One third of a second
    // would now need some 333 million steps and the time cap of 1 s does not help, so only the
    // limit on the number of steps ends the frame.
    clock.maxFixedTimePerFrame = 1.f;
    Recorder::Journal().clear();
    rt->Frame(1.f / 3);
    EXPECT_EQ(fixed_updates(), 1000);
}
