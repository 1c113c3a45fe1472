/*
 * Binds the names used in scenes and level data to the frame's C++ types: components with their
 * fields and callable operations, the state names and the level loader. The strings are a contract
 * with that data, so renaming one here means changing the scenes that use it.
 */
#include "frame/register.h"

#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "frame/stage_manager.h"
#include "frame/ui_manager.h"
#include "platform/core/assets.h"
#include "platform/core/registry.h"

void RegisterFrameComponents(eng::Registry& r) {
    // Lets the asset system build a Level from its id, which the levels list of LevelManager
    // needs.
    eng::Assets::SetResolver<Level>(LoadLevelAsset);
    // Names and numbers repeat the GameState enum by hand; a new state has to be added to the
    // enum, to ToString and here.
    eng::EnumNames::Register<GameManager::GameState>({{"Pause", 0}, {"Play", 1}, {"Dead", 2}, {"Win", 3}});

    r.Add<GameManager>("GameManager")
        .Field("state", &GameManager::state)
        .Op("Win", &GameManager::Win)
        .Op("Lose", &GameManager::Lose);
    // Chooses and instantiates the level before GameManager takes the main camera.
    r.Add<LevelManager>("LevelManager")
        .Order(-100)
        .Field("levels", &LevelManager::levels)
        .Field("currentLevelIndex", &LevelManager::currentLevelIndex)
        .Field("testMode", &LevelManager::testMode)
        .Op("LoadLevel", &LevelManager::LoadLevel);
    // Has no fields or operations, so a scene can place it but has nothing to set or call on it.
    r.Add<StageManager>("StageManager");
    // Each Show*Panel name is both a getter and a setter, so the casts below select the overload
    // that takes a bool; the bare member name would not say which one is meant.
    r.Add<UIManager>("UIManager")
        .Field("winPanel", &UIManager::winPanel)
        .Field("losePanel", &UIManager::losePanel)
        .Field("storePanel", &UIManager::storePanel)
        .Field("startPanel", &UIManager::startPanel)
        .Field("gamePlayPanel", &UIManager::gamePlayPanel)
        .Field("levelText", &UIManager::levelText)
        .Field("joyStick", &UIManager::joyStick)
        .Op("ShowWinPanel", static_cast<void (UIManager::*)(bool)>(&UIManager::ShowWinPanel))
        .Op("ShowLosePanel", static_cast<void (UIManager::*)(bool)>(&UIManager::ShowLosePanel))
        .Op("ShowStartPanel", static_cast<void (UIManager::*)(bool)>(&UIManager::ShowStartPanel))
        .Op("ShowStorePanel", static_cast<void (UIManager::*)(bool)>(&UIManager::ShowStorePanel))
        .Op("StartButtonDo", &UIManager::StartButtonDo)
        .Op("WinContinueDo", &UIManager::WinContinueDo)
        .Op("LoseContinueDo", &UIManager::LoseContinueDo);
}
