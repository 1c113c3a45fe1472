// Internal to platform/services: opening one of our small SQLite files in
// the user's data folder, with the damaged-file and fallback rules shared by
// the preference store and the analytics queue. Not for other modules.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng::detail {

struct StoreSchema {
    const char* label;       // "preferences", for log lines
    const char* file_name;   // "prefs.db"
    int32_t application_id;  // marks the file as ours
    int32_t user_version;    // schema version written on creation
    const char* create_sql;  // run once on a fresh file (CREATE TABLE ...)
    // Tables and their exact column names, checked on every open.
    std::vector<std::pair<std::string, std::vector<std::string>>> tables;
};

// An open connection. When the file cannot be used, `db` is an in-memory
// database with the same schema and `persistent` is false.
struct OpenedStore {
    sqlite3* db = nullptr;
    std::filesystem::path path;  // the file, or empty for in-memory
    bool persistent = false;
    // The saved values were read from a file that cannot be written (a
    // read-only folder): `db` is an in-memory copy, nothing is saved.
    bool readOnly = false;
    // Read-only opens: why the file could not be read (damaged, another
    // schema, unreadable); empty when it was read or does not exist.
    std::string problem;
};

enum class StoreAccess {
    ReadWrite,  // the game: creates, sets damaged files aside, writes
    ReadOnly,   // listings: never creates, moves or writes anything
};

// Opens (creating if needed) `dir`/`schema.file_name`. A file that is not a
// database, fails the integrity check or has another schema is renamed to
// "<file>.damaged-<UTC time>" (never overwritten) with a warning, and a fresh
// file is made. A folder that cannot be created, a locked or unreadable file:
// warning, in-memory store, the file is left alone. An empty `dir` means
// in-memory without a warning.
//
// A file written by a newer schema version is left alone (never set aside):
// warning, in-memory store. A file that can be read but not written (a
// read-only folder or file) is copied into memory (`readOnly`), with a
// warning that nothing will be saved.
//
// With StoreAccess::ReadOnly nothing on disk changes: a missing or empty file
// gives an empty in-memory store; a damaged or foreign one gives an empty
// in-memory store and the reason in `problem` (no log line).
OpenedStore OpenStore(const std::filesystem::path& dir, const StoreSchema& schema,
                      StoreAccess access = StoreAccess::ReadWrite);

// A prepared statement; parameters are always bound, never spliced into SQL.
class Statement {
  public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& o) noexcept : stmt_(o.stmt_) { o.stmt_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept;

    bool ok() const { return stmt_ != nullptr; }
    // Resets the statement and clears its bindings.
    Statement& Reset();
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view text);
    // SQLITE_ROW / SQLITE_DONE / an error code.
    int Step();
    int ColumnType(int col) const;
    int64_t ColumnInt(int col) const;
    double ColumnDouble(int col) const;
    std::string ColumnText(int col) const;

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs SQL with no parameters; false (and the message in `error`) on failure.
bool Exec(sqlite3* db, const char* sql, std::string* error = nullptr);

// UTC time as "2024-05-01T12:00:00.123Z".
std::string UtcTimestamp();

}  // namespace eng::detail
