// Chooses the level to play from the stored progress, instantiates it, and
// reloads the scene for the next one.
//
// Runs its Start before GameManager's (registered with a lower order), so the
// level and its camera exist when GameManager takes the main camera.
#pragma once

#include <memory>
#include <vector>

#include "frame/level.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

class LevelManager : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "LevelManager";
    static eng::Ref<LevelManager> Instance;

    // In the order a new player meets them (set in the scene).
    std::vector<std::shared_ptr<Level>> levels;
    // Index into `levels` of the level being played. Used as set in the
    // scene in test mode; otherwise overwritten on the first frame.
    int currentLevelIndex = 0;
    // When true, the level at currentLevelIndex is played whatever the
    // stored progress says (progress and level number are unchanged).
    bool testMode = false;

    void Awake() override;
    void Start() override;

    // Rebuilds the scene from its file at the end of this frame; only the
    // preference store and class-wide values carry over.
    void LoadLevel();

    // The level instantiated on the first frame, or nullptr (before it, or
    // when the list had no usable entry).
    const Level* playing() const { return playing_.get(); }

  private:
    std::shared_ptr<Level> playing_;
};
