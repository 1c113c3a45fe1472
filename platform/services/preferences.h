// The player's preference store: integer and string values by key, kept in
// an SQLite file ("prefs.db") in the user's data folder (data_dir.h).
//
// One key space for both kinds: setting a string replaces an integer under
// the same key and the reverse; reading a key with the other kind gives the
// default. Every write is its own committed transaction before the call
// returns, so killing the process right after a write loses nothing.
//
// A file that is not a readable store is renamed to "prefs.db.damaged-<UTC
// time>" with a warning and the game starts from defaults. When the folder or
// file cannot be used at all (no permission, locked by another process) the
// values live in memory for the run, with a warning.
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

struct PreferenceEntry {
    enum class Kind { Int, String };
    std::string key;
    Kind kind = Kind::Int;
    int64_t intValue = 0;     // when kind == Int
    std::string stringValue;  // when kind == String
};
const char* ToString(PreferenceEntry::Kind kind);  // "int" / "string"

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
    // An in-memory store (tests, tools).
    Preferences();
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const;

    // Writes return false (with an error line) when the value could not be
    // stored; the previous value is kept then.
    bool SetInt(const std::string& key, int value);
    bool SetString(const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& key);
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
    // The database file, or empty for an in-memory store.
    const std::filesystem::path& path() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
