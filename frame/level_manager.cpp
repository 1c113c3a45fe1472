/*
 * Picks one entry of the levels list on the first frame and instantiates it. Start settles the
 * index, from the stored progress or from the scene in test mode, then checks it and the entry
 * before building anything. LoadLevel only requests a scene reload; the Start that follows reads
 * the progress again, which is how a win leads on to another level.
 */
#include "frame/level_manager.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/singleton.h"
#include "platform/services/analytics.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "platform/services/trace.h"

eng::Ref<LevelManager> LevelManager::Instance;

void LevelManager::Awake() {
    eng::ClaimSingleton(Instance, *this);
}

void LevelManager::Start() {
    const int count = static_cast<int>(levels.size());
    int index = currentLevelIndex;
    if (!testMode) {
        // The progress serves directly as a 0-based index: a stored 2 plays levels[2], shown to
        // the player as "Level 3".
        index = eng::Preferences::Get().GetInt("currentLevel", 0);
        // A negative stored value (a damaged or hand-edited store) plays the
        // first level; the stored value and the level number stay as they are.
        if (index < 0) index = 0;
        currentLevelIndex = index;
        // With 5 levels, progress 0 to 4 plays them in order and 5 or more is replaced by a draw.
        // Only the index changes, so the stored progress keeps growing with each win.
        if (index >= count) {
            // Past the end of the list every load draws afresh.
            index = eng::Random::Range(0, count);
            currentLevelIndex = index;
        }
    }
    if (count == 0) {
        eng::log::Error("LevelManager on '" + gameObject().name() +
                        "': the levels list is empty; no level to play");
        return;
    }
    // A test index comes from the scene unchecked, so both ends are tested before the cast to
    // size_t, which would turn -1 into a huge subscript.
    if (index < 0 || index >= count) {
        eng::log::Error("LevelManager on '" + gameObject().name() + "': test level index " +
                        std::to_string(index) + " is outside the levels list (0.." +
                        std::to_string(count - 1) + "); no level to play");
        return;
    }
    const std::shared_ptr<Level>& level = levels[static_cast<size_t>(index)];
    if (!level) {
        eng::log::Error("LevelManager on '" + gameObject().name() + "': levels[" + std::to_string(index) +
                        "] is empty; no level to play");
        return;
    }
    // Set before the template is instantiated, so a component that calls playing() in its Awake
    // already gets this level.
    playing_ = level;
    eng::Trace::Event("level", {{"index", index}, {"level", level->id}, {"testMode", testMode}});
    level->InitializeLevel();
}

void LevelManager::LoadLevel() {
    eng::Trace::Event("reload", {{"scene", gameObject().scene().name()}});
    gameObject().scene().RequestReload();
}
