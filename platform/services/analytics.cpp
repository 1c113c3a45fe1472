/*
 * Fans progression events out to a process-wide list of sinks and implements the default one,
 * which appends them to an SQLite table. An event goes from ProgressionEvent through Guarded to
 * the sink method for its kind; in LocalQueueSink those methods meet again in Append. The kind is
 * stored as the text from ToString and read back by ParseKind, so the stored words must stay
 * stable. The sink opens its store on first use, while ListStoredEvents opens a read-only store of
 * its own and needs no sink.
 */
#include "platform/services/analytics.h"

#include <sqlite3.h>

#include <exception>

#include "platform/core/log.h"
#include "platform/services/data_dir.h"
#include "platform/services/sqlite_store.h"
#include "platform/services/trace.h"

namespace eng {
namespace {

const detail::StoreSchema kSchema{
    "analytics",
    "events.db",
    0x54416576,  // marks the file as an analytics queue
    1,
    "CREATE TABLE events(id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, kind TEXT NOT NULL, "
    "name TEXT NOT NULL)",
    {{"events", {"id", "time", "kind", "name"}}},
};

struct State {
    std::vector<std::shared_ptr<AnalyticsSink>> sinks;
    bool initialized = false;
};
// A function-local static is built on first use, so a sink can be added even while other globals
// are still being constructed.
State& S() {
    static State s;
    return s;
}

// Runs one sink call and turns an exception into a log line, so the caller's loop goes on to the
// next sink. The second handler takes thrown values that do not derive from std::exception.
template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log::Error(std::string("analytics: a sink failed in ") + what + ": " + e.what());
    } catch (...) {
        log::Error(std::string("analytics: a sink failed in ") + what);
    }
}

// The inverse of ToString, found by trying each kind. Unknown text returns false and leaves `out`
// untouched.
bool ParseKind(const std::string& s, Progression& out) {
    for (Progression k : {Progression::Start, Progression::Complete, Progression::Fail})
        if (s == ToString(k)) {
            out = k;
            return true;
        }
    return false;
}
}  // namespace

