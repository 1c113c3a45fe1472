/*
 * Feeds log messages, explicit events, a preference write, an analytics event and scene changes
 * into an open trace, then reads the file back as one JSON object per line. Clock, Analytics and
 * Trace hold static state, so the clock and analytics are reset before the trace opens, and the
 * trace is closed and analytics reset afterwards. The file is read once before Close and once
 * after, to show that lines reach it at once and that later events add none.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/services/analytics.h"
#include "platform/services/preferences.h"
#include "platform/services/trace.h"
#include "tests/support/temp_dir.h"

using namespace eng;

namespace {

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& p) {
    std::vector<nlohmann::json> out;
    std::istringstream in(ReadFile(p));
    for (std::string line; std::getline(in, line);) {
        // The false turns exceptions off: a malformed line comes back as a discarded value and is
        // reported with its text. It is still stored, so the line count stays true.
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << line;
        out.push_back(j);
    }
    return out;
}

TEST(Trace, OneJsonLinePerEventWithFrameNumber) {
    TempDir dir;
    const auto file = dir.path / "trace.jsonl";
    Clock::Reset();
    Analytics::Reset();
    Analytics::AddSink(std::make_shared<RecordingSink>());
    Preferences prefs;  // in memory
    ASSERT_TRUE(Trace::Open(file));
    EXPECT_TRUE(Trace::IsOpen());

    Clock::Get().BeginFrame(0.016);  // frame 1
    log::Info("hello");
    log::Warning(std::string("bad \xff byte"));  // not UTF-8: replaced, not thrown
    // The caller's own "frame" and "kind" must lose to the trace's fields: the line expected below
    // has frame 1 and kind "state", not 99 and "ignored".
    Trace::Event("state", {{"state", "Win"}, {"frame", 99}, {"kind", "ignored"}});
    Trace::Event("level", 3);  // a plain value lands in "value"

    Clock::Get().BeginFrame(0.016);  // frame 2
    prefs.SetInt("currentLevel", 2);
    Analytics::ProgressionEvent(Progression::Complete, "Level 2");
    {
        Scene scene;
        GameObject& root = scene.CreateObject("Root");
        GameObject& child = scene.CreateObject("Child", &root.transform());
        // Deactivating the child comes first, so it is the first "object" line that find returns
        // later.
        child.SetActive(false);
        scene.Destroy(&root);
        scene.FlushDestroyed();
    }
    // Written and flushed already, before Close.
    auto lines = ReadLines(file);
    Trace::Close();
    EXPECT_FALSE(Trace::IsOpen());
    log::Info("after close");
    Trace::Event("state", {{"state", "Lose"}});
    Analytics::Reset();

    EXPECT_EQ(ReadLines(file).size(), lines.size());
    // Returns the nth line of a kind, counting from 0. The && lets nth drop only on a matching
    // kind, so find("log", 1) passes over "hello" and returns the warning.
    auto find = [&](const std::string& kind, int nth = 0) -> nlohmann::json {
        for (auto& l : lines)
            if (l.value("kind", "") == kind && nth-- == 0) return l;
        ADD_FAILURE() << "no " << kind << " line";
        return {};
    };
    for (auto& l : lines) {
        EXPECT_TRUE(l.contains("frame") && l["frame"].is_number_integer()) << l;
        EXPECT_TRUE(l.contains("kind") && l["kind"].is_string()) << l;
    }
    // Comparing the whole object also catches an unexpected extra field.
    EXPECT_EQ(find("log"),
              (nlohmann::json{{"frame", 1}, {"kind", "log"}, {"level", "info"}, {"text", "hello"}}));
    EXPECT_EQ(find("log", 1)["level"], "warning");
    EXPECT_EQ(find("state"), (nlohmann::json{{"frame", 1}, {"kind", "state"}, {"state", "Win"}}));
    EXPECT_EQ(find("level")["value"], 3);
    EXPECT_EQ(find("pref"), (nlohmann::json{{"frame", 2},
                                            {"kind", "pref"},
                                            {"op", "set"},
                                            {"key", "currentLevel"},
                                            {"type", "int"},
                                            {"value", 2}}));
    EXPECT_EQ(
        find("analytics"),
        (nlohmann::json{{"frame", 2}, {"kind", "analytics"}, {"event", "complete"}, {"name", "Level 2"}}));
    auto deact = find("object");
    EXPECT_EQ(deact["event"], "deactivated");
    EXPECT_EQ(deact["path"], "Root/Child");
    int destroyed = 0;
    // Each comparison adds 0 or 1. Only the root was passed to Destroy, but its child goes with
    // it, hence two lines.
    for (auto& l : lines) destroyed += l.value("event", "") == "destroyed";
    EXPECT_EQ(destroyed, 2);
    for (auto& l : lines) EXPECT_NE(l.value("text", ""), "after close");
    // The first line written is on top: nothing reordered.
    EXPECT_EQ(lines.front()["text"], "hello");
}

TEST(Trace, UnwritablePathIsAnErrorNotACrash) {
    log::Capture capture;
    EXPECT_FALSE(Trace::Open("/nonexistent-folder/trace.jsonl"));
    EXPECT_FALSE(Trace::IsOpen());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "trace"));
    Trace::Event("x", {});  // a no-op
}

}  // namespace
