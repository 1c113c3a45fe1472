/*
 * Keeps key-value preferences in one SQLite table, through a process-wide store or separately
 * opened ones. Each operation reuses a prepared statement held in Impl, so methods reset a
 * statement before binding or stepping it again. Writes run through Finish, which logs a failure,
 * and are traced only after they succeed. Integer reads pass through Classify: GetInt answers an
 * unreadable value with the default, while AddInt refuses to overwrite it. AddInt and Write wrap
 * their work in a transaction, so it takes effect completely or not at all.
 */
#include "platform/services/preferences.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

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

// Empty until Get or Open fills it, and empty again after Close.
std::unique_ptr<Preferences>& Global() {
    static std::unique_ptr<Preferences> p;
    return p;
}

// Callers run this after the write has succeeded, so a failed change leaves no trace line. The
// default `extra` is a JSON null, not an object, and therefore adds no fields.
void TraceWrite(const char* op, const std::string& key, const nlohmann::json& extra = {}) {
    if (!Trace::IsOpen()) return;
    nlohmann::json f = {{"op", op}};
    // The std::string makes this a comparison of text; two plain char pointers would be compared
    // by address.
    if (op != std::string("delete_all")) f["key"] = key;
    if (extra.is_object()) f.update(extra);
    Trace::Event("pref", f);
}
// How the value in column 0 of `st` reads as an int.
StoredInt Classify(detail::Statement& st, int defaultValue, int col = 0) {
    constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    StoredInt out;
    out.value = defaultValue;
    // Starts as unreadable with the default value; a branch below changes that only once the value
    // has passed its checks. `stored` describes the value for messages and is not filled in for a
    // plain int.
    out.status = StoredInt::Status::Unreadable;
    switch (st.ColumnType(col)) {
        case SQLITE_INTEGER: {
            int64_t v = st.ColumnInt(col);
            // SQLite integers have 64 bits: 2147483647 is accepted, while 2147483648 stays
            // unreadable instead of wrapping to a negative number.
            if (v >= lo && v <= hi) {
                out.status = StoredInt::Status::Int;
                out.value = static_cast<int>(v);
            } else {
                out.stored = "the integer " + std::to_string(v) + " (beyond the int range)";
            }
            break;
        }
        case SQLITE_TEXT: {
            std::string text = st.ColumnText(col);
            // Keeps log lines short: text of more than 40 bytes becomes its first 37 bytes and
            // three dots, 40 in all.
            std::string shown = text.size() > 40 ? text.substr(0, 37) + "..." : text;
            out.stored = "the text '" + shown + "'";
            // Digits with an optional sign and nothing else.
            int64_t v = 0;
            const char* b = text.data();
            const char* e = b + text.size();
            // from_chars accepts a leading minus but no plus, and skips no spaces; `end == e` then
            // demands that the whole text was used. So "12" and "-7" convert, while "12px", " 12"
            // and an empty text stay unreadable.
            auto [end, ec] = std::from_chars(b, e, v);
            if (!text.empty() && ec == std::errc() && end == e && v >= lo && v <= hi) {
                out.status = StoredInt::Status::Converted;
                out.value = static_cast<int>(v);
            }
            break;
        }
        case SQLITE_FLOAT: {
            double d = st.ColumnDouble(col);
            char buf[40];
            // Seventeen significant digits tell any two doubles apart, so the message shows the
            // exact value: 0.1 prints as 0.10000000000000001.
            std::snprintf(buf, sizeof buf, "%.17g", d);
            out.stored = std::string("the real number ") + buf;
            // Only whole numbers in the int range convert: 3.0 gives 3, while 3.5 and 1e10 stay
            // unreadable. The range test must come before the cast, because casting a double that
            // does not fit an int is undefined.
            if (std::isfinite(d) && d == std::trunc(d) && d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) {
                out.status = StoredInt::Status::Converted;
                out.value = static_cast<int>(d);
            }
            break;
        }
        case SQLITE_BLOB:
            out.stored = "a blob";
            break;
        default:
            out.stored = "null";
            break;
    }
    return out;
}

}  // namespace

const char* ToString(PreferenceEntry::Kind kind) {
    switch (kind) {
        case PreferenceEntry::Kind::Int:
            return "int";
        case PreferenceEntry::Kind::String:
            return "string";
        case PreferenceEntry::Kind::Other:
            break;
    }
    return "other";
}

// One connection and the statements prepared on it, which live and end together.
struct Preferences::Impl {
    detail::OpenedStore store;
    mutable detail::Statement get, upsert, remove, remove_all, list;

    mutable std::set<std::string> warned;  // keys already warned about this run

