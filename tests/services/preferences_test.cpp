/*
 * Tests the SQLite-backed Preferences store: what survives a restart, a killed process, concurrent
 * writers, damage, locks and missing write permission. Most tests write through Preferences, let
 * it go out of scope or close it, then open the same folder again so that values have to come from
 * disk. Some prepare or inspect prefs.db through a raw SQLite connection, and log::Capture shows
 * which path an open took. A store that cannot be used is either set aside as a damaged copy or
 * left alone while the values live in memory, and the tests keep those two outcomes apart.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <limits>
#include <map>
#include <set>

#include "platform/core/log.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "tests/support/killed_child.h"
#include "tests/support/temp_dir.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Gives a test its own folder, used both by the shared instance (Get, Open, Close) and by
// Preferences objects built directly on dir.path. Closing the shared instance in TearDown keeps it
// from outliving the folder it has open.
class PreferencesTest : public testing::Test {
  protected:
    void SetUp() override { SetUserDataDir(dir.path); }
    void TearDown() override {
        Preferences::Close();
        SetUserDataDir({});
    }
    fs::path db() const { return dir.path / "prefs.db"; }
    // Lists the stores that were set aside, found by the prefix of their names. The -wal and -shm
    // companions are skipped, so the count is the number of damaged stores and not of files.
    std::vector<fs::path> Damaged() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir.path))
            if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0 &&
                e.path().filename().string().find("-wal") == std::string::npos &&
                e.path().filename().string().find("-shm") == std::string::npos)
                out.push_back(e.path());
        return out;
    }
    TempDir dir;
};

TEST_F(PreferencesTest, SurvivesRestartAndListsEntries) {
    {
        // Get() is given no path, so it has to open the folder set in SetUp, which the path check
        // confirms.
        Preferences& p = Preferences::Get();
        EXPECT_TRUE(p.persistent());
        EXPECT_EQ(p.path(), db());
        EXPECT_TRUE(p.SetInt("currentLevel", 4));
        EXPECT_TRUE(p.SetInt("coins", -250));
        EXPECT_TRUE(p.SetString("WeaponTexture", R"({"mainTexture":"skins/camo"})"));
        EXPECT_TRUE(p.SetString("empty", ""));
        EXPECT_TRUE(p.SetInt("gone", 1));
        EXPECT_TRUE(p.DeleteKey("gone"));
        Preferences::Close();
    }
    // The shared instance was closed above, so these reads test the file and not values left in
    // memory.
    Preferences& p = Preferences::Open(dir.path);
    EXPECT_EQ(p.GetInt("currentLevel"), 4);
    EXPECT_EQ(p.GetInt("coins"), -250);
    EXPECT_EQ(p.GetString("WeaponTexture"), R"({"mainTexture":"skins/camo"})");
    EXPECT_TRUE(p.HasKey("empty"));
    EXPECT_EQ(p.GetString("empty", "x"), "");
    EXPECT_FALSE(p.HasKey("gone"));
    EXPECT_EQ(p.GetInt("never", 9), 9);

    auto entries = p.Entries();
    // Four keys remain because "gone" was deleted. Bytewise order puts the capital W ahead of the
    // small letters: WeaponTexture, coins, currentLevel, empty.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].key, "WeaponTexture");  // sorted by key (bytewise)
    EXPECT_EQ(entries[0].kind, PreferenceEntry::Kind::String);
    EXPECT_EQ(entries[1].key, "coins");
    EXPECT_EQ(entries[1].kind, PreferenceEntry::Kind::Int);
    EXPECT_EQ(entries[1].intValue, -250);

    EXPECT_TRUE(p.DeleteAll());
    Preferences::Close();
    EXPECT_TRUE(Preferences::Open(dir.path).Entries().empty());
}

TEST_F(PreferencesTest, TypeMismatchReadsGiveTheDefault) {
    Preferences p(dir.path);
    // Reading is lenient in one direction: the string "12" is read by GetInt as 12, but the int 12
    // is not turned into text, so GetString gives its default. The text "b" is no number, so
    // GetInt gives -1.
    struct Case {
        const char* name;
        std::function<void()> write;
        int int_read;          // GetInt(key, -1)
        std::string str_read;  // GetString(key, "dflt")
    } cases[] = {
        {"int", [&] { p.SetInt("k", 12); }, 12, "dflt"},
        {"digits as string", [&] { p.SetString("k", "12"); }, 12, "12"},  // read as the number it holds
        {"string then int",
         [&] {
             p.SetString("k", "a");
             p.SetInt("k", 3);
         },
         3, "dflt"},
        {"int then string",
         [&] {
             p.SetInt("k", 3);
             p.SetString("k", "b");
         },
         -1, "b"},
        {"int zero", [&] { p.SetInt("k", 0); }, 0, "dflt"},
    };
    for (auto& c : cases) {
        // Clearing first means that the single entry expected below was made by this case alone.
        p.DeleteAll();
        c.write();
        EXPECT_TRUE(p.HasKey("k")) << c.name;
        EXPECT_EQ(p.GetInt("k", -1), c.int_read) << c.name;
        EXPECT_EQ(p.GetString("k", "dflt"), c.str_read) << c.name;
        // Writing an int over a string, or the reverse, replaces the entry; two rows for "k" would
        // show up here as a size of 2.
        EXPECT_EQ(p.Entries().size(), 1u) << c.name;  // one key space
    }
}

TEST_F(PreferencesTest, OutsideKeysAndValuesRoundTrip) {
    // Each text serves as a key and as part of a value, so both must reach SQLite as data and not
    // as SQL text. The entry with the NUL states its length, 10, because a plain C string would
    // end after "nul".
    const std::vector<std::string> texts = {
        "plain",
        "it's",
        R"(say "hi")",
        "'; DROP TABLE prefs; --",
        "\" OR 1=1 --",
        "%_*?[]",
        "back\\slash",
        std::string("nul\0inside", 10),
        "line\nbreak",
        "\xc3\xa7ubuk \xe2\x9c\x93",
        "",
    };
    {
        Preferences p(dir.path);
        for (size_t i = 0; i < texts.size(); ++i) {
            // The added "!" makes the value differ from its key, so mixing up the two would be
            // noticed, and it gives the empty key a value that is not empty.
            ASSERT_TRUE(p.SetString(texts[i], texts[i] + "!"));
            ASSERT_TRUE(p.SetInt("n:" + texts[i], static_cast<int>(i)));
        }
    }
    Preferences p(dir.path);
    // Eleven texts with one string and one int key apiece make 22 entries.
    EXPECT_EQ(p.Entries().size(), texts.size() * 2);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(p.GetString(texts[i]), texts[i] + "!") << i;
        EXPECT_EQ(p.GetInt("n:" + texts[i], -1), static_cast<int>(i)) << i;
    }
    // Exactly one row may go, leaving 21: the quotes and the semicolon in the key must not change
    // what the statement does.
    EXPECT_TRUE(p.DeleteKey("'; DROP TABLE prefs; --"));
    EXPECT_EQ(p.Entries().size(), texts.size() * 2 - 1);
}

TEST_F(PreferencesTest, DamagedFileIsSetAsideAndDefaultsLoad) {
    // Makes a valid SQLite file that lacks the store's mark and table, so the open has to look
    // further than whether SQLite can read it.
    auto foreign_db = [](const fs::path& path) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE other(a); INSERT INTO other VALUES(1);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    // Here the header values are set, but prefs has three columns where the real table takes two,
    // so the mismatch shows in the table and not in the header.
    auto own_db_wrong_table = [](const fs::path& path) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(
            db, "PRAGMA application_id=1413574758; PRAGMA user_version=1; CREATE TABLE prefs(key, v, w);",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    std::string garbage(8192, '\0');
    // The bytes follow from a formula, so a failure repeats with the same input on the next run:
    // index 0 gives 13, index 1 gives 7932 % 251 = 151.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919u + 13u) % 251u);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"garbage bytes", [&](const fs::path& p) { WriteFile(p, garbage); }},
        {"short text",
         [](const fs::path& p) { WriteFile(p, "this is not a database at all, just some words..."); }},
        {"another program's database", foreign_db},
        {"our id, wrong columns", own_db_wrong_table},
        {"our store with a torn page",
         [&](const fs::path& p) {
             {
                 // The inner block destroys the store before the file is read, so that the bytes
                 // taken below are those of a closed database.
                 Preferences prefs(p.parent_path());
                 for (int i = 0; i < 400; ++i)
                     prefs.SetString("key" + std::to_string(i), std::string(40, 'v'));
             }
             std::string bytes = ReadFile(p);
             // The 400 values of 40 characters alone take 16000 bytes, which is over the 12288
             // asked for here. Without that size the replaced range might not lie inside the file.
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // The first 4096 bytes, with the SQLite header, stay intact. The file still looks
             // like the right store at its start, and the damage has to be found deeper in.
             bytes.replace(4096, 4096, garbage.substr(0, 4096));
             WriteFile(p, bytes);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder so that Damaged() counts this case's copy alone. The previous round
        // closed the store at its end, so no open connection loses its file here.
        for (auto& e : fs::directory_iterator(dir.path)) fs::remove(e.path());
        c.make(db());
        // Taken before the open, because the open moves this file away and puts a fresh store in
        // its place.
        const std::string before = ReadFile(db());

        log::Capture capture;
        Preferences& p = Preferences::Open(dir.path);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "is damaged")) << c.name;
        EXPECT_TRUE(p.persistent());
        EXPECT_EQ(p.GetInt("currentLevel"), 0);
        EXPECT_TRUE(p.Entries().empty());

        auto damaged = Damaged();
        ASSERT_EQ(damaged.size(), 1u);
        EXPECT_EQ(ReadFile(damaged[0]), before);  // kept as it was
        // The warning must name the copy, so that a user can find the old data.
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, damaged[0].filename().string()));

        // The fresh store works and is kept.
        EXPECT_TRUE(p.SetInt("currentLevel", 2));
        Preferences::Close();
        EXPECT_EQ(Preferences::Open(dir.path).GetInt("currentLevel"), 2);
        Preferences::Close();
        // Opening the fresh store again must not set it aside too, so the count stays at one.
        EXPECT_EQ(Damaged().size(), 1u);
    }
}

TEST_F(PreferencesTest, SecondDamageInTheSameSecondDoesNotOverwriteTheFirst) {
    WriteFile(db(), std::string(4096, 'x'));
    { Preferences p(dir.path); }
    // The first open left a new store here. It is removed with its log files so that the second
    // damaged file is judged by itself, without a write-ahead log that belongs to another
    // database. Removing a file that is not there is no error for fs::remove.
    fs::remove(db());
    for (const char* s : {"-wal", "-shm"}) fs::remove(db().string() + s);
    WriteFile(db(), std::string(4096, 'y'));
    { Preferences p(dir.path); }
    auto damaged = Damaged();
    ASSERT_EQ(damaged.size(), 2u);
    std::set<std::string> contents{ReadFile(damaged[0]), ReadFile(damaged[1])};
    // Compared as a set because directory iteration has no fixed order. Had the second copy taken
    // the first one's name, one of the two contents would be missing.
    EXPECT_EQ(contents, (std::set<std::string>{std::string(4096, 'x'), std::string(4096, 'y')}));
}

TEST_F(PreferencesTest, UnusableFolderFallsBackToMemory) {
    // A regular file as the parent makes it impossible to create the folder, whatever rights the
    // user running the tests has.
    const fs::path blocker = dir.path / "file";
    WriteFile(blocker, "a file where the folder should be");
    log::Capture capture;
    Preferences p(blocker / "data");
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "in memory"));
    EXPECT_FALSE(p.persistent());
    // Writes still report success in memory mode, so callers that need to know whether a value
    // will last must ask persistent().
    EXPECT_TRUE(p.SetInt("coins", 5));
    EXPECT_EQ(p.GetInt("coins"), 5);
    EXPECT_EQ(ReadFile(blocker), "a file where the folder should be");
}

TEST_F(PreferencesTest, LockedStoreIsLeftAloneNotSetAside) {
    { Preferences(dir.path).SetInt("coins", 7); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
    // In exclusive locking mode SQLite keeps its file lock after COMMIT, until the connection
    // closes. The transaction is therefore complete, yet the store stays locked for the open
    // below.
    ASSERT_EQ(sqlite3_exec(
                  other,
                  "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO prefs VALUES('x', 1); COMMIT;",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        log::Capture capture;
        Preferences p(dir.path);  // waits for the lock a moment, then gives up
        EXPECT_FALSE(p.persistent());
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "left as it is"));
        EXPECT_TRUE(Damaged().empty());
    }
    // Closing releases the lock. The next open must find both the old value and the row this
    // connection wrote, which shows that the store was not replaced in the meantime.
    sqlite3_close(other);
    Preferences p(dir.path);
    EXPECT_TRUE(p.persistent());
    EXPECT_EQ(p.GetInt("coins"), 7);
    EXPECT_EQ(p.GetInt("x"), 1);
}

// A child process writes in a loop and reports each completed write through
// a pipe; it is killed mid-loop. Every reported write must be readable.
TEST_F(PreferencesTest, SurvivesKillDuringWrites) {
    const KilledChild child = KillMidWork(60, [&](const auto& report) {
        Preferences p(dir.path);
        for (int32_t i = 0;; ++i) {
            // The report follows both writes, so a reported i means that key and "last" are done.
            // A kill between the second write and the report leaves "last" one ahead: 60 stored
            // with 59 reported is allowed, the reverse is not.
            if (!p.SetInt("key" + std::to_string(i), i) || !p.SetString("last", std::to_string(i))) _exit(3);
            report(i);
        }
    });
    ASSERT_TRUE(child.killed) << child.how;
    const std::vector<int32_t>& reported = child.reported;
    ASSERT_GE(reported.size(), 60u);

    log::Capture capture;
    Preferences p(dir.path);
    EXPECT_TRUE(p.persistent());
    EXPECT_FALSE(capture.Contains(LogLevel::Warning, "damaged"));
    // The default is -1 because key0 really holds 0; with a default of 0 its loss would go unseen.
    for (int32_t i : reported) EXPECT_EQ(p.GetInt("key" + std::to_string(i), -1), i);
    // The write in flight at the kill may or may not have landed; never less.
    EXPECT_GE(std::stoi(p.GetString("last", "-1")), reported.back());
}

// Runs SQL on the store file directly, as another tool would.
void RawSql(const fs::path& path, const std::string& sql) {
    // Uses a connection of its own and closes it before returning, so a store opened afterwards
    // meets no lock from here. The function returns void because a fatal ASSERT leaves by a plain
    // return.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << sql;
    // SQLite allocates the message and the caller must free it. After a success it is null, which
    // sqlite3_free accepts.
    sqlite3_free(msg);
    sqlite3_close(db);
}

// Every file in the folder with a digest of its bytes. The shared-memory
// index of a store in use is left out: every reader writes its marks there.
std::map<std::string, size_t> Snapshot(const fs::path& dir) {
    std::map<std::string, size_t> out;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // The name is still recorded, with a fixed 0 as its digest, so a -shm file that appears or
        // vanishes changes the snapshot while a change of its contents does not.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0) out[name] = 0;
        else out[name] = std::hash<std::string>{}(ReadFile(e.path()));
    }
    return out;
}

// Runs `body` in a child process (as an unprivileged user when the tests run
// as root, so that file modes hold); the child's exit code is the result.
constexpr int kCannotDropPrivileges = 100;
// Assertions made in the child would not reach the parent's test result, so the body reports
// through its return value. Keep body codes away from 100 and 200, which this function uses
// itself.
int InChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        log::SetConsoleEnabled(false);
        // The group has to change first: once the root user id is given up, the process may no
        // longer be allowed to change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(kCannotDropPrivileges);
        // _exit skips static destructors and exit handlers, which the child copied from the
        // parent, and keeps it from going on with the remaining tests.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // 200 stands for a child that did not exit normally, for instance one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(PreferencesTest, WrongTypedValuesReadWhereTheyCanAndAreNeverOverwritten) {
    // Three outcomes are told apart. 7 is a plain Int. '5' is Converted: it reads as 5, and adding
    // 1 stores 6. 2.5 is Unreadable: it reads as the default 0, the add is refused and 2.5 stays.
    // Text with a leading space and numbers beyond 32 bits are Unreadable as well.
    struct Case {
        const char* sql_value;
        StoredInt::Status status;
        int read;           // GetInt(key, 0)
        const char* after;  // the stored value after AddInt(key, 1), as SQL sees it
    } cases[] = {
        {"7", StoredInt::Status::Int, 7, "8"},
        {"'5'", StoredInt::Status::Converted, 5, "6"},
        {"'-3'", StoredInt::Status::Converted, -3, "-2"},
        {"3.0", StoredInt::Status::Converted, 3, "4"},
        {"'abc'", StoredInt::Status::Unreadable, 0, "abc"},
        {"' 5'", StoredInt::Status::Unreadable, 0, " 5"},
        {"2.5", StoredInt::Status::Unreadable, 0, "2.5"},
        {"x'0102'", StoredInt::Status::Unreadable, 0, "\x01\x02"},
        {"1099511627776", StoredInt::Status::Unreadable, 0, "1099511627776"},
        {"'99999999999'", StoredInt::Status::Unreadable, 0, "99999999999"},
    };
    { Preferences create(dir.path); }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql_value);
        // Written with raw SQL because SetInt could not produce these storage types. The previous
        // round's Preferences has gone out of scope by now.
        RawSql(db(), std::string("DELETE FROM prefs; INSERT INTO prefs VALUES('currentLevel', ") + c.sql_value + ")");
        Preferences p(dir.path);
        EXPECT_EQ(p.ReadInt("currentLevel").status, c.status);
        // Started after ReadInt, so a warning seen below comes from GetInt and not from the status
        // query.
        log::Capture capture;
        EXPECT_EQ(p.GetInt("currentLevel"), c.read);
        EXPECT_EQ(capture.Contains(LogLevel::Warning, "'currentLevel' holds"), c.status != StoredInt::Status::Int);
        // AddInt must refuse just the unreadable values; replacing one with default plus 1 would
        // destroy what the user had.
        EXPECT_EQ(p.AddInt("currentLevel", 1), c.status != StoredInt::Status::Unreadable);
        if (c.status == StoredInt::Status::Unreadable) {
            EXPECT_TRUE(capture.Contains(LogLevel::Error, "is kept as it is"));
        }
        sqlite3* raw = nullptr;
        sqlite3_open(db().c_str(), &raw);
        sqlite3_stmt* st = nullptr;
        // The cast lets one text comparison serve integers, reals, text and blobs.
        sqlite3_prepare_v2(raw, "SELECT CAST(value AS TEXT) FROM prefs WHERE key = 'currentLevel'", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        std::string stored(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
        std::string want = c.after;
        if (want == "\\x01\\x02") want = "\x01\x02";
        EXPECT_EQ(stored, want);
        // The statement goes before the connection, because sqlite3_close refuses to close while a
        // statement is still open.
        sqlite3_finalize(st);
        sqlite3_close(raw);
    }
}

TEST_F(PreferencesTest, AddIntIsOneTransactionAcrossProcesses) {
    { Preferences(dir.path).SetInt("count", 0); }
    constexpr int kChildren = 4, kEach = 50;
    std::vector<pid_t> pids;
    for (int c = 0; c < kChildren; ++c) {
        pid_t pid = fork();
        if (pid == 0) {
            log::SetConsoleEnabled(false);
            // Opened after the fork, so that every child has its own connection; SQLite
            // connections must not be carried over into a child process.
            Preferences p(dir.path);
            for (int i = 0; i < kEach; ++i)
                if (!p.AddInt("count", 1)) _exit(3);
            _exit(0);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        // All children must have ended before the count is read, or the total could still be
        // growing.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Four children adding 50 each give 200. If reading and writing were separate steps, two
    // children could both read 10 and both store 11, and the total would fall short.
    EXPECT_EQ(Preferences(dir.path).GetInt("count"), kChildren * kEach);  // no update lost
    int result = 0;
    Preferences p(dir.path);
    p.SetInt("top", std::numeric_limits<int>::max());
    EXPECT_TRUE(p.AddInt("top", 1, 0, &result));
    EXPECT_EQ(result, std::numeric_limits<int>::max());  // saturates
    // "fresh" does not exist yet, so the sum starts from the third argument: 4 + 1 = 5.
    EXPECT_TRUE(p.AddInt("fresh", 1, 4, &result));
    EXPECT_EQ(result, 5);  // from the default
}

TEST_F(PreferencesTest, NewerSchemaIsLeftAloneNotSetAside) {
    { Preferences(dir.path).SetInt("currentLevel", 3); }
    RawSql(db(), "PRAGMA user_version=2");
    // Taken after the version was raised, so that any difference later comes from the open and the
    // write below.
    const auto before = Snapshot(dir.path);
    {
        log::Capture capture;
        Preferences p(dir.path);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "newer than this build reads"));
        EXPECT_FALSE(p.persistent());
        // This succeeds, but the snapshot below must show that the 9 did not reach the file.
        EXPECT_TRUE(p.SetInt("currentLevel", 9));  // in memory only
    }
    EXPECT_TRUE(Damaged().empty());
    EXPECT_EQ(Snapshot(dir.path), before);
    auto listing = Preferences::OpenReadOnly(dir.path);
    EXPECT_NE(listing->problem().find("newer than this build reads"), std::string::npos) << listing->problem();
}

TEST_F(PreferencesTest, ReadOnlyOpenChangesNothingOnDisk) {
    // Declared outside the loop so that the second case's connection stays open while the
    // read-only open runs against the same files.
    std::unique_ptr<Preferences> in_use;
    struct Case {
        const char* name;
        std::function<void()> make;
        bool problem;
        size_t entries;
    } cases[] = {
        {"a good store", [&] { Preferences(dir.path).SetInt("currentLevel", 2); }, false, 1},
        {"a store still in use (write-ahead log present)", [&] {
             in_use = std::make_unique<Preferences>(dir.path);  // keeps the log in place
             in_use->SetInt("currentLevel", 2);
         }, false, 1},
        {"an empty file", [&] { WriteFile(db(), ""); }, false, 0},
        {"garbage", [&] { WriteFile(db(), std::string(5000, 'g')); }, true, 0},
        {"another program's database", [&] { RawSql(db(), "CREATE TABLE other(a)"); }, true, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection is dropped before its files are deleted, so it cannot touch the folder
        // while the next case is set up.
        in_use.reset();
        for (auto& e : fs::directory_iterator(dir.path)) fs::remove(e.path());
        c.make();
        const auto before = Snapshot(dir.path);
        auto p = Preferences::OpenReadOnly(dir.path);
        // An empty file counts as a store without entries and not as a problem; garbage and a
        // foreign database do report one.
        EXPECT_EQ(!p->problem().empty(), c.problem) << p->problem();
        EXPECT_EQ(p->Entries().size(), c.entries);
        // Released before the second snapshot, so that anything done on closing is caught too.
        p.reset();
        EXPECT_EQ(Snapshot(dir.path), before);
    }
}

TEST_F(PreferencesTest, ReadOnlyFolderStillReadsTheSavedValues) {
    // WAL is the harder mode: SQLite wants to create its -wal and -shm companions beside the
    // store, which a folder without write permission does not allow.
    for (const char* journal : {"WAL", "DELETE"}) {
        SCOPED_TRACE(journal);
        TempDir folder;
        { Preferences(folder.path).SetInt("currentLevel", 3); }
        RawSql(folder.path / "prefs.db", std::string("PRAGMA journal_mode=") + journal);
        fs::permissions(folder.path / "prefs.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        // Both levels lose write permission: the file so that it cannot be changed, the folder so
        // that nothing can be created in it. The execute bits stay, as files in the folder could
        // not be reached without them.
        fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        const auto before = Snapshot(folder.path);
        // Runs in a child because root ignores these modes. The codes 1 to 4 tell which step
        // failed, and step 4 checks that a raised value holds for the run, 3 becoming 4 in memory.
        int code = InChild([&] {
            log::Capture capture;
            Preferences p(folder.path);
            if (p.GetInt("currentLevel") != 3) return 1;
            if (!p.readOnly() || p.persistent()) return 2;
            if (!capture.Contains(LogLevel::Warning, "nothing will be saved")) return 3;
            if (!p.AddInt("currentLevel", 1) || p.GetInt("currentLevel") != 4) return 4;  // for this run
            return 0;
        });
        // Restored before any of the checks can leave the test, so that the temporary folder can
        // be removed.
        fs::permissions(folder.path, fs::perms::owner_all);
        if (code == kCannotDropPrivileges) GTEST_SKIP() << "running as root without the right to change user";
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Snapshot(folder.path), before);
    }
}

TEST_F(PreferencesTest, OneProcessPerDataFolder) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        std::string error;
        // The child takes the lock, sends one byte with the outcome and then sleeps, which keeps
        // the lock held until it is killed.
        char ok = LockDataDir(dir.path, error) ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char ok = 0;
    // Blocks until the child has answered, so the parent's own attempt cannot come before the
    // child's.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    std::string error;
    EXPECT_FALSE(LockDataDir(dir.path, error));
    EXPECT_NE(error.find(dir.path.string()), std::string::npos) << error;
    kill(pid, SIGKILL);  // the lock goes with the process
    // Waiting makes sure that the child has really ended; kill alone returns before that, and the
    // next attempt could still meet its lock.
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(LockDataDir(dir.path, error)) << error;
    EXPECT_TRUE(LockDataDir(dir.path, error));  // again in the same process
    close(ready[0]);
    close(ready[1]);
}

}  // namespace

namespace {

// Adds nothing to the fixture; it puts the tests for batched writes under a suite name of their
// own.
class PreferenceBatchTest : public PreferencesTest {};

TEST_F(PreferenceBatchTest, AppliesEveryWriteInOrderAndSurvivesRestart) {
    {
        Preferences p(dir.path);
        ASSERT_TRUE(p.SetInt("gone", 3));
        // "gone" is stored beforehand, so the removal has something to act on. After the batch
        // coins, pick and flag remain, hence the three entries below.
        ASSERT_TRUE(p.Write({PreferenceWrite::Int("coins", 75), PreferenceWrite::String("pick", "first"),
                             PreferenceWrite::String("pick", "second"), PreferenceWrite::Remove("gone"),
                             PreferenceWrite::Int("flag", 1)}));
        EXPECT_TRUE(p.Write({}));  // nothing to do
    }
    Preferences p(dir.path);
    EXPECT_EQ(p.GetInt("coins"), 75);
    EXPECT_EQ(p.GetString("pick"), "second");  // later writes of a key win
    EXPECT_FALSE(p.HasKey("gone"));
    EXPECT_EQ(p.GetInt("flag"), 1);
    EXPECT_EQ(p.Entries().size(), 3u);
}

TEST_F(PreferenceBatchTest, BatchThatCannotBeWrittenChangesNothing) {
    { Preferences(dir.path).SetInt("coins", 7); }
    // Opened before the other connection takes its lock, so the open succeeds and it is the batch
    // that fails.
    Preferences p(dir.path);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE reserves the right to write without changing anything, so the stored value
    // is still 7 when the lock is given up.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
              SQLITE_OK);  // holds the write lock
    {
        log::Capture capture;
        EXPECT_FALSE(p.Write({PreferenceWrite::Int("coins", 0), PreferenceWrite::Int("flag", 1)}));
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "nothing is changed"));
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Checked on the same object that failed to write: neither the changed key nor the new one may
    // show in what it reads.
    EXPECT_EQ(p.GetInt("coins"), 7);
    EXPECT_FALSE(p.HasKey("flag"));
    // The store is usable again at once.
    EXPECT_TRUE(p.Write({PreferenceWrite::Int("coins", 1)}));
    EXPECT_EQ(p.GetInt("coins"), 1);
}

// A child pays for one flag per batch (balance and flag together) and is
// killed mid-loop: the flags on disk are exactly those the stored balance
// paid for, and every reported batch is there.
TEST_F(PreferenceBatchTest, KillBetweenBatchesLosesNoHalfBatch) {
    const KilledChild child = KillMidWork(40, [&](const auto& report) {
        Preferences p(dir.path);
        for (int32_t i = 0;; ++i) {
            // Round i stores spent = i + 1 beside flag i, so after a complete batch the balance
            // equals the number of flags: after i = 2, spent is 3 and flag0 to flag2 exist.
            if (!p.Write({PreferenceWrite::Int("spent", i + 1),
                          PreferenceWrite::Int("flag" + std::to_string(i), 1)}))
                _exit(3);
            report(i);
        }
    });
    ASSERT_TRUE(child.killed) << child.how;
    const std::vector<int32_t>& reported = child.reported;
    ASSERT_GE(reported.size(), 40u);

    Preferences p(dir.path);
    const int spent = p.GetInt("spent", -1);
    // One batch may have landed without being reported, so the balance can be ahead of the last
    // report but not behind it.
    EXPECT_GE(spent, reported.back() + 1);
    int flags = 0;
    for (const auto& e : p.Entries())
        if (e.key.rfind("flag", 0) == 0) ++flags;
    // A batch cut in half would break this equality, for example with spent at 41 and 40 flags.
    EXPECT_EQ(flags, spent);
    // Equal counts alone would let a gap pass, so each flag from 0 to spent - 1 is looked up by
    // name.
    for (int i = 0; i < spent; ++i) EXPECT_EQ(p.GetInt("flag" + std::to_string(i)), 1) << i;
}

}  // namespace
