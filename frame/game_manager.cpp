/*
 * Takes one level from play to its result. Start reads the camera and the stored progress and
 * reports the start; Win and Lose then set the state, open a panel through UIManager and report
 * the outcome. The panel flags in UIManager tell a first call from a repeat, so they are checked
 * before anything is stored or sent. SetState traces its own changes at once, while writes from
 * other classes, such as UIManager::StartButtonDo, are noticed in LateUpdate.
 */
#include "frame/game_manager.h"

#include <climits>

#include "frame/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/singleton.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/services/analytics.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "platform/services/trace.h"

eng::Ref<GameManager> GameManager::Instance;

namespace {
// LevelManager::Start and UIManager::Start read this key through their own literals, so all three
// must change together.
constexpr const char* kProgressKey = "currentLevel";
}

const char* ToString(GameManager::GameState s) {
    switch (s) {
        case GameManager::GameState::Pause:
            return "Pause";
        case GameManager::GameState::Play:
            return "Play";
        case GameManager::GameState::Dead:
            return "Dead";
        case GameManager::GameState::Win:
            return "Win";
    }
    return "?";
}

std::string LevelEventName(int number) {
    return "Level " + std::to_string(number);
}

int SaturatingAdd(int a, int b) {
    // Adding in long long keeps the sum exact: INT_MAX + 1 becomes 2147483648 and is cut back to
    // INT_MAX, where an int addition would overflow.
    long long r = static_cast<long long>(a) + b;
    if (r > INT_MAX) return INT_MAX;
    if (r < INT_MIN) return INT_MIN;
    return static_cast<int>(r);
}

void GameManager::Awake() {
    eng::ClaimSingleton(Instance, *this);
}

void GameManager::Start() {
    eng::Time::SetTargetFrameRate(60);
    _camera = eng::Camera::main();
    SetState(GameState::Play);
    // Progress counts from 0 and the level number from 1: a missing key gives 1, a stored 4 gives
    // 5.
    currentLevel = SaturatingAdd(eng::Preferences::Get().GetInt(kProgressKey, 0), 1);
    eng::Analytics::Initialize();
    eng::Analytics::ProgressionEvent(eng::Progression::Start, LevelEventName(currentLevel));
}

void GameManager::Update() {
    // Debug keys for testing a level by hand or by bot.
    if (state != GameState::Play) return;
    if (eng::Input::GetKeyDown(eng::Key::Space)) Win();
    if (eng::Input::GetKeyDown(eng::Key::Backspace)) Lose();
}

void GameManager::LateUpdate() {
    NoteState();
}

void GameManager::SetState(GameState s) {
    state = s;
    NoteState();
}

void GameManager::NoteState() {
    // traced_ is the last state reported, so a change is traced once whether SetState or
    // LateUpdate sees it first. Changes that cancel out between two calls leave no trace.
    if (state == traced_) return;
    eng::Trace::Event("state", {{"from", ToString(traced_)}, {"to", ToString(state)}});
    traced_ = state;
}

void GameManager::Win() {
    // Runs ahead of the guard, so a repeated call still sets the state although it stores and
    // sends nothing.
    SetState(GameState::Win);

    // Once per level: the win panel's flag is the guard. Without a UIManager
    // the guard is kept here, so progress is still stored only once.
    UIManager* ui = UIManager::Instance.get();
    if (ui) {
        if (ui->ShowWinPanel()) return;
        ui->ShowWinPanel(true);
    } else {
        if (winDoneWithoutPanel_) return;
        winDoneWithoutPanel_ = true;
        eng::log::Error("GameManager.Win: the scene has no UIManager; the win panel is not shown");
    }

    // One read-modify-write transaction on the store (the field is the level
    // number shown, not the progress); a stored value that is no number is
    // kept and reported by the store.
    eng::Preferences::Get().AddInt(kProgressKey, 1);

    // A missing camera or child costs only the celebration; the complete event is still sent.
    eng::Camera* cam = _camera.get();
    if (!cam) {
        eng::log::Error("GameManager.Win: no main camera was found at start; no win celebration");
    } else if (cam->transform().childCount() == 0) {
        eng::log::Error("GameManager.Win: the main camera '" + cam->gameObject().name() +
                        "' has no child 0 to celebrate with");
    } else {
        cam->transform().GetChild(0).gameObject().SetActive(true);
    }

    // currentLevel keeps the number read in Start, so this event names the same level as the start
    // event although the stored progress has already moved on.
    eng::Analytics::ProgressionEvent(eng::Progression::Complete, LevelEventName(currentLevel));
}

// Uses the lose panel's flag as its guard and leaves the stored progress alone.
void GameManager::Lose() {
    SetState(GameState::Dead);

    UIManager* ui = UIManager::Instance.get();
    if (ui) {
        if (ui->ShowLosePanel()) return;
        ui->ShowLosePanel(true);
    } else {
        if (loseDoneWithoutPanel_) return;
        loseDoneWithoutPanel_ = true;
        eng::log::Error("GameManager.Lose: the scene has no UIManager; the lose panel is not shown");
    }

    eng::Analytics::ProgressionEvent(eng::Progression::Fail, LevelEventName(currentLevel));
}
