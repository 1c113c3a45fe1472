#include "platform/services/sqlite_store.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/core/log.h"

namespace eng::detail {
namespace {

namespace fs = std::filesystem;

// Files SQLite keeps next to a database; they belong to it and move with it,
// otherwise a fresh file would pick up a stale journal.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

enum class Outcome {
    Ok,
    Damaged,   // not one of our files, or broken: set aside (read-write opens)
    Unusable,  // cannot be used now (locked, unreadable): left alone
    Newer,     // written by a newer schema version: left alone
    Empty,     // read-only opens: no tables yet (a 0-byte file)
    ReadOnly,  // read-write opens: the file opened but cannot be written
};

struct Attempt {
    Outcome outcome = Outcome::Unusable;
    sqlite3* db = nullptr;
    std::string reason;
};

bool IsDamageCode(int code) {
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

std::string CompactUtc() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool CreateSchema(sqlite3* db, const StoreSchema& s, std::string& error) {
    // The two pragmas take integers we own, not outside data.
    std::string sql = std::string("BEGIN IMMEDIATE;") + s.create_sql +
                      ";PRAGMA application_id=" + std::to_string(s.application_id) +
                      ";PRAGMA user_version=" + std::to_string(s.user_version) + ";COMMIT;";
    if (Exec(db, sql.c_str(), &error)) return true;
    Exec(db, "ROLLBACK");
    return false;
}

int64_t PragmaInt(sqlite3* db, const char* sql) {
    Statement st(db, sql);
    return st.Step() == SQLITE_ROW ? st.ColumnInt(0) : 0;
}

// Checks that `db` holds one of our files, creating the schema on a fresh one
// (unless `read_only`: then nothing is written).
Attempt CheckAndPrepare(sqlite3* db, const StoreSchema& s, bool read_only) {
    Attempt a;
    a.db = db;
    sqlite3_busy_timeout(db, 2000);

    Statement check(db, "PRAGMA quick_check");
    int rc = check.ok() ? check.Step() : sqlite3_errcode(db);
    if (rc != SQLITE_ROW) {
        a.reason = sqlite3_errmsg(db);
        a.outcome = IsDamageCode(rc) || IsDamageCode(sqlite3_extended_errcode(db)) ? Outcome::Damaged
                                                                                   : Outcome::Unusable;
        return a;
    }
    if (std::string first = check.ColumnText(0); first != "ok") {
        // The first findings on one line; the full list is for sqlite3 tools.
        std::string detail = first.substr(0, 120);
        for (char& ch : detail)
            if (ch == '\n') ch = ' ';
        if (first.size() > detail.size()) detail += " ...";
        a.reason = "integrity check failed: " + detail;
        a.outcome = Outcome::Damaged;
        return a;
    }
    check = Statement();

    int table_count = 0;
    {
        Statement st(db, "SELECT count(*) FROM sqlite_master");
        if (st.Step() != SQLITE_ROW) {
            a.reason = sqlite3_errmsg(db);
            return a;
        }
        table_count = static_cast<int>(st.ColumnInt(0));
    }
    int64_t app_id = PragmaInt(db, "PRAGMA application_id");
    if (table_count == 0 && app_id == 0 && read_only) {
        a.outcome = Outcome::Empty;
        return a;
    }
    if (table_count == 0 && app_id == 0) {
        if (sqlite3_db_readonly(db, "main") == 1) {
            a.reason = "the file cannot be written";
            a.outcome = Outcome::ReadOnly;
            return a;
        }
        if (!CreateSchema(db, s, a.reason)) {
            a.outcome = IsDamageCode(sqlite3_errcode(db)) ? Outcome::Damaged : Outcome::Unusable;
            return a;
        }
    } else {
        if (app_id != s.application_id) {
            a.reason =
                "not a " + std::string(s.label) + " file (application id " + std::to_string(app_id) + ")";
            a.outcome = Outcome::Damaged;
            return a;
        }
        int64_t version = PragmaInt(db, "PRAGMA user_version");
        if (version > s.user_version) {
            a.reason = "written with schema version " + std::to_string(version) + ", newer than this build reads (" +
                       std::to_string(s.user_version) + ")";
            a.outcome = Outcome::Newer;
            return a;
        }
        if (version != s.user_version) {
            a.reason =
                "schema version " + std::to_string(version) + ", expected " + std::to_string(s.user_version);
            a.outcome = Outcome::Damaged;
            return a;
        }
        for (const auto& [table, columns] : s.tables) {
            Statement st(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
            st.Bind(1, table);
            std::vector<std::string> found;
            while (st.Step() == SQLITE_ROW) found.push_back(st.ColumnText(0));
            if (found != columns) {
                a.reason = "table '" + table + "' is missing or has other columns";
                a.outcome = Outcome::Damaged;
                return a;
            }
        }
    }
    if (read_only) {
        a.outcome = Outcome::Ok;
        return a;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        a.reason = "the file cannot be written";
        a.outcome = Outcome::ReadOnly;
        return a;
    }
    // Every write is its own transaction; WAL with a full sync makes each
    // commit durable (a kill after a committed write loses nothing). Where
    // WAL is not available the default rollback journal is kept.
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db, "PRAGMA synchronous=FULL");
    a.outcome = Outcome::Ok;
    return a;
}

// Opens `name` with `flags` and checks it; the handle is kept only when the
// store is usable.
Attempt OpenAndCheck(const std::string& name, int flags, const StoreSchema& s, bool read_only) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    Attempt a;
    if (rc != SQLITE_OK) {
        a.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        a.outcome = IsDamageCode(rc) ? Outcome::Damaged : Outcome::Unusable;
        sqlite3_close(db);
        return a;
    }
    a = CheckAndPrepare(db, s, read_only);
    if (a.outcome != Outcome::Ok) {
        sqlite3_close(db);
        a.db = nullptr;
    }
    return a;
}

Attempt TryOpen(const fs::path& path, const StoreSchema& s) {
    return OpenAndCheck(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, s, /*read_only=*/false);
}

// "file:" URI of a path, for the open flags only a URI can carry.
std::string FileUri(const fs::path& path) {
    std::string out = "file:";
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : fs::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Opens an existing file without changing anything on disk. While the file
// has a write-ahead log (a game is running, or was killed), the log is read
// too; otherwise the file is opened as immutable, so that not even the
// shared-memory index is created (a read-only folder cannot hold one).
Attempt TryOpenReadOnly(const fs::path& path, const StoreSchema& s) {
    std::error_code ec;
    const bool has_wal = fs::exists(path.string() + "-wal", ec);
    const std::string name = FileUri(path) + (has_wal ? "?mode=ro" : "?mode=ro&immutable=1");
    return OpenAndCheck(name, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, s, /*read_only=*/true);
}

// Copies an open database into a fresh in-memory one (closing the source).
sqlite3* CopyToMemory(sqlite3* source) {
    sqlite3* mem = nullptr;
    if (sqlite3_open(":memory:", &mem) != SQLITE_OK) {
        sqlite3_close(mem);
        sqlite3_close(source);
        return nullptr;
    }
    sqlite3_backup* b = sqlite3_backup_init(mem, "main", source, "main");
    int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(b);
    sqlite3_close(source);
    if (rc != SQLITE_DONE) {
        sqlite3_close(mem);
        return nullptr;
    }
    return mem;
}

// Renames the file and its sidecars to a name that does not exist yet.
bool MoveAside(const fs::path& path, fs::path& moved_to, std::string& error) {
    std::string base = path.string() + ".damaged-" + CompactUtc();
    std::string candidate = base;
    auto taken = [](const std::string& p) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(p, ec))) return true;
        for (const char* suffix : kSidecars)
            if (fs::exists(fs::symlink_status(p + suffix, ec))) return true;
        return false;
    };
    for (int n = 1; taken(candidate); ++n) candidate = base + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(path, candidate, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : kSidecars) {
        fs::path side = path.string() + suffix;
        if (!fs::exists(fs::symlink_status(side, ec))) continue;
        fs::rename(side, candidate + suffix, ec);
        if (ec) {
            error = "could not move '" + side.string() + "': " + ec.message();
            return false;
        }
    }
    moved_to = candidate;
    return true;
}

