// A character of the card-check queue. It waits at the start point, runs into
// the place in line, walks to the counter when its turn comes (its card shows
// and the player may answer), and walks to the exit once judged. The way
// points are YCPlayer's `movementPositions` (0 start, 1 line, 2 counter,
// 3 exit).
//
// Every move is a linear world-position tween; as it starts the character
// turns (0.2 s look-at) to where it is going, and the animator's bools
// "isRunning" (into line) and "isWalking" (to the counter and the exit)
// choose its clip. Start callbacks run at the tween's first update, one frame
// after the call; completion callbacks when it ends:
//   MoveToInLine  1 s to wp1: start: look at wp1, isRunning; end: isRunning
//                 off, look at wp2 (faces the counter).
//   ItsYourTurn   2.5 s to wp2: start: isWalking, the next character in the
//                 queue (YCPlayer.i + 1) runs into line, look at wp2; end:
//                 the card face shows, the card object slides in, isWalking
//                 off, look at the player, YCPlayer.canControl on.
//   AllDone       2.5 s to wp3: start: every card face hides, the card object
//                 slides away, look at wp3, isWalking; end: isWalking off.
// Missing data (no player, a short way-point list, no animator) is an error
// line, once each, and the move (or that part of it) is skipped.
#pragma once

#include <set>
#include <string>

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Registry;
class Transform;
}  // namespace eng

class YCPlayer;

class YCNPC : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "YCNPC";

    static constexpr float kRunTime = 1.f;     // start point to the line, seconds
    static constexpr float kWalkTime = 2.5f;   // line to the counter, counter to the exit
    static constexpr float kTurnTime = 0.2f;   // every look-at

    bool Police = false;  // "True" is the right answer for this character

    // --- scene operations ---
    void MoveToInLine();
    void ItsYourTurn();
    void AllDone();

    int CardNumber() const { return cardNumber; }
    YCPlayer* Player() const { return yCPlayer.get(); }
    eng::Animator* animatorNow() const { return animator.get(); }

    void Start() override;

  private:
    friend void RegisterCardCheckComponents(eng::Registry& r);

    // Way point k of the player, or nullptr (reported once).
    eng::Transform* WayPoint(int k) const;
    void SetBool(const char* name, bool value) const;
    void TurnTo(const eng::Transform* point) const;
    void TurnTo(const eng::Vec3& point) const;
    void ReportOnce(const std::string& key, const std::string& what) const;

    eng::Ref<eng::Animator> animator;
    eng::Ref<YCPlayer> yCPlayer;
    int cardNumber = 0;

    mutable std::set<std::string> reported_;
};

// The level's handler: no fields; it does nothing on its first frame or every
// frame. Kept so the level's data can carry it as designed.
class YCHandler : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "YCHandler";
    void Start() override {}
    void Update() override {}
};
