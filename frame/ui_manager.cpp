/*
 * Keeps the panels and their flags in step and passes button presses on. Start reads each flag
 * from its panel; afterwards Show changes flag and panel together, and GameManager::Win and Lose
 * read the flags to tell a first call from a repeat. The button handlers reach GameManager and
 * LevelManager through their instances and log an error when there is none.
 */
#include "frame/ui_manager.h"

#include "frame/game_manager.h"
#include "frame/level_manager.h"
#include "platform/core/log.h"
#include "platform/core/singleton.h"
#include "platform/services/analytics.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "platform/services/trace.h"

eng::Ref<UIManager> UIManager::Instance;

void UIManager::Awake() {
    eng::ClaimSingleton(Instance, *this);
}

namespace {

// A panel that is not set counts as hidden, so its flag starts false and the first request to show
// it still goes through and sets the flag.
bool ActiveAtStart(const eng::Ref<eng::GameObject>& panel, const char* field, const UIManager& self) {
    eng::GameObject* go = panel.get();
    if (!go) {
        eng::log::Error("UIManager on '" + self.gameObject().name() + "': " + field +
                        " is not set in the scene");
        return false;
    }
    return go->activeInHierarchy();
}

}  // namespace

void UIManager::Start() {
    // A true flag implies that the panel was found, which is why the warnings below can call
    // name() without a null check.
    showingWinPanel = ActiveAtStart(winPanel, "winPanel", *this);
    showingStartPanel = ActiveAtStart(startPanel, "startPanel", *this);
    showingLosePanel = ActiveAtStart(losePanel, "losePanel", *this);
    showingStorePanel = ActiveAtStart(storePanel, "storePanel", *this);

    // A result panel that starts shown swallows the first Win()/Lose() of the
    // level: allowed, but almost always a scene left in the wrong state.
    if (showingWinPanel)
        eng::log::Warning("UIManager: winPanel '" + winPanel->name() +
                          "' is active at start, so a win will not store progress or send its event");
    if (showingLosePanel)
        eng::log::Warning("UIManager: losePanel '" + losePanel->name() +
                          "' is active at start, so a loss will not send its event");

    // Computes the same number as GameManager::Start straight from the store, so the text does not
    // depend on which Start runs first.
    const int number = SaturatingAdd(eng::Preferences::Get().GetInt("currentLevel", 0), 1);
    if (eng::Text* text = levelText.get()) {
        text->text = "Level " + std::to_string(number);
    } else {
        eng::log::Error("UIManager on '" + gameObject().name() + "': levelText is not set in the scene");
    }
}

// Takes the flag by reference so that one routine serves all four panels; field only names the
// panel in the log and the trace.
void UIManager::Show(bool& flag, const eng::Ref<eng::GameObject>& panel, const char* field, bool show) {
    if (flag == show) return;
    // Set before the panel is looked up, because Win and Lose use the flag as their guard: with no
    // winPanel, the first win logs the error and later calls return early.
    flag = show;
    eng::GameObject* go = panel.get();
    if (!go) {
        eng::log::Error(std::string("UIManager: ") + field + " is not set in the scene; nothing to " +
                        (show ? "show" : "hide"));
        return;
    }
    go->SetActive(show);
    eng::Trace::Event("panel", {{"panel", field}, {"shown", show}});
}

void UIManager::ShowWinPanel(bool show) {
    Show(showingWinPanel, winPanel, "winPanel", show);
}
void UIManager::ShowLosePanel(bool show) {
    Show(showingLosePanel, losePanel, "losePanel", show);
}
void UIManager::ShowStartPanel(bool show) {
    Show(showingStartPanel, startPanel, "startPanel", show);
}
void UIManager::ShowStorePanel(bool show) {
    Show(showingStorePanel, storePanel, "storePanel", show);
}

void UIManager::StartButtonDo() {
    if (GameManager* gm = GameManager::Instance.get()) {
        // SetState is private, so the field is written directly and the trace event comes from
        // GameManager::LateUpdate.
        gm->state = GameManager::GameState::Play;
    } else {
        eng::log::Error("UIManager.StartButtonDo: there is no GameManager in the scene");
    }
    // Runs with or without a GameManager, so the button closes its panel either way.
    ShowStartPanel(false);
}

namespace {
// Both results continue with the same reload; what differs is the progress, which Win has already
// raised. The handler name is used only in the error text.
void Continue(const char* handler) {
    if (LevelManager* lm = LevelManager::Instance.get()) {
        lm->LoadLevel();
    } else {
        eng::log::Error(std::string("UIManager.") + handler + ": there is no LevelManager in the scene");
    }
}
}  // namespace

void UIManager::WinContinueDo() {
    Continue("WinContinueDo");
}
void UIManager::LoseContinueDo() {
    Continue("LoseContinueDo");
}
