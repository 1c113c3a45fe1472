// Two small helpers of the card-check level's data, kept apart from the
// level's rules (YCPlayer, YCNPC):
//
//   YCStartControl  calls its `onPlay` list once, on the first frame on which
//                   the frame's start panel is not showing (at once when the
//                   scene has no UIManager). The level binds it to
//                   YCPlayer.StartGame and to the hint's fade, so the first
//                   character walks up as the player taps "Tap to play".
//   YCQueueShuffle  shuffles YCPlayer.NPC with the game's random generator
//                   (seeded by --seed) before the player's first frame, so the
//                   queue comes in a different order each time. Card numbers
//                   belong to the characters and go with them.
//   YCMistakeMeter  shows the wrong answers left: one mark per wrong answer
//                   the level allows (3, or 2 with threeNPC); used marks take
//                   `usedColor`, the others `freeColor`. Marks past the
//                   allowance are hidden.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

class YCPlayer;

class YCStartControl : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "YCStartControl";

    std::vector<eng::BoundCall> onPlay;

    bool fired() const { return fired_; }
    void Update() override;

  private:
    bool fired_ = false;
};

class YCMistakeMeter : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "YCMistakeMeter";

    eng::Ref<YCPlayer> player;
    std::vector<eng::Ref<eng::GameObject>> marks;  // each with a Text or an Image
    eng::Color freeColor{1, 1, 1, 0.35f};
    eng::Color usedColor{0.9f, 0.22f, 0.18f, 1};

    void Update() override;

  private:
    int shown_ = -1;
};

class YCQueueShuffle : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "YCQueueShuffle";

    eng::Ref<YCPlayer> player;
    bool shuffle = true;

    void Start() override;  // runs before YCPlayer's (lower execution order)
};