const char* ToString(Progression kind) {
    switch (kind) {
        case Progression::Start:
            return "start";
        case Progression::Complete:
            return "complete";
        case Progression::Fail:
            return "fail";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "start";
}

void Analytics::Initialize() {
    State& s = S();
    if (s.initialized) return;
    // Set before any sink runs, so a sink that calls back into Analytics from its own Initialize
    // returns at the check above instead of recursing.
    s.initialized = true;
    if (s.sinks.empty()) {
        auto dir = UserDataDir();
        if (dir.empty())
            log::Warning("analytics: no user data folder (HOME is not set); events are kept in memory");
        s.sinks.push_back(std::make_shared<LocalQueueSink>(dir));
    }
    // Loops over a copy because a sink's Initialize may call AddSink, which can reallocate the
    // shared vector. A sink added that way is not in the copy, but AddSink initialises it at once
    // because the flag is already set.
    auto sinks = s.sinks;
    for (auto& sink : sinks) Guarded("Initialize", [&] { sink->Initialize(); });
}

bool Analytics::initialized() {
    return S().initialized;
}

void Analytics::ProgressionEvent(Progression kind, const std::string& name) {
    Initialize();
    if (Trace::IsOpen()) Trace::Event("analytics", {{"event", ToString(kind)}, {"name", name}});
    auto sinks = S().sinks;  // a sink may add sinks
    for (auto& sink : sinks) {
        Guarded(ToString(kind), [&] {
            switch (kind) {
                case Progression::Start:
                    sink->ProgressionStart(name);
                    break;
                case Progression::Complete:
                    sink->ProgressionComplete(name);
                    break;
                case Progression::Fail:
                    sink->ProgressionFail(name);
                    break;
            }
        });
    }
}

void Analytics::AddSink(std::shared_ptr<AnalyticsSink> sink) {
    if (!sink) return;
    S().sinks.push_back(sink);
    // Before the first Initialize the sink only waits in the list, where its presence keeps the
    // default queue from being installed.
    if (S().initialized) Guarded("Initialize", [&] { sink->Initialize(); });
}

void Analytics::Reset() {
    // Drops only the list's share of each sink; one that a caller still holds lives on.
    S() = State{};
}

struct LocalQueueSink::Impl {
    detail::OpenedStore store;
    detail::Statement insert, list;
    explicit Impl(const std::filesystem::path& dir) : store(detail::OpenStore(dir, kSchema)) {
        insert = detail::Statement(store.db, "INSERT INTO events(time, kind, name) VALUES(?1, ?2, ?3)");
        list = detail::Statement(store.db, "SELECT id, time, kind, name FROM events ORDER BY id");
    }
    ~Impl() {
        // sqlite3_close refuses a connection that still has prepared statements, and member
        // destructors would run only after this body.
        insert = {};
        list = {};
        sqlite3_close(store.db);
    }
};

LocalQueueSink::LocalQueueSink(std::filesystem::path dir) : dir_(std::move(dir)) {}
LocalQueueSink::~LocalQueueSink() = default;

void LocalQueueSink::Initialize() {
    // Append and Events call this too, so the sink also works without the facade. An open store is
    // kept.
    if (!impl_) impl_ = std::make_unique<Impl>(dir_);
}

void LocalQueueSink::ProgressionStart(const std::string& name) {
    Append(Progression::Start, name);
}
void LocalQueueSink::ProgressionComplete(const std::string& name) {
    Append(Progression::Complete, name);
}
void LocalQueueSink::ProgressionFail(const std::string& name) {
    Append(Progression::Fail, name);
}

void LocalQueueSink::Append(Progression kind, const std::string& name) {
    Initialize();
    auto& st = impl_->insert;
    st.Reset().Bind(1, detail::UtcTimestamp()).Bind(2, ToString(kind)).Bind(3, name);
    int rc = st.Step();
    st.Reset();
    // An INSERT yields no rows, so SQLITE_DONE is the only successful result.
    if (rc != SQLITE_DONE)
        log::Error("analytics: could not store the " + std::string(ToString(kind)) + " event for '" + name +
                   "' (" + (impl_->store.db ? sqlite3_errmsg(impl_->store.db) : "no store") + ")");
}

std::vector<StoredEvent> LocalQueueSink::Events() {
    Initialize();
    std::vector<StoredEvent> out;
    auto& st = impl_->list;
    st.Reset();
    while (st.Step() == SQLITE_ROW) {
        StoredEvent e;
        e.id = st.ColumnInt(0);
        e.time = st.ColumnText(1);
        // A row with an unknown kind is left out, so the list can be shorter than the table.
        if (!ParseKind(st.ColumnText(2), e.kind)) continue;
        e.name = st.ColumnText(3);
        out.push_back(std::move(e));
    }
    st.Reset();
    return out;
}

std::vector<StoredEvent> ListStoredEvents(const std::filesystem::path& dir, std::string* problem) {
    detail::OpenedStore store = detail::OpenStore(dir, kSchema, detail::StoreAccess::ReadOnly);
    if (problem) *problem = store.problem;
    std::vector<StoredEvent> out;
    {
        // The inner block ends the statement's life before sqlite3_close, for the same reason as
        // in ~Impl.
        detail::Statement list(store.db, "SELECT id, time, kind, name FROM events ORDER BY id");
        while (list.Step() == SQLITE_ROW) {
            StoredEvent e;
            e.id = list.ColumnInt(0);
            e.time = list.ColumnText(1);
            if (!ParseKind(list.ColumnText(2), e.kind)) continue;
            e.name = list.ColumnText(3);
            out.push_back(std::move(e));
        }
    }
    sqlite3_close(store.db);
    return out;
}

}  // namespace eng
