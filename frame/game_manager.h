// The game state of one level: starts play, ends it with a win or a loss,
// stores progress and reports progression to analytics.
//
// Mini-games end their level with GameManager::Instance->Win() / Lose(); both
// are safe to call any number of times, also every frame: each shows its
// panel, stores and reports only once per level.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"

class GameManager : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "GameManager";

    enum class GameState { Pause = 0, Play = 1, Dead = 2, Win = 3 };

    // The live instance; absent before the scene's manager is created and
    // after it is destroyed.
    static eng::Ref<GameManager> Instance;

    // Pause until the first frame, then Play; Win / Dead once the level ends.
    GameState state = GameState::Pause;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // Ends the level as won: state Win; the first time (win panel not yet
    // shown) also shows the win panel, adds 1 to the stored "currentLevel",
    // activates the main camera's first child and sends the complete event.
    void Win();
    // Ends the level as lost: state Dead; the first time (lose panel not yet
    // shown) also shows the lose panel and sends the fail event.
    void Lose();

    // The 1-based number of the level being played (stored progress + 1),
    // read on the first frame; 0 before it.
    int levelNumber() const { return currentLevel; }

  private:
    void SetState(GameState s);
    void NoteState();  // traces a change of `state`, whoever made it

    eng::Ref<eng::Camera> _camera;
    int currentLevel = 0;
    // Once-guards used only when the scene has no UIManager to keep the flags.
    bool winDoneWithoutPanel_ = false;
    bool loseDoneWithoutPanel_ = false;
    GameState traced_ = GameState::Pause;
};

const char* ToString(GameManager::GameState s);

// Names of the analytics progression events: "Level " + number.
std::string LevelEventName(int number);
// a + b without overflow (stops at the int limits).
int SaturatingAdd(int a, int b);
