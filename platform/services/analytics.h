// Progression analytics: a facade the game calls and sinks behind it.
//
// The game calls Analytics::Initialize() once per scene start (it is
// idempotent, so reloads are harmless) and Analytics::ProgressionEvent for
// each start / complete / fail of a level ("Level 3"). Each sink sees every
// event in call order. If no sink was added before the first Initialize,
// the local queue sink (an SQLite file "events.db" in the user's data
// folder, kept across runs) is installed. A sink that throws is logged and
// skipped. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class Progression { Start, Complete, Fail };
const char* ToString(Progression kind);  // "start" / "complete" / "fail"

class AnalyticsSink {
  public:
    virtual ~AnalyticsSink() = default;
    // Called once per sink, by the first Analytics::Initialize (or at once
    // when the sink is added later).
    virtual void Initialize() = 0;
    virtual void ProgressionStart(const std::string& name) = 0;
    virtual void ProgressionComplete(const std::string& name) = 0;
    virtual void ProgressionFail(const std::string& name) = 0;
};

class Analytics {
  public:
    Analytics() = delete;
    // Initialises every sink once; later calls do nothing.
    static void Initialize();
    static bool initialized();
    // Hands the event to every sink (initialising first if nobody did).
    static void ProgressionEvent(Progression kind, const std::string& name);
    // Adds a sink (a network sink, a test recorder). Shared so tests can
    // keep reading it.
    static void AddSink(std::shared_ptr<AnalyticsSink> sink);
    // Drops every sink and the initialised state (tests; shutdown).
    static void Reset();
};

// One event as kept in the local queue.
struct StoredEvent {
    int64_t id = 0;    // increasing in the order events were stored
    std::string time;  // UTC, "2024-05-01T12:00:00.123Z"
    Progression kind = Progression::Start;
    std::string name;
};

// Appends each event with its time to "events.db" in `dir` (committed at
// once). An empty dir keeps the queue in memory.
class LocalQueueSink final : public AnalyticsSink {
  public:
    explicit LocalQueueSink(std::filesystem::path dir);
    ~LocalQueueSink() override;
    void Initialize() override;
    void ProgressionStart(const std::string& name) override;
    void ProgressionComplete(const std::string& name) override;
    void ProgressionFail(const std::string& name) override;
    // Stored events, oldest first (opens the file if Initialize did not yet).
    std::vector<StoredEvent> Events();

  private:
    void Append(Progression kind, const std::string& name);
    struct Impl;
    std::filesystem::path dir_;
    std::unique_ptr<Impl> impl_;
};

// The queue stored in `dir`, oldest first (the `events` command). Only reads:
// nothing on disk is created, moved or written; a damaged or foreign file
// lists nothing and `problem` says why (empty when it was read or is absent).
std::vector<StoredEvent> ListStoredEvents(const std::filesystem::path& dir, std::string* problem = nullptr);

// Keeps every call, for tests.
class RecordingSink final : public AnalyticsSink {
  public:
    struct Call {
        Progression kind;
        std::string name;
        bool operator==(const Call&) const = default;
    };
    void Initialize() override { ++initializeCount; }
    void ProgressionStart(const std::string& name) override { calls.push_back({Progression::Start, name}); }
    void ProgressionComplete(const std::string& name) override {
        calls.push_back({Progression::Complete, name});
    }
    void ProgressionFail(const std::string& name) override { calls.push_back({Progression::Fail, name}); }

    int initializeCount = 0;
    std::vector<Call> calls;
};

}  // namespace eng
