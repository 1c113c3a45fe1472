// Test levels and probes for the frame tests.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "frame/game_manager.h"
#include "frame/level.h"
#include "platform/core/component.h"
#include "platform/input/input.h"

// Marks a test level's root with its index in the list.
class LevelProbe : public eng::Component {
  public:
    int index = -1;
};

// A mini-game that wins on every frame.
class WinEveryFrame : public LevelProbe {
  public:
    void Update() override { GameManager::Instance->Win(); }
};

// Counts OnEnable calls into *count.
class EnableCounter : public eng::Component {
  public:
    int* count = nullptr;
    void OnEnable() override {
        if (count) ++*count;
    }
};

// Every game module (as the game registers them), the probes above; the asset catalogue.
void RegisterForFrameTests();

// A level whose template is one root "TestLevel<index>" carrying the
// registered component `behaviour` (LevelProbe or WinEveryFrame).
std::shared_ptr<Level> MakeTestLevel(int index, const std::string& behaviour);

// Input through the real input path: the keys are down in the next frame
// and up in the one after.
void PressKeysForOneFrame(std::initializer_list<eng::Key> keys);
// A tap (press in the next frame, release in the one after) on the centre of
// the first active UI object with this name.
void TapObject(const std::string& name);
// Forgets any injected input (between tests).
void ReleaseTestInput();