    Impl(const std::filesystem::path& dir, detail::StoreAccess access) : store(detail::OpenStore(dir, kSchema, access)) {
        sqlite3* db = store.db;
        get = detail::Statement(db, "SELECT value FROM prefs WHERE key = ?1");
        // Inserts a new key or replaces the value of an existing one in a single statement.
        // `excluded` is SQLite's name for the row that could not be inserted, so the new value
        // wins.
        upsert = detail::Statement(db,
                                   "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE "
                                   "SET value = excluded.value");
        remove = detail::Statement(db, "DELETE FROM prefs WHERE key = ?1");
        remove_all = detail::Statement(db, "DELETE FROM prefs");
        list = detail::Statement(db, "SELECT key, value FROM prefs ORDER BY key");
    }
    ~Impl() {
        // SQLite will not close a connection with live statements. They are emptied here because
        // the members' own destructors run only after this body.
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
        // Reset on success and failure alike, so no statement is left half-run when the caller
        // rolls back or binds it again.
        st.Reset();
        if (rc == SQLITE_DONE) return true;
        log::Error("preferences: could not " + std::string(what) + " '" + key + "' (" +
                   (store.db ? sqlite3_errmsg(store.db) : "no store") + "); the previous value is kept");
        return false;
    }
};

// The folder is looked up only while no store exists, so a later SetUserDataDir has no effect on
// an open one. The returned reference is valid until Open or Close destroys the store.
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
    // References handed out earlier dangle after this; the next Get opens a store again.
    Global().reset();
}

Preferences::Preferences(const std::filesystem::path& dir)
    : impl_(std::make_unique<Impl>(dir, detail::StoreAccess::ReadWrite)) {}
Preferences::Preferences(const std::filesystem::path& dir, ReadOnlyTag)
    : impl_(std::make_unique<Impl>(dir, detail::StoreAccess::ReadOnly)) {}
// The empty path stands for no data folder, so the values live in memory only.
Preferences::Preferences()
    : impl_(std::make_unique<Impl>(std::filesystem::path(), detail::StoreAccess::ReadWrite)) {}

std::unique_ptr<Preferences> Preferences::OpenReadOnly(const std::filesystem::path& dir) {
    return std::unique_ptr<Preferences>(new Preferences(dir, ReadOnlyTag{}));
}
Preferences::~Preferences() = default;

// Neither logs nor writes, which lets AddInt use it inside its transaction. A missing key yields
// `defaultValue` and leaves the status as StoredInt initialises it.
StoredInt Preferences::ReadInt(const std::string& key, int defaultValue) const {
    auto& st = impl_->get;
    st.Reset().Bind(1, key);
    StoredInt out;
    out.value = defaultValue;
    if (st.Step() == SQLITE_ROW) out = Classify(st, defaultValue);
    st.Reset();
    return out;
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
    StoredInt v = ReadInt(key, defaultValue);
    // `insert(key).second` is true only the first time, so a key read in every frame is warned
    // about once. It is tested last, so a good read does not mark the key as warned about.
    if ((v.status == StoredInt::Status::Converted || v.status == StoredInt::Status::Unreadable) &&
        impl_->warned.insert(key).second) {
        if (v.status == StoredInt::Status::Converted)
            log::Warning("preferences: '" + key + "' holds " + v.stored + ", not an integer; read as " +
                         std::to_string(v.value));
        else
            log::Warning("preferences: '" + key + "' holds " + v.stored + ", not a number; read as " +
                         std::to_string(defaultValue) + " and the stored value is kept");
    }
    return v.value;
}

bool Preferences::AddInt(const std::string& key, int delta, int defaultValue, int* result) {
    sqlite3* db = impl_->store.db;
    std::string error;
    // BEGIN IMMEDIATE takes SQLite's write lock before the read, so no other connection can change
    // the value between ReadInt and the upsert. A plain BEGIN would wait until the first write to
    // take it.
    if (!detail::Exec(db, "BEGIN IMMEDIATE", &error)) {
        log::Error("preferences: could not change '" + key + "' (" + error + "); the previous value is kept");
        return false;
    }
    StoredInt v = ReadInt(key, defaultValue);
    // A missing key is not unreadable; it counts as `defaultValue`. With a default of 10 and a
    // delta of 5, the first call stores 15.
    if (v.status == StoredInt::Status::Unreadable) {
        detail::Exec(db, "ROLLBACK");
        log::Error("preferences: '" + key + "' holds " + v.stored +
                   ", not a number; it is kept as it is and this change is not saved");
        return false;
    }
    // The sum of two ints always fits in 64 bits. It is then clamped, so 2147483647 plus 1 stays
    // 2147483647 instead of overflowing.
    const int64_t sum = static_cast<int64_t>(v.value) + delta;
    const int next = static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
    impl_->upsert.Reset().Bind(1, key).Bind(2, static_cast<int64_t>(next));
    // Finish logs its own failure and does not touch `error`; the message below is for a failed
    // COMMIT.
    if (!impl_->Finish(impl_->upsert, "store", key) || !detail::Exec(db, "COMMIT", &error)) {
        // A COMMIT that fails, for example because the file is busy, can leave the transaction
        // open, and the next BEGIN would then be refused.
        detail::Exec(db, "ROLLBACK");
        if (!error.empty())
            log::Error("preferences: could not store '" + key + "' (" + error + "); the previous value is kept");
        return false;
    }
    TraceWrite("set", key, {{"type", "int"}, {"value", next}});
    // Written only on success, with the clamped sum; callers that do not need it pass null.
    if (result) *result = next;
    return true;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
    auto& st = impl_->get;
    st.Reset().Bind(1, key);
    std::string result = defaultValue;
    // Numbers are not turned into text: a key written by SetInt gives the default here. The text
    // is copied out before Reset, which ends the row.
    if (st.Step() == SQLITE_ROW && st.ColumnType(0) == SQLITE_TEXT) result = st.ColumnText(0);
    st.Reset();
    return result;
}