OpenedStore OpenMemory(const StoreSchema& s) {
    OpenedStore out;
    if (sqlite3_open(":memory:", &out.db) != SQLITE_OK) {
        sqlite3_close(out.db);
        out.db = nullptr;
        log::Error(std::string(s.label) + ": could not create an in-memory store; values are not kept");
        return out;
    }
    std::string error;
    if (!Exec(out.db, s.create_sql, &error)) log::Error(std::string(s.label) + ": in-memory store: " + error);
    return out;
}

}  // namespace

OpenedStore OpenStore(const fs::path& dir, const StoreSchema& s, StoreAccess access) {
    if (dir.empty()) return OpenMemory(s);
    const std::string label = s.label;
    if (access == StoreAccess::ReadOnly) {
        const fs::path path = dir / s.file_name;
        std::error_code ec;
        OpenedStore out;
        if (!fs::exists(path, ec)) {
            out = OpenMemory(s);
        } else {
            Attempt a = TryOpenReadOnly(path, s);
            if (a.outcome == Outcome::Ok) return {a.db, path, true, true, {}};
            out = OpenMemory(s);
            if (a.outcome != Outcome::Empty)
                out.problem = "'" + path.string() + "' " +
                              (a.outcome == Outcome::Damaged ? "is damaged (" + a.reason + ")"
                               : a.outcome == Outcome::Newer ? "was " + a.reason
                                                             : "cannot be read (" + a.reason + ")");
        }
        out.readOnly = true;
        return out;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        log::Warning(label + ": cannot create the data folder '" + dir.string() + "'" +
                     (ec ? " (" + ec.message() + ")" : std::string()) +
                     "; values are kept in memory for this run only");
        return OpenMemory(s);
    }
    const fs::path path = dir / s.file_name;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Attempt a = TryOpen(path, s);
        if (a.outcome == Outcome::Ok) return {a.db, path, true, false, {}};
        if (a.outcome == Outcome::Newer) {
            log::Warning(label + ": '" + path.string() + "' was " + a.reason +
                         "; the file is left as it is and values are kept in memory for this run only");
            return OpenMemory(s);
        }
        if (a.outcome == Outcome::ReadOnly || a.outcome == Outcome::Unusable) {
            // A folder or file that cannot be written (or a file held by
            // another process): its saved values are still read.
            std::error_code exists_ec;
            if (fs::exists(path, exists_ec)) {
                Attempt r = TryOpenReadOnly(path, s);
                if (r.outcome == Outcome::Ok) {
                    if (sqlite3* mem = CopyToMemory(r.db)) {
                        log::Warning(label + ": '" + path.string() + "' cannot be written (" + a.reason +
                                     "); its saved values are read, but nothing will be saved this run");
                        return {mem, path, false, true, {}};
                    }
                }
            }
        }
        if (a.outcome == Outcome::Unusable || a.outcome == Outcome::ReadOnly || attempt == 1) {
            log::Warning(label + ": cannot use '" + path.string() + "' (" + a.reason +
                         "); the file is left as it is and values are kept in memory for this run only");
            return OpenMemory(s);
        }
        fs::path moved;
        std::string error;
        if (!MoveAside(path, moved, error)) {
            log::Error(label + ": '" + path.string() + "' is damaged (" + a.reason +
                       ") and could not be moved aside (" + error +
                       "); values are kept in memory for this run only");
            return OpenMemory(s);
        }
        log::Warning(label + ": '" + path.string() + "' is damaged (" + a.reason + "); moved it to '" +
                     moved.string() + "' and starting from defaults");
    }
    return OpenMemory(s);
}

Statement::Statement(sqlite3* db, const char* sql) {
    if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        sqlite3_finalize(stmt_);
        stmt_ = o.stmt_;
        o.stmt_ = nullptr;
    }
    return *this;
}

Statement& Statement::Reset() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // A null pointer would bind SQL NULL; an empty string must stay text.
    if (stmt_)
        sqlite3_bind_text64(stmt_, index, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    return *this;
}

int Statement::Step() {
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

int Statement::ColumnType(int col) const {
    return stmt_ ? sqlite3_column_type(stmt_, col) : SQLITE_NULL;
}

int64_t Statement::ColumnInt(int col) const {
    return stmt_ ? sqlite3_column_int64(stmt_, col) : 0;
}

double Statement::ColumnDouble(int col) const {
    return stmt_ ? sqlite3_column_double(stmt_, col) : 0;
}

std::string Statement::ColumnText(int col) const {
    if (!stmt_) return {};
    const unsigned char* p = sqlite3_column_text(stmt_, col);
    int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

bool Exec(sqlite3* db, const char* sql, std::string* error) {
    if (!db) {
        if (error) *error = "no database";
        return false;
    }
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error) *error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

std::string UtcTimestamp() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
    return out;
}

}  // namespace eng::detail
