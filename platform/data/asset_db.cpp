/*
 * Turns asset ids into JSON documents under one root folder, and those into templates, materials,
 * scenes and project settings. ReadJson is the common way in: it checks the id before a path is
 * formed and returns either a document or an explanation. Install registers the template and
 * material resolvers with Assets and then loads project.json. The root is looked up at each call,
 * so SetAssetRoot has to come before Install if the settings are to come from another folder.
 */
#include "platform/data/asset_db.h"

#include <filesystem>
#include <fstream>
#include <cstdio>
#include <set>
#include <sstream>

#include "platform/core/json_text.h"
#include "platform/core/layers.h"
#include "platform/core/registry.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/material.h"

namespace eng::data {
namespace {
std::string g_root = TA_ASSET_DIR;
nlohmann::json g_project = nlohmann::json::object();
// Ids of templates whose validation is running now; ResolveTemplate uses it to end recursion when
// a template leads back to itself.
std::set<std::string> g_validating;

// 0.02 -> "0.02", without trailing zeros.
std::string Short(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

void SetAssetRoot(std::string dir) { g_root = std::move(dir); }
const std::string& AssetRoot() { return g_root; }

// A dot may stand inside an id but not first or doubled, so the joined path cannot spell a step
// upwards: "ui/v1.2" passes, while "../x", "/x" and "a//b" fail. Empty ids and ids over 200
// characters fail too.
bool IsValidId(const std::string& id) {
    if (id.empty() || id.size() > 200 || id[0] == '/' || id[0] == '.') return false;
    if (id.find("..") != std::string::npos || id.find("//") != std::string::npos) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '/' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::optional<nlohmann::json> ReadJson(const std::string& id, std::string& error) {
    if (!IsValidId(id)) {
        error = "'" + id + "' is not a valid asset id";
        return std::nullopt;
    }
    std::string path = g_root + "/" + id + ".json";
    std::ifstream in(path);
    if (!in) {
        error = path + ": no such asset file";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    JsonTextOptions options;
    options.comments = true;
    auto doc = ParseJsonText(ss.str(), why, options);
    if (!doc) error = path + ": " + why;
    return doc;
}

// The error_code form reports a file system failure as false instead of throwing.
bool AssetExists(const std::string& id) {
    std::error_code ec;
    return IsValidId(id) && std::filesystem::is_regular_file(g_root + "/" + id + ".json", ec);
}

const nlohmann::json& Project() { return g_project; }

namespace {

std::shared_ptr<Template> ResolveTemplate(const std::string& id, std::string& err) {
    auto doc = ReadJson(id, err);
    if (!doc) return nullptr;
    auto t = std::make_shared<Template>();
    t->id = id;
    t->file = g_root + "/" + id + ".json";
    t->doc = std::move(*doc);
    // The order matters: size() is asked only once "objects" is known to be an array.
    if (!t->doc.is_object() || !t->doc.contains("objects") || !t->doc["objects"].is_array() ||
        t->doc["objects"].size() != 1) {
        err = t->file + ": a template holds {\"objects\": [ exactly one root object ]}";
        return nullptr;
    }
    // Check it now, so a broken template fails the file that names it.
    if (!g_validating.count(id)) {
        // While the id is in the set, a nested request for the same template skips this block and
        // gets the document unchecked. The outer call still collects and reports the errors.
        g_validating.insert(id);
        auto errors = ValidateObjects(t->doc, t->file);
        // Removed before the errors are looked at, so failure and success both leave the set as it
        // was.
        g_validating.erase(id);
        if (!errors.empty()) {
            for (auto& e : errors) err += (err.empty() ? "" : "\n") + e.ToString();
            return nullptr;
        }
    }
    return t;
}

// Applies the keys to a fresh Material one by one and stops at the first bad one. The half-filled
// object is then dropped, so the caller gets a complete material or null. Keys that are absent
// leave the Material's own defaults, and an unknown key is an error so that a misspelling does not
// pass unnoticed.
std::shared_ptr<Material> ResolveMaterial(const std::string& id, std::string& err) {
    auto doc = ReadJson(id, err);
    if (!doc) return nullptr;
    std::string file = g_root + "/" + id + ".json";
    auto m = std::make_shared<Material>();
    m->name = id;
    const auto& j = *doc;
    // Returns nullptr, which converts to an empty shared_ptr, so a check can set the message and
    // leave in one statement.
    auto fail = [&](const std::string& field, const std::string& msg) {
        err = file + ": field '" + field + "': " + msg;
        return nullptr;
    };
    if (!j.is_object()) return fail("", "a material file holds one JSON object");
    for (auto& [k, v] : j.items()) {
        if (k == "shader") {
            if (!v.is_string()) return fail(k, "expected a shader name");
            m->shader = v.get<std::string>();
        } else if (k == "blend") {
            // A value that is not a string becomes "" and so ends in the same error as an unknown
            // name.
            std::string b = v.is_string() ? v.get<std::string>() : "";
            if (b == "opaque") m->blend = BlendMode::Opaque;
            else if (b == "transparent") m->blend = BlendMode::Transparent;
            else if (b == "additive") m->blend = BlendMode::Additive;
            else return fail(k, "expected opaque, transparent or additive");
        } else if (k == "renderQueue") {
            // The type is tested first because 2000.0 is held as a floating-point number and is
            // refused although it is whole. The codec readers return an error text, empty on
            // success.
            if (!v.is_number_integer() || !codec::ReadInt(v, m->renderQueue).empty())
                return fail(k, "expected an integer, got " + codec::Describe(v));
        } else if (k == "keywords") {
            if (!v.is_array()) return fail(k, "expected a list of names");
            for (auto& kw : v)
                if (kw.is_string()) m->EnableKeyword(kw.get<std::string>());
        } else if (k == "colors" || k == "floats" || k == "textures" || k == "vectors") {
            if (!v.is_object()) return fail(k, "expected an object of named values");
            for (auto& [name, val] : v.items()) {
                std::string e;
                if (k == "colors") {
                    Color c;
                    e = codec::ReadColor(val, c);
                    if (e.empty()) m->SetColor(name, c);
                } else if (k == "floats") {
                    float f = 0;
                    e = codec::ReadFloat(val, f);
                    if (e.empty()) m->SetFloat(name, f);
                } else if (k == "vectors") {
                    Vec4 vec;
                    // Writes four floats starting at x, which relies on the vector's components
                    // lying side by side.
                    e = codec::ReadFloats(val, &vec.x, 4);
                    if (e.empty()) m->SetVector(name, vec);
                } else {
                    if (!val.is_string()) e = "expected a texture id";
                    else {
                        // Textures are fetched here, so a missing one fails the whole material.
                        // The returned pointer decides; text left in e is cleared on success so
                        // that the check below does not reject it.
                        auto tex = Assets::Get<Texture2D>(val.get<std::string>(), &e);
                        if (tex) {
                            e.clear();
                            m->SetTexture(name, tex);
                        }
                    }
                }
                if (!e.empty()) return fail(k + "." + name, e);
            }
        } else if (k != "comment") {
            return fail(k, "unknown material key (known: shader, blend, renderQueue, keywords, colors, floats, vectors, textures)");
        }
    }
    return m;
}

}  // namespace

namespace {

// The clock settings of project.json. Steps outside this range either stall
// the game (thousands of physics steps a frame) or make the physics useless.
constexpr double kMinFixedStep = 0.001, kMaxFixedStep = 0.1;

// Works on local copies and writes to the Clock only after every check, so a bad second field does
// not leave the first one applied.
std::string ReadClockSettings(const nlohmann::json& p, const std::string& file) {
    Clock& clock = Clock::Get();
    auto seconds = [&](const char* key, double lo, double hi, float& out) -> std::string {
        if (!p.contains(key)) return {};
        float v = 0;
        std::string err = codec::ReadFloat(p[key], v);
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused as well.
        if (err.empty() && !(v >= lo && v <= hi))
            err = "expected seconds within " + Short(lo) + ".." + Short(hi) + ", got " + codec::Describe(p[key]);
        if (!err.empty()) return file + ": field '" + key + "': " + err;
        out = v;
        return {};
    };
    float step = clock.fixedDeltaTime, most = clock.maxFixedTimePerFrame;
    if (auto e = seconds("fixedTimestep", kMinFixedStep, kMaxFixedStep, step); !e.empty()) return e;
    // At most this much simulated time per frame; a slow frame drops the rest.
    if (auto e = seconds("maximumAllowedTimestep", kMinFixedStep, 1.0, most); !e.empty()) return e;
    // Also holds when just one key is given, since the other value comes from the Clock: a step of
    // 0.05 with a maximum of 0.02 is refused and the Clock keeps both old values.
    if (most < step)
        return file + ": field 'maximumAllowedTimestep': must be at least the fixed step (" + Short(step) + " s)";
    clock.fixedDeltaTime = step;
    clock.maxFixedTimePerFrame = most;
    return {};
}

}  // namespace

bool Install(std::string* error) {
    Assets::SetResolver<Template>(ResolveTemplate);
    Assets::SetResolver<Material>(ResolveMaterial);
    std::string err;
    // Cleared before reading, so after a failure Project() gives an empty object and not the
    // settings of an earlier Install. The resolvers are already in place by then.
    g_project = nlohmann::json::object();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;  // the caller reports it
        else log::Error(why);
        return false;
    };
    const std::string file = g_root + "/project.json";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return true;  // a folder without settings: defaults
    auto p = ReadJson("project", err);
    if (!p) return fail(err);
    if (!p->is_object()) return fail(file + ": the project settings are one JSON object, got " + codec::Describe(*p));
    if (std::string e = ReadClockSettings(*p, file); !e.empty()) return fail(e);
    {
        g_project = std::move(*p);
        if (g_project.contains("layers") && g_project["layers"].is_object()) {
            for (auto& [k, v] : g_project["layers"].items()) {
                // An exception for one key becomes a warning, and the loop goes on with the next
                // layer.
                try {
                    int i = std::stoi(k);
                    if (v.is_string()) Layers::SetName(i, v.get<std::string>());
                } catch (...) {
                    log::Warning("project.json: layer key '" + k + "' is not a number 0..31");
                }
            }
        }
    }
    return true;
}

// A read failure is wrapped as a build error, so callers handle one kind of result for missing
// files and bad contents alike.
BuildResult LoadScene(Scene& scene, const std::string& id) {
    std::string err;
    auto doc = ReadJson(id, err);
    if (!doc) {
        BuildResult r;
        r.errors.push_back({id, "", "", err});
        return r;
    }
    return BuildObjects(scene, *doc, g_root + "/" + id + ".json");
}

}  // namespace eng::data
