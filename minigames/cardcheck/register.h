#pragma once

namespace eng {
class Registry;
}

// YCPlayer, YCNPC, YCHandler and the level's helpers (YCStartControl,
// YCQueueShuffle, YCMistakeMeter), with their fields as the level template names them and the
// scene operations (StartGame, getTheCard, openMyCard, closeAllCards,
// MoveToInLine, ItsYourTurn, AllDone). Call once after
// eng::RegisterPlatformComponents().
void RegisterCardCheckComponents(eng::Registry& r);
