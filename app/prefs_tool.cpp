/*
 * Carries out the prefs subcommand: it turns --set and --delete arguments into a list of edits,
 * applies them to the stored preferences, and prints the store as JSON when asked. RunPrefs parses
 * all arguments first, then goes one of three ways: Edit for changes, PrintPrefs for the plain
 * listing, or a read-only open followed by PrintJson. Edit takes the folder lock before opening
 * the store for writing, while the JSON listing opens it without asking for that lock here.
 */
#include "app/prefs_tool.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/game.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"

// Reverses EscapeField. On failure out holds the part decoded so far and error says why, so
// callers must drop the result.
bool UnescapeField(const std::string& in, std::string& out, std::string& error) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash needs a partner; this test keeps the ++i below inside the string.
        if (i + 1 == in.size()) {
            error = "a backslash at the end (write \\\\ for a backslash)";
            return false;
        }
        switch (in[++i]) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                error = std::string("unknown escape \\") + in[i] + " (known: \\t, \\n, \\r, \\\\)";
                return false;
        }
    }
    return true;
}

// Leaves no raw tab or line break in the result, so a field can't be mistaken for two in
// tab-separated lines. The backslash is escaped as well, or a stored backslash followed by t would
// read back as a tab.
std::string EscapeField(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool ParsePrefAssignment(const std::string& arg, PrefEdit& out, std::string& error) {
    const std::string usage = "expected KEY=int:NUMBER or KEY=string:TEXT, got '" + arg + "'";
    // The first equals sign ends the key, so a=string:x=y stores x=y under a. An empty key is
    // refused.
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = usage;
        return false;
    }
    std::string why;
    if (!UnescapeField(arg.substr(0, eq), out.key, why)) {
        error = "the key in '" + arg + "': " + why;
        return false;
    }
    const std::string rest = arg.substr(eq + 1);
    // rfind with position 0 looks at the start alone, which makes it a prefix test.
    if (rest.rfind("int:", 0) == 0) {
        const std::string n = rest.substr(4);
        int v = 0;
        // from_chars doesn't throw and skips no spaces. Comparing end with the end of the text
        // rejects 12a, and ec rejects 3000000000 as out of range for int; -5 is accepted.
        auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
        if (n.empty() || ec != std::errc() || end != n.data() + n.size()) {
            error = "'" + arg + "': int: takes a whole number from " + std::to_string(std::numeric_limits<int>::min()) +
                    " to " + std::to_string(std::numeric_limits<int>::max());
            return false;
        }
        out.kind = PrefEdit::Kind::SetInt;
        out.intValue = v;
        return true;
    }
    // The text may be empty: "name=string:" stores an empty string.
    if (rest.rfind("string:", 0) == 0) {
        if (!UnescapeField(rest.substr(7), out.text, why)) {
            error = "the text in '" + arg + "': " + why;
            return false;
        }
        out.kind = PrefEdit::Kind::SetString;
        return true;
    }
    error = usage;
    return false;
}

