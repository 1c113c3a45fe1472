/*
 * Drives the static Analytics front end and its sinks against a temporary data folder. Events
 * enter through ProgressionEvent or straight through a LocalQueueSink, and come back either from a
 * RecordingSink's call list or from disk through ListStoredEvents. The sink list and the
 * initialised state are shared by the whole process, so the fixture resets them before and after a
 * test.
 */
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/services/analytics.h"
#include "platform/services/data_dir.h"
#include "tests/support/temp_dir.h"

using namespace eng;

namespace {

class AnalyticsTest : public testing::Test {
  protected:
    void SetUp() override {
        Analytics::Reset();
        SetUserDataDir(dir.path);
    }
    void TearDown() override {
        // Reset comes first, while the data folder is still set and its directory still exists;
        // dir is removed later, when the fixture object is destroyed.
        Analytics::Reset();
        SetUserDataDir({});
    }
    TempDir dir;
};

TEST_F(AnalyticsTest, LocalQueuePersistsAcrossReopenInOrder) {
    {
        LocalQueueSink sink(dir.path);
        sink.Initialize();
        sink.ProgressionStart("Level 1");
        sink.ProgressionComplete("Level 1");
    }
    {
        // The first sink is gone by now, so the order checked below has to come from the store.
        // Initialize() is not called on this one, and its events must still be kept.
        LocalQueueSink sink(dir.path);
        sink.ProgressionStart("Level 2");
        sink.ProgressionFail("Level 2");
    }
    auto events = ListStoredEvents(dir.path);
    // Fatal on purpose: the loop below indexes expected, which has four entries.
    ASSERT_EQ(events.size(), 4u);
    const std::pair<Progression, const char*> expected[] = {{Progression::Start, "Level 1"},
                                                            {Progression::Complete, "Level 1"},
                                                            {Progression::Start, "Level 2"},
                                                            {Progression::Fail, "Level 2"}};
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].first) << i;
        EXPECT_EQ(events[i].name, expected[i].second) << i;
        EXPECT_TRUE(std::regex_match(events[i].time, iso)) << events[i].time;
        if (i > 0) {
            // Ids must rise strictly, also from event 1 to event 2, where the sink was reopened.
            // Times may tie within a millisecond, and since the format has a fixed width,
            // comparing the strings compares the times.
            EXPECT_GT(events[i].id, events[i - 1].id);
            EXPECT_GE(events[i].time, events[i - 1].time);
        }
    }
}

TEST_F(AnalyticsTest, InitializeIsIdempotentAndEveryEventReachesEverySink) {
    auto a = std::make_shared<RecordingSink>();
    Analytics::AddSink(a);
    for (int i = 0; i < 3; ++i) Analytics::Initialize();  // one per scene reload
    EXPECT_EQ(a->initializeCount, 1);

    auto late = std::make_shared<RecordingSink>();
    Analytics::AddSink(late);  // added after initialisation: initialised at once
    EXPECT_EQ(late->initializeCount, 1);

    Analytics::ProgressionEvent(Progression::Start, "Level 3");
    Analytics::ProgressionEvent(Progression::Fail, "Level 3");
    Analytics::ProgressionEvent(Progression::Complete, "Level 3");
    const std::vector<RecordingSink::Call> want = {
        {Progression::Start, "Level 3"}, {Progression::Fail, "Level 3"}, {Progression::Complete, "Level 3"}};
    EXPECT_EQ(a->calls, want);
    EXPECT_EQ(late->calls, want);
    // A sink was given, so the local queue was not installed.
    EXPECT_TRUE(ListStoredEvents(dir.path).empty());
}

TEST_F(AnalyticsTest, DefaultSinkIsTheLocalQueueInTheDataFolder) {
    Analytics::Initialize();
    Analytics::ProgressionEvent(Progression::Start, "Level 1");
    Analytics::Reset();  // as at the end of a run
    auto events = ListStoredEvents(dir.path);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Level 1");
}

TEST_F(AnalyticsTest, FailingSinkIsLoggedAndOthersStillReceive) {
    struct Throwing : AnalyticsSink {
        void Initialize() override { throw std::runtime_error("offline"); }
        void ProgressionStart(const std::string&) override { throw std::runtime_error("offline"); }
        void ProgressionComplete(const std::string&) override {}
        void ProgressionFail(const std::string&) override {}
    };
    auto rec = std::make_shared<RecordingSink>();
    // The throwing sink is registered ahead of the recorder, so an exception that ended the
    // delivery loop early would leave the recorder without its call.
    Analytics::AddSink(std::make_shared<Throwing>());
    Analytics::AddSink(rec);
    log::Capture capture;
    Analytics::ProgressionEvent(Progression::Start, "Level 1");  // initialises first
    // Initialisation counts as done even though one sink threw during it.
    EXPECT_TRUE(Analytics::initialized());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "offline"));
    EXPECT_EQ(rec->initializeCount, 1);
    EXPECT_EQ(rec->calls, (std::vector<RecordingSink::Call>{{Progression::Start, "Level 1"}}));
}

}  // namespace
