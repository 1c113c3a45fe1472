#include "platform/services/preferences.h"

#include <sqlite3.h>

#include <limits>

#include "platform/core/log.h"
#include "platform/services/data_dir.h"
#include "platform/services/sqlite_store.h"
#include "platform/services/trace.h"

namespace eng {
namespace {

// The value column has no declared type, so SQLite keeps exactly what was
// bound: an INTEGER for SetInt, TEXT for SetString ("12" stays text).
const detail::StoreSchema kSchema{
    "preferences",
    "prefs.db",
    0x54417066,  // marks the file as a preference store
    1,
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
    {{"prefs", {"key", "value"}}},
};

std::unique_ptr<Preferences>& Global() {
    static std::unique_ptr<Preferences> p;
    return p;
}

void TraceWrite(const char* op, const std::string& key, const nlohmann::json& extra = {}) {
    if (!Trace::IsOpen()) return;
    nlohmann::json f = {{"op", op}};
    if (op != std::string("delete_all")) f["key"] = key;
    if (extra.is_object()) f.update(extra);
    Trace::Event("pref", f);
}
}  // namespace

const char* ToString(PreferenceEntry::Kind kind) {
    return kind == PreferenceEntry::Kind::Int ? "int" : "string";
}

struct Preferences::Impl {
    detail::OpenedStore store;
    mutable detail::Statement get, upsert, remove, remove_all, list;

    explicit Impl(const std::filesystem::path& dir) : store(detail::OpenStore(dir, kSchema)) {
        sqlite3* db = store.db;
        get = detail::Statement(db, "SELECT value FROM prefs WHERE key = ?1");
        upsert = detail::Statement(db,
                                   "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE "
                                   "SET value = excluded.value");
        remove = detail::Statement(db, "DELETE FROM prefs WHERE key = ?1");
        remove_all = detail::Statement(db, "DELETE FROM prefs");
        list = detail::Statement(db, "SELECT key, value FROM prefs ORDER BY key");
    }
    ~Impl() {
        get = {};
        upsert = {};
        remove = {};
        remove_all = {};
        list = {};
        sqlite3_close(store.db);
    }

