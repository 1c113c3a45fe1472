/*
 * Turns the JSON form of an object tree into live scene objects, collecting every error it meets
 * instead of stopping at the first. A Builder first creates all objects and components inside a
 * scene batch, which holds back their hooks, and then reads the component fields, when references
 * to any object can be resolved. On errors the new objects are discarded before the batch closes;
 * otherwise closing it lets them wake. Validation and Scene::Instantiate both go through this same
 * path.
 */
#include "platform/core/builder.h"

#include <map>
#include <set>

#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"

namespace eng {

// Empty parts are left out. With file "a.json", object "Managers/Canvas" and field
// "UIManager.winPanel" the line starts "a.json: object 'Managers/Canvas': field
// 'UIManager.winPanel': "; an error about the whole file has just the file name before its
// message.
std::string LoadError::ToString() const {
    std::string s = file;
    if (!object.empty()) s += ": object '" + object + "'";
    if (!field.empty()) s += ": field '" + field + "'";
    return s + ": " + message;
}

std::string BuildResult::Message() const {
    std::string s;
    for (auto& e : errors) s += e.ToString() + "\n";
    return s;
}

namespace {

const std::set<std::string> kObjectKeys = {"id",     "name",     "tag",      "layer",     "active",  "position",
                                           "rotation", "scale", "children", "components", "comment"};

// Serves a single Run: the ids, paths and errors it gathers are not reset. It also acts as the
// LoadContext handed to field readers, which is how they look up objects built from the same
// document.
class Builder : public LoadContext {
public:
    Builder(Scene& scene, const std::string& file) : scene_(scene), file_(file) {}

    BuildResult Run(const Json& doc, Transform* parent, const Pose* root_pose = nullptr) {
        BuildResult result;
        // Checked before the batch opens, so this early return has no batch to close.
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
            Error("", "", "the file must hold an object with an \"objects\" list");
            result.errors = errors_;
            return result;
        }
        scene_.BeginBatch();
        for (auto& def : doc["objects"]) {
            // Create returns nullptr only for a definition that is nested too deep or is not an
            // object. Other errors are recorded and the object is still made, so its children and
            // components get checked too.
            GameObject* go = Create(def, parent, "", 1);
            if (go) roots_.push_back(go);
        }
        // Fields wait until every object exists, so a component on the first object may refer to
        // an id defined on the last.
        for (auto& p : pending_) ReadFields(p);
        if (!errors_.empty()) {
            // Must come before EndBatch, or the rejected objects would be woken as the batch
            // closes.
            scene_.DiscardUnwoken(roots_);
            scene_.EndBatch();
            result.errors = errors_;
            return result;
        }
        // Overrides the position and rotation the document gave each root, while its scale stays.
        // Done inside the batch so that Awake already sees the final pose.
        if (root_pose)
            for (GameObject* root : roots_) root->transform().SetPositionAndRotation(root_pose->position, root_pose->rotation);
        scene_.EndBatch();
        result.roots = roots_;
        return result;
    }

    // Called by field readers during the second pass. The caller must pass an object holding "ref"
    // or "path"; when both are present "ref" wins and the path is not looked at.
    GameObject* ResolveObject(const Json& ref, std::string& error) override {
        if (ref.contains("ref")) {
            if (!ref["ref"].is_string()) {
                error = "\"ref\" must be an id string";
                return nullptr;
            }
            auto it = ids_.find(ref["ref"].get<std::string>());
            if (it == ids_.end()) {
                error = "no object with id '" + ref["ref"].get<std::string>() + "' in this file";
                return nullptr;
            }
            return it->second;
        }
        if (!ref["path"].is_string()) {
            error = "\"path\" must be a string";
            return nullptr;
        }
        auto it = paths_.find(ref["path"].get<std::string>());
        if (it == paths_.end()) {
            error = "no object at path '" + ref["path"].get<std::string>() + "' in this file";
            return nullptr;
        }
        return it->second;
    }

private:
    struct PendingComponent {
        Component* component;
        // Points into the caller's document rather than copying it, so the document must stay
        // alive and unchanged until Run returns.
        const Json* def;
        std::string path;
    };

    void Error(const std::string& path, const std::string& field, const std::string& msg) {
        errors_.push_back({file_, path, field, msg});
    }

    // Returns true only when the key is present and was read without error. An absent key gives
    // false with no error recorded, so the caller simply keeps its default.
    template <class T>
    bool Get(const Json& def, const char* key, const std::string& path, T& out,
             std::string (*read)(const Json&, T&)) {
        if (!def.contains(key)) return false;
        std::string err = read(def[key], out);
        if (!err.empty()) {
            Error(path, key, err);
            return false;
        }
        return true;
    }

