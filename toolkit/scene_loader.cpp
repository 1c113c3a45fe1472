/*
 * Asks the current scene to load another one by id, after checking that the id's JSON can be read.
 */
#include "toolkit/scene_loader.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/asset_db.h"

void SceneLoader::LoadScene(const std::string& id) {
    std::string err;
    // An invalid id is never read, so err stays empty for it.
    if (!eng::data::IsValidId(id) || !eng::data::ReadJson(id, err)) {
        eng::log::Error("SceneLoader on '" + gameObject().name() + "': no scene '" + id + "'" +
                        (err.empty() ? "" : " (" + err + ")"));
        return;
    }
    if (eng::Scene* scene = eng::Scene::Current()) scene->RequestLoad(id);
}