    // Runs a write statement to completion; logs and returns false on failure.
    bool Finish(detail::Statement& st, const char* what, const std::string& key) {
        int rc = st.Step();
        st.Reset();
        if (rc == SQLITE_DONE) return true;
        log::Error("preferences: could not " + std::string(what) + " '" + key + "' (" +
                   (store.db ? sqlite3_errmsg(store.db) : "no store") + "); the previous value is kept");
        return false;
    }
};

Preferences& Preferences::Get() {
    auto& g = Global();
    if (!g) {
        auto dir = UserDataDir();
        if (dir.empty())
            log::Warning(
                "preferences: no user data folder (HOME is not set); values are kept in memory for this run "
                "only");
        g = std::make_unique<Preferences>(dir);
    }
    return *g;
}

Preferences& Preferences::Open(const std::filesystem::path& dir) {
    auto& g = Global();
    g.reset();  // one connection at a time on the file
    g = std::make_unique<Preferences>(dir);
    return *g;
}

void Preferences::Close() {
    Global().reset();
}

Preferences::Preferences(const std::filesystem::path& dir) : impl_(std::make_unique<Impl>(dir)) {}
Preferences::Preferences() : impl_(std::make_unique<Impl>(std::filesystem::path())) {}
Preferences::~Preferences() = default;

int Preferences::GetInt(const std::string& key, int defaultValue) const {
    auto& st = impl_->get;
    st.Reset().Bind(1, key);
    int result = defaultValue;
    if (st.Step() == SQLITE_ROW && st.ColumnType(0) == SQLITE_INTEGER) {
        int64_t v = st.ColumnInt(0);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            result = static_cast<int>(v);
    }
    st.Reset();
    return result;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
    auto& st = impl_->get;
    st.Reset().Bind(1, key);
    std::string result = defaultValue;
    if (st.Step() == SQLITE_ROW && st.ColumnType(0) == SQLITE_TEXT) result = st.ColumnText(0);
    st.Reset();
    return result;
}

bool Preferences::HasKey(const std::string& key) const {
    auto& st = impl_->get;
    st.Reset().Bind(1, key);
    bool found = st.Step() == SQLITE_ROW;
    st.Reset();
    return found;
}

bool Preferences::SetInt(const std::string& key, int value) {
    impl_->upsert.Reset().Bind(1, key).Bind(2, static_cast<int64_t>(value));
    if (!impl_->Finish(impl_->upsert, "store", key)) return false;
    TraceWrite("set", key, {{"type", "int"}, {"value", value}});
    return true;
}

bool Preferences::SetString(const std::string& key, const std::string& value) {
    impl_->upsert.Reset().Bind(1, key).Bind(2, value);
    if (!impl_->Finish(impl_->upsert, "store", key)) return false;
    TraceWrite("set", key, {{"type", "string"}, {"value", value}});
    return true;
}

bool Preferences::DeleteKey(const std::string& key) {
    impl_->remove.Reset().Bind(1, key);
    if (!impl_->Finish(impl_->remove, "delete", key)) return false;
    TraceWrite("delete", key);
    return true;
}

bool Preferences::DeleteAll() {
    impl_->remove_all.Reset();
    if (!impl_->Finish(impl_->remove_all, "delete", "all keys")) return false;
    TraceWrite("delete_all", std::string());
    return true;
}

bool Preferences::Write(const std::vector<PreferenceWrite>& writes) {
    if (writes.empty()) return true;
    sqlite3* db = impl_->store.db;
    std::string error;
    if (!detail::Exec(db, "BEGIN IMMEDIATE", &error)) {
        log::Error("preferences: could not start a batch of " + std::to_string(writes.size()) + " writes (" +
                   error + "); nothing is changed");
        return false;
    }
    for (const PreferenceWrite& w : writes) {
        detail::Statement& st = w.op == PreferenceWrite::Op::Delete ? impl_->remove : impl_->upsert;
        st.Reset().Bind(1, w.key);
        if (w.op == PreferenceWrite::Op::SetInt) st.Bind(2, static_cast<int64_t>(w.intValue));
        if (w.op == PreferenceWrite::Op::SetString) st.Bind(2, w.stringValue);
        if (!impl_->Finish(st, w.op == PreferenceWrite::Op::Delete ? "delete" : "store", w.key)) {
            detail::Exec(db, "ROLLBACK");
            log::Error("preferences: a batch of " + std::to_string(writes.size()) +
                       " writes was rolled back; nothing is changed");
            return false;
        }
    }
    if (!detail::Exec(db, "COMMIT", &error)) {
        detail::Exec(db, "ROLLBACK");
        log::Error("preferences: could not commit a batch of " + std::to_string(writes.size()) + " writes (" +
                   error + "); nothing is changed");
        return false;
    }
    for (const PreferenceWrite& w : writes) {
        switch (w.op) {
            case PreferenceWrite::Op::SetInt:
                TraceWrite("set", w.key, {{"type", "int"}, {"value", w.intValue}});
                break;
            case PreferenceWrite::Op::SetString:
                TraceWrite("set", w.key, {{"type", "string"}, {"value", w.stringValue}});
                break;
            case PreferenceWrite::Op::Delete:
                TraceWrite("delete", w.key);
                break;
        }
    }
    return true;
}

std::vector<PreferenceEntry> Preferences::Entries() const {
    std::vector<PreferenceEntry> out;
    auto& st = impl_->list;
    st.Reset();
    while (st.Step() == SQLITE_ROW) {
        PreferenceEntry e;
        e.key = st.ColumnText(0);
        switch (st.ColumnType(1)) {
            case SQLITE_INTEGER:
                e.kind = PreferenceEntry::Kind::Int;
                e.intValue = st.ColumnInt(1);
                break;
            case SQLITE_TEXT:
                e.kind = PreferenceEntry::Kind::String;
                e.stringValue = st.ColumnText(1);
                break;
            default:
                continue;  // not written by this store; reads give the default
        }
        out.push_back(std::move(e));
    }
    st.Reset();
    return out;
}

bool Preferences::persistent() const {
    return impl_->store.persistent;
}
const std::filesystem::path& Preferences::path() const {
    return impl_->store.path;
}

}  // namespace eng