    GameObject* Create(const Json& def, Transform* parent, const std::string& parent_path, int depth) {
        // Roots are depth 1, so with a limit of 64 the 64th level is still built and the 65th is
        // refused. This bounds the recursion on deeply nested input.
        if (depth > kMaxObjectDepth) {
            Error(parent_path, "children", "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            return nullptr;
        }
        if (!def.is_object()) {
            Error(parent_path, "", "an object definition must be a JSON object, got " + codec::Describe(def));
            return nullptr;
        }
        std::string name = "GameObject";
        if (def.contains("name")) {
            // A bad name is reported but the default is kept, so the rest of the definition is
            // still checked.
            if (!def["name"].is_string()) Error(parent_path, "name", "expected a string");
            else name = def["name"].get<std::string>();
        }
        // Names joined from the root, for example "Managers" and then "Managers/Canvas". It labels
        // errors and is the key for "path" references.
        std::string path = parent_path.empty() ? name : parent_path + "/" + name;
        for (auto& [k, v] : def.items())
            if (!kObjectKeys.count(k)) Error(path, k, "unknown object key (known: id, name, tag, layer, active, position, rotation, scale, children, components)");

        GameObject& go = scene_.CreateObject(name, parent);
        if (def.contains("id")) {
            if (!def["id"].is_string()) {
                Error(path, "id", "expected a string");
            } else {
                std::string id = def["id"].get<std::string>();
                // emplace leaves the first object under the id when it is already taken; the
                // duplicate fails the whole build.
                if (!ids_.emplace(id, &go).second) Error(path, "id", "duplicate id '" + id + "'");
            }
        }
        // Siblings may share a name. The first one created keeps the path, and no error is raised,
        // unlike for ids.
        paths_.emplace(path, &go);
        std::string s;
        if (Get(def, "tag", path, s, codec::ReadString)) go.SetTag(s);
        if (def.contains("layer")) {
            const Json& l = def["layer"];
            // Accepts an integer from 0 to 31 or a known layer name. A value such as 32 fails the
            // range test, is not a string either, and so ends in the error branch.
            int index = -1;
            if (l.is_number_integer() && codec::ReadInt(l, index).empty() && index >= 0 && index < 32) go.SetLayer(index);
            else if (l.is_string() && Layers::Index(l.get<std::string>()) >= 0) go.SetLayer(Layers::Index(l.get<std::string>()));
            else Error(path, "layer", "unknown layer " + codec::Describe(l));
        }
        ReadVec(def, "position", path, [&](Vec3 p) { go.transform().SetLocalPosition(p); });
        ReadVec(def, "rotation", path, [&](Vec3 e) { go.transform().SetLocalRotation(Euler(e)); });
        // A single number scales evenly: 2 becomes {2, 2, 2}. Anything else must be readable as
        // three floats.
        if (def.contains("scale") && def["scale"].is_number()) {
            float k = 0;
            if (std::string err = codec::ReadFloat(def["scale"], k); !err.empty()) Error(path, "scale", err);
            else go.transform().SetLocalScale({k, k, k});
        } else {
            ReadVec(def, "scale", path, [&](Vec3 sc) { go.transform().SetLocalScale(sc); });
        }
        bool active = true;
        // Applied before any component is added, so the activation walk finds nothing but the
        // transform and calls no hooks.
        if (Get(def, "active", path, active, codec::ReadBool) && !active) go.SetActive(false);

        if (def.contains("components")) {
            if (!def["components"].is_array()) {
                Error(path, "components", "expected a list");
            } else {
                for (auto& cdef : def["components"]) AddComponent(go, cdef, path);
            }
        }
        if (def.contains("children")) {
            // The returned pointers are not needed: children hang on their parent's transform, and
            // any failure is already in errors_. Only top-level objects become roots.
            if (!def["children"].is_array()) Error(path, "children", "expected a list");
            else
                for (auto& child : def["children"]) Create(child, &go.transform(), path, depth + 1);
        }
        return &go;
    }

    template <class F>
    void ReadVec(const Json& def, const char* key, const std::string& path, F&& apply) {
        if (!def.contains(key)) return;
        Vec3 v;
        // Fills three floats starting at v.x, which relies on Vec3 storing x, y and z next to each
        // other. The setter runs only after a clean read.
        std::string err = codec::ReadFloats(def[key], &v.x, 3);
        if (!err.empty()) Error(path, key, err);
        else apply(v);
    }

    void AddComponent(GameObject& go, const Json& cdef, const std::string& path) {
        if (!cdef.is_object() || !cdef.contains("type") || !cdef["type"].is_string()) {
            Error(path, "components", "each component needs a \"type\" name");
            return;
        }
        std::string type = cdef["type"].get<std::string>();
        const TypeInfo* t = Registry::Get().Find(type);
        // Tested here as well as in GameObject::AddComponent, so that an unknown type becomes a
        // load error with its path and not merely a log line.
        if (!t || !t->create) {
            Error(path, type, "unknown component type '" + type + "'");
            return;
        }
        Component* c = go.AddComponent(type);
        if (!c) return;
        if (cdef.contains("enabled")) {
            // The component has not been awoken yet inside the batch, so SetEnabled changes the
            // flag and returns without calling OnDisable.
            if (!cdef["enabled"].is_boolean()) Error(path, type + ".enabled", "expected true or false");
            else if (!cdef["enabled"].get<bool>()) c->SetEnabled(false);
        }
        pending_.push_back({c, &cdef, path});
    }

    void ReadFields(const PendingComponent& p) {
        const TypeInfo* t = p.component->type();
        for (auto& [key, value] : p.def->items()) {
            // These are not registered fields: "type" and "enabled" were used by AddComponent, and
            // "comment" is free text for people.
            if (key == "type" || key == "enabled" || key == "comment") continue;
            const FieldInfo* f = t->FindField(key);
            if (!f) {
                Error(p.path, t->name + "." + key, "unknown field of " + t->name);
                continue;
            }
            std::string err;
            // JSON accessors can throw on a wrong type. Turning that into an ordinary error keeps
            // Run on its path to DiscardUnwoken and EndBatch.
            try {
                err = f->read(*p.component, value, *this);
            } catch (const std::exception& e) {
                err = e.what();
            }
            if (!err.empty()) Error(p.path, t->name + "." + key, err);
        }
    }

    Scene& scene_;
    std::string file_;
    std::vector<GameObject*> roots_;
    std::vector<PendingComponent> pending_;
    std::map<std::string, GameObject*> ids_;
    std::map<std::string, GameObject*> paths_;
    // Any entry here makes Run drop everything it built.
    std::vector<LoadError> errors_;
};

}  // namespace

// Each call gets a new Builder, so ids need to be unique only within one document, and a "ref"
// cannot reach objects from an earlier build.
BuildResult BuildObjects(Scene& scene, const Json& doc, const std::string& file, Transform* parent,
                         const Pose* root_pose) {
    Builder b(scene, file);
    return b.Run(doc, parent, root_pose);
}

std::vector<LoadError> ValidateObjects(const Json& doc, const std::string& file) {
    Scene scratch("validate");
    scratch.SetObserved(false);  // no trace records of objects that never play
    Builder b(scratch, file);
    // Build with the batch left open so that nothing wakes, then drop it all.
    scratch.BeginBatch();
    // Run opens and closes its own batch within the outer one, so its EndBatch does not wake the
    // objects.
    BuildResult r = b.Run(doc, nullptr);
    // After errors Run has already discarded its objects; only a successful build leaves roots to
    // drop.
    if (r.ok()) scratch.DiscardUnwoken(r.roots);
    scratch.EndBatch();
    return r.errors;
}

namespace {
// Shared by both Instantiate overloads; a null pose keeps the position and rotation stored in the
// template. Failures are logged and give nullptr.
GameObject* InstantiateAt(Scene& scene, const Template& tmpl, const Pose* pose) {
    BuildResult r = BuildObjects(scene, tmpl.doc, tmpl.file, nullptr, pose);
    if (!r.ok()) {
        log::Error("Instantiate '" + tmpl.id + "' failed:\n" + r.Message());
        return nullptr;
    }
    // An empty "objects" list ends up here too. The build itself succeeded, so the objects may
    // already be awake and are removed through Destroy instead of DiscardUnwoken.
    if (r.roots.size() != 1) {
        log::Error("Instantiate '" + tmpl.id + "': a template must have exactly one root object");
        for (GameObject* g : r.roots) scene.Destroy(g);
        return nullptr;
    }
    return r.roots[0];
}
}  // namespace

GameObject* Scene::Instantiate(const Template& tmpl) { return InstantiateAt(*this, tmpl, nullptr); }

GameObject* Scene::Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation) {
    const Pose pose{position, rotation};
    return InstantiateAt(*this, tmpl, &pose);
}

}  // namespace eng
