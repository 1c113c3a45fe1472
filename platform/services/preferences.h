// The player's preference store: integer and string values by key, kept in
// an SQLite file ("prefs.db") in the user's data folder (data_dir.h).
//
// One key space for both kinds: setting a string replaces an integer under
// the same key and the reverse. GetString of an integer gives the default.
// GetInt reads what holds a number: an integer, a text of digits ("5") or a
// whole real (5.0), with a warning for the last two; anything else (other
// text, a fraction, a blob, a number beyond int range) gives the default with
// a warning, and the stored value is kept (AddInt leaves it alone). Every
// write, and every read-modify-write (AddInt), is its own committed
// transaction before the call returns, so killing the process right after a
// write loses nothing.
//
// A file that is not a readable store is renamed to "prefs.db.damaged-<UTC
// time>" with a warning and the game starts from defaults. A file written by
// a newer schema version is left alone (warning, values in memory). A file
// that can be read but not written (a read-only folder) is read into memory:
// the saved values are there, nothing is saved, with a warning. When the
// folder or file cannot be used at all (no permission, locked by another
// process) the values live in memory for the run, with a warning.
//
// Main thread only. Keys and values are arbitrary bytes; they are bound as
// SQL parameters, never spliced into SQL.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// What GetInt found under a key.
struct StoredInt {
    enum class Status {
        Missing,     // no value: the default
        Int,         // an integer within int range
        Converted,   // another type holding a whole number ("5", 5.0)
        Unreadable,  // no number in it: the default
    };
    Status status = Status::Missing;
    int value = 0;
    std::string stored;  // what is stored, for messages: "the text 'abc'"
};

struct PreferenceEntry {
    // Other: a value this store never writes (a real, a blob, null), put there
    // by another tool; stringValue describes it ("the real number 2.5").
    enum class Kind { Int, String, Other };
    std::string key;
    Kind kind = Kind::Int;
    int64_t intValue = 0;     // when kind == Int
    std::string stringValue;  // when kind == String or Other
};
const char* ToString(PreferenceEntry::Kind kind);  // "int" / "string" / "other"

// One write of a batch (Preferences::Write): set an integer, set a string,
// or delete the key.
struct PreferenceWrite {
    enum class Op { SetInt, SetString, Delete };
    std::string key;
    Op op = Op::SetInt;
    int intValue = 0;         // Op::SetInt
    std::string stringValue;  // Op::SetString

    static PreferenceWrite Int(std::string key, int value) { return {std::move(key), Op::SetInt, value, {}}; }
    static PreferenceWrite String(std::string key, std::string value) {
        return {std::move(key), Op::SetString, 0, std::move(value)};
    }
    static PreferenceWrite Remove(std::string key) { return {std::move(key), Op::Delete, 0, {}}; }
};

class Preferences {
  public:
    // The process-wide store the game uses; survives scene reloads. Opened
    // in UserDataDir() on first use (or as set by Open).
    static Preferences& Get();
    // Replaces the process-wide store by one in `dir` (created if needed).
    static Preferences& Open(const std::filesystem::path& dir);
    // Closes the process-wide store; the next Get() opens UserDataDir() again.
    static void Close();

    // A store in `dir`/prefs.db. An empty path makes an in-memory store.
    explicit Preferences(const std::filesystem::path& dir);
    // A store opened only to read (the `prefs` listing): nothing on disk is
    // created, moved or written, whatever its state; a damaged or foreign
    // file reads as empty and problem() says why.
    static std::unique_ptr<Preferences> OpenReadOnly(const std::filesystem::path& dir);
    // An in-memory store (tests, tools).
    Preferences();
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    // The stored value under `key` and how it reads as an int (no log line).
    StoredInt ReadInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const;

    // Writes return false (with an error line) when the value could not be
    // stored; the previous value is kept then.
    bool SetInt(const std::string& key, int value);
    bool SetString(const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& key);
    // Adds `delta` to the int under `key` (the default when missing; the sum
    // saturates at the int range) in one transaction, so two writers never
    // lose an update. A value that holds no number is kept: error line,
    // false. `result` gets the stored value.
    bool AddInt(const std::string& key, int delta, int defaultValue = 0, int* result = nullptr);
    bool DeleteAll();
    // Applies every write, in order, as one committed transaction: after a
    // crash or kill either all of them are stored or none is. False (with
    // an error line) when any fails; nothing is changed then. An empty batch
    // does nothing and returns true.
    bool Write(const std::vector<PreferenceWrite>& writes);

    // Every entry, sorted by key (the `prefs` command).
    std::vector<PreferenceEntry> Entries() const;

    // False when values live in memory only.
    bool persistent() const;
    // True when the values were read from a file that is not written to.
    bool readOnly() const;
    // Read-only opens: why the file could not be read; empty when fine.
    const std::string& problem() const;
    // The database file, or empty for an in-memory store.
    const std::filesystem::path& path() const;

  private:
    struct ReadOnlyTag {};
    Preferences(const std::filesystem::path& dir, ReadOnlyTag);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
