#include "platform/data/asset_db.h"

#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/layers.h"
#include "platform/core/registry.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/material.h"

namespace eng::data {
namespace {
std::string g_root = TA_ASSET_DIR;
nlohmann::json g_project = nlohmann::json::object();
std::set<std::string> g_validating;
}  // namespace

void SetAssetRoot(std::string dir) { g_root = std::move(dir); }
const std::string& AssetRoot() { return g_root; }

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
    try {
        return nlohmann::json::parse(ss.str(), nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        error = path + ": " + e.what();
        return std::nullopt;
    }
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
    if (!t->doc.is_object() || !t->doc.contains("objects") || !t->doc["objects"].is_array() ||
        t->doc["objects"].size() != 1) {
        err = t->file + ": a template holds {\"objects\": [ exactly one root object ]}";
        return nullptr;
    }
    // Check it now, so a broken template fails the file that names it.
    if (!g_validating.count(id)) {
        g_validating.insert(id);
        auto errors = ValidateObjects(t->doc, t->file);
        g_validating.erase(id);
        if (!errors.empty()) {
            for (auto& e : errors) err += (err.empty() ? "" : "\n") + e.ToString();
            return nullptr;
        }
    }
    return t;
}

std::shared_ptr<Material> ResolveMaterial(const std::string& id, std::string& err) {
    auto doc = ReadJson(id, err);
    if (!doc) return nullptr;
    std::string file = g_root + "/" + id + ".json";
    auto m = std::make_shared<Material>();
    m->name = id;
    const auto& j = *doc;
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
            std::string b = v.is_string() ? v.get<std::string>() : "";
            if (b == "opaque") m->blend = BlendMode::Opaque;
            else if (b == "transparent") m->blend = BlendMode::Transparent;
            else if (b == "additive") m->blend = BlendMode::Additive;
            else return fail(k, "expected opaque, transparent or additive");
        } else if (k == "renderQueue") {
            if (!v.is_number_integer()) return fail(k, "expected an integer");
            m->renderQueue = v.get<int>();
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
                    e = codec::ReadFloats(val, &vec.x, 4);
                    if (e.empty()) m->SetVector(name, vec);
                } else {
                    if (!val.is_string()) e = "expected a texture id";
                    else {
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

void Install() {
    Assets::SetResolver<Template>(ResolveTemplate);
    Assets::SetResolver<Material>(ResolveMaterial);
    std::string err;
    g_project = nlohmann::json::object();
    if (auto p = ReadJson("project", err)) {
        g_project = *p;
        if (g_project.contains("layers") && g_project["layers"].is_object()) {
            for (auto& [k, v] : g_project["layers"].items()) {
                try {
                    int i = std::stoi(k);
                    if (v.is_string()) Layers::SetName(i, v.get<std::string>());
                } catch (...) {
                    log::Warning("project.json: layer key '" + k + "' is not a number 0..31");
                }
            }
        }
        if (g_project.contains("fixedTimestep") && g_project["fixedTimestep"].is_number())
            Clock::Get().fixedDeltaTime = g_project["fixedTimestep"].get<float>();
    }
}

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