// Counts a value of whatever type, including one that GetInt cannot read.
bool Preferences::HasKey(const std::string& key) const {
    auto& st = impl_->get;
    st.Reset().Bind(1, key);
    bool found = st.Step() == SQLITE_ROW;
    st.Reset();
    return found;
}

// Outside a transaction SQLite commits the single statement by itself. It replaces an earlier
// value of any type, so a text key becomes an integer one.
bool Preferences::SetInt(const std::string& key, int value) {
    impl_->upsert.Reset().Bind(1, key).Bind(2, static_cast<int64_t>(value));
    if (!impl_->Finish(impl_->upsert, "store", key)) return false;
    TraceWrite("set", key, {{"type", "int"}, {"value", value}});
    return true;
}

bool Preferences::SetString(const std::string& key, const std::string& value) {
    impl_->upsert.Reset().Bind(1, key).Bind(2, value);
    if (!impl_->Finish(impl_->upsert, "store", key)) return false;
    // The trace receives the whole text, not a shortened form.
    TraceWrite("set", key, {{"type", "string"}, {"value", value}});
    return true;
}

bool Preferences::DeleteKey(const std::string& key) {
    impl_->remove.Reset().Bind(1, key);
    // Deleting a key that does not exist also ends in SQLITE_DONE, so it returns true and is
    // traced.
    if (!impl_->Finish(impl_->remove, "delete", key)) return false;
    TraceWrite("delete", key);
    return true;
}

bool Preferences::DeleteAll() {
    impl_->remove_all.Reset();
    // No single key is involved; "all keys" takes the key's place in the log message.
    if (!impl_->Finish(impl_->remove_all, "delete", "all keys")) return false;
    TraceWrite("delete_all", std::string());
    return true;
}

// Applies the entries in order, so a later entry for the same key wins. An empty batch succeeds
// without starting a transaction.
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
        // Both statements take the key as parameter 1. Only the upsert has a parameter 2, which
        // one of the two lines below fills according to the value's type.
        detail::Statement& st = w.op == PreferenceWrite::Op::Delete ? impl_->remove : impl_->upsert;
        st.Reset().Bind(1, w.key);
        if (w.op == PreferenceWrite::Op::SetInt) st.Bind(2, static_cast<int64_t>(w.intValue));
        if (w.op == PreferenceWrite::Op::SetString) st.Bind(2, w.stringValue);
        if (!impl_->Finish(st, w.op == PreferenceWrite::Op::Delete ? "delete" : "store", w.key)) {
            // Undoes the entries already applied: if the third of three fails, the first two are
            // taken back as well. Finish has logged the failing key by then.
            detail::Exec(db, "ROLLBACK");
            log::Error("preferences: a batch of " + std::to_string(writes.size()) +
                       " writes was rolled back; nothing is changed");
            return false;
        }
    }
    if (!detail::Exec(db, "COMMIT", &error)) {
        // Ends a transaction that the failed COMMIT may have left open, so later writes can begin
        // their own.
        detail::Exec(db, "ROLLBACK");
        log::Error("preferences: could not commit a batch of " + std::to_string(writes.size()) + " writes (" +
                   error + "); nothing is changed");
        return false;
    }
    // A second pass, because the changes are final only after the COMMIT; tracing inside the first
    // loop would report writes that a later failure undoes.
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
                // No int range check here: an integer that ReadInt calls unreadable is still
                // listed as Int.
                e.intValue = st.ColumnInt(1);
                break;
            case SQLITE_TEXT:
                e.kind = PreferenceEntry::Kind::String;
                e.stringValue = st.ColumnText(1);
                break;
            case SQLITE_FLOAT:
            case SQLITE_BLOB:
            case SQLITE_NULL:
                // Not written by this store (a hand-edited file): shown as
                // what it is, so that it can be seen and deleted.
                e.kind = PreferenceEntry::Kind::Other;
                // Classify is called only for its description; the 0 is a default that is not
                // used. The value is in column 1 here because `list` selects the key first. A
                // stored 2.5 shows as "the real number 2.5".
                e.stringValue = Classify(st, 0, 1).stored;
                break;
        }
        out.push_back(std::move(e));
    }
    st.Reset();
    return out;
}

// This and the getters below report what OpenStore recorded when the store was opened.
bool Preferences::persistent() const {
    return impl_->store.persistent;
}
bool Preferences::readOnly() const {
    return impl_->store.readOnly;
}
const std::string& Preferences::problem() const {
    return impl_->store.problem;
}
const std::filesystem::path& Preferences::path() const {
    return impl_->store.path;
}

}  // namespace eng
