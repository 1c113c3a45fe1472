/*
 * Builds the workshop mod meshes from side outlines and puts them into the asset catalogue.
 * Outlines gathers literal point lists plus the rifle's magazine; Built centres and extrudes them
 * once, on first use, and RegisterModMeshes adds the kept results under their ids. An outline that
 * cannot be built is left out while the others go on.
 */
#include "minigames/workshop/mod_meshes.h"

#include <map>
#include <memory>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/render/extrude.h"
#include "weapons/weapon_models.h"

namespace workshop {
namespace {

using eng::Vec2;

struct ModOutline {
    std::vector<Vec2> outline;
    float depth;
};

// Copies the outline of the first rifle part named "magazine". If there is none, the empty result
// has fewer than 3 points and Built skips that mod without a log line.
std::vector<Vec2> Magazine() {
    for (const auto& p : weapons::WeaponParts(weapons::WeaponKind::Rifle))
        if (p.part == "magazine") return p.outline;
    return {};
}

std::map<std::string, ModOutline> Outlines() {
    return {
        {"scope",
         {{{-0.17f, -0.04f}, {-0.11f, -0.04f}, {-0.09f, -0.028f}, {-0.075f, -0.028f}, {-0.075f, -0.075f},
           {-0.045f, -0.075f}, {-0.045f, -0.028f}, {0.045f, -0.028f}, {0.045f, -0.075f}, {0.075f, -0.075f},
           {0.075f, -0.028f}, {0.09f, -0.028f}, {0.11f, -0.046f}, {0.17f, -0.046f}, {0.17f, 0.046f},
           {0.11f, 0.046f}, {0.09f, 0.028f}, {-0.09f, 0.028f}, {-0.11f, 0.04f}, {-0.17f, 0.04f}},
          0.08f}},
        {"muzzle",
         {{{-0.1f, -0.022f}, {-0.07f, -0.022f}, {-0.07f, -0.036f}, {0.1f, -0.036f}, {0.112f, -0.025f},
           {0.112f, 0.025f}, {0.1f, 0.036f}, {-0.07f, 0.036f}, {-0.07f, 0.022f}, {-0.1f, 0.022f}},
          0.075f}},
        {"grip",
         {{{-0.065f, 0.06f}, {-0.065f, 0.035f}, {-0.035f, 0.03f}, {-0.03f, -0.12f}, {-0.02f, -0.14f},
           {0.02f, -0.14f}, {0.03f, -0.12f}, {0.035f, 0.03f}, {0.065f, 0.035f}, {0.065f, 0.06f}},
          0.07f}},
        {"magazine", {Magazine(), 0.08f}},
    };
}

std::map<std::string, std::shared_ptr<eng::Mesh>>& Built() {
    static std::map<std::string, std::shared_ptr<eng::Mesh>> meshes = [] {
        std::map<std::string, std::shared_ptr<eng::Mesh>> out;
        for (auto& [name, m] : Outlines()) {
            std::vector<Vec2> pts = m.outline;
            if (pts.size() < 3) continue;
            // Starting far outside the outlines lets the first point replace both corners.
            Vec2 lo(1e9f), hi(-1e9f);
            for (Vec2 q : pts) lo = glm::min(lo, q), hi = glm::max(hi, q);
            const Vec2 centre = (lo + hi) * 0.5f;
            // The grip spans y from -0.14 to 0.06, so its centre is at -0.04 and the shifted
            // outline runs from -0.1 to 0.1.
            for (Vec2& q : pts) q -= centre;
            eng::ExtrudeSettings s;
            s.depth = m.depth;
            s.bevel = 0.012f;
            s.keepAspect = true;
            std::string err;
            auto mesh = eng::ExtrudeOutline(pts, s, &err);
            if (!mesh) {
                eng::log::Error("mod mesh '" + name + "': " + err);
                continue;
            }
            mesh->name = "workshop/mod/" + name;
            out[name] = mesh;
        }
        return out;
    }();
    return meshes;
}

}  // namespace

// These names repeat the keys of Outlines and must be kept in step with them by hand.
const std::vector<std::string>& ModNames() {
    static const std::vector<std::string> names = {"scope", "muzzle", "grip", "magazine"};
    return names;
}

void RegisterModMeshes() {
    for (auto& [name, mesh] : Built()) eng::Assets::Add<eng::Mesh>("workshop/mod/" + name, mesh);
}

}  // namespace workshop