namespace {

int PrintJson(const eng::Preferences& prefs) {
    // Starting from an object makes an empty store print {} instead of null.
    nlohmann::json doc = nlohmann::json::object();
    for (const eng::PreferenceEntry& e : prefs.Entries()) {
        switch (e.kind) {
            case eng::PreferenceEntry::Kind::Int:
                doc[e.key] = e.intValue;
                break;
            case eng::PreferenceEntry::Kind::String:
                doc[e.key] = e.stringValue;
                break;
            case eng::PreferenceEntry::Kind::Other:
                doc[e.key] = nullptr;  // no JSON form; the text listing describes it
                break;
        }
    }
    // Bytes that are not UTF-8 print as U+FFFD; the text listing keeps them.
    std::printf("%s\n", doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return kExitOk;
}

// Applies the edits in list order and stops at the first one that fails. Since each is its own
// transaction, a failure at the third leaves the first two stored.
int Edit(const Options& o, const std::vector<PrefEdit>& edits) {
    const std::filesystem::path dir = eng::UserDataDir();
    if (dir.empty()) {
        std::fprintf(stderr, "tiny-armory: prefs: no data folder (HOME is not set); use --data-dir DIR\n");
        return kExitUsage;
    }
    std::string error;
    // The lock comes before the store is opened, so a folder in use is refused without touching
    // its preferences.
    if (!eng::LockDataDir(dir, error)) {
        std::fprintf(stderr, "tiny-armory: prefs: %s; close the game first\n", error.c_str());
        return kExitUsage;
    }
    // The game's own store: the same file rules, one transaction per change.
    eng::Preferences prefs(dir);
    // Checked before the first edit, so that changes which would not reach the disk are reported
    // as an error.
    if (!prefs.persistent()) {
        std::fprintf(stderr, "tiny-armory: prefs: '%s' cannot be written (see above); nothing was changed\n",
                     (dir / "prefs.db").c_str());
        return kExitDataError;
    }
    for (const PrefEdit& e : edits) {
        bool ok = true;
        switch (e.kind) {
            case PrefEdit::Kind::SetInt:
                ok = prefs.SetInt(e.key, e.intValue);
                break;
            case PrefEdit::Kind::SetString:
                ok = prefs.SetString(e.key, e.text);
                break;
            case PrefEdit::Kind::Delete:
                ok = prefs.DeleteKey(e.key);
                break;
        }
        if (!ok) return kExitDataError;  // the store said why
    }
    // The JSON is read from the store just edited, so it shows the new values.
    return o.prefsJson ? PrintJson(prefs) : kExitOk;
}

}  // namespace

int RunPrefs(const Options& o) {
    // Must run before Edit, PrintPrefs or UserDataDir, which would otherwise work on the default
    // folder.
    if (!o.dataDir.empty()) eng::SetUserDataDir(o.dataDir);
    // Every argument is checked before anything is written.
    std::vector<PrefEdit> edits;
    for (const std::string& arg : o.prefsSet) {
        PrefEdit e;
        std::string error;
        if (!ParsePrefAssignment(arg, e, error)) {
            std::fprintf(stderr, "tiny-armory: prefs --set: %s\n", error.c_str());
            return kExitUsage;
        }
        edits.push_back(std::move(e));
    }
    // Deletes are appended after the sets whatever their order on the command line: "--delete a
    // --set a=int:1" ends with a deleted.
    for (const std::string& arg : o.prefsDelete) {
        PrefEdit e;
        e.kind = PrefEdit::Kind::Delete;
        std::string error;
        if (arg.empty() || !UnescapeField(arg, e.key, error)) {
            // The joined message is a temporary that lives until fprintf returns, so its c_str
            // stays valid for the call.
            std::fprintf(stderr, "tiny-armory: prefs --delete: %s\n",
                         arg.empty() ? "expected a key" : ("the key '" + arg + "': " + error).c_str());
            return kExitUsage;
        }
        edits.push_back(std::move(e));
    }
    if (!edits.empty()) return Edit(o, edits);
    if (!o.prefsJson) return PrintPrefs(o);

    const std::filesystem::path dir = eng::UserDataDir();
    std::error_code ec;
    // A missing folder or store counts as empty and succeeds. The error_code overload keeps exists
    // from throwing; if the check fails, the answer is {} too.
    if (dir.empty() || !std::filesystem::exists(dir / "prefs.db", ec)) {
        std::printf("{}\n");
        return kExitOk;
    }
    auto prefs = eng::Preferences::OpenReadOnly(dir);
    // A store that can't be read gives kExitDataError, so a script can tell it from an empty one.
    if (!prefs->problem().empty()) {
        std::fprintf(stderr, "tiny-armory: prefs: %s; it is left as it is\n", prefs->problem().c_str());
        return kExitDataError;
    }
    return PrintJson(*prefs);
}
