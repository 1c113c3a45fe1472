// The card-check level's player: a first-person view of a counter with two
// press buttons, named "True" (the character at the counter is police) and
// "False" (it is not). Characters (YCNPC) come from a queue to the counter one
// after another and show their ID card; one press judges each of them.
//
// First frame: NPC[i] runs from the start point into line. StartGame() (bound
// in the scene, once) sends it to the counter. Every frame, in this order:
//   1 press  while `canControl`: a ray from `fpsCAM` through the pointer (200
//            units, default layers). "True" / "False" sink to local X 0.0321
//            and come back to 0.0365 (0.2 s each); the answer is checked
//            against NPC[i]'s `Police` ("true answer": trueimg restarts;
//            "false answer": falseimg restarts and `loseCount` grows); then
//            the queue advances: `i` + 1, control off, the judged character
//            walks to the exit and the next one walks up to the counter.
//   2 loss   `loseCount` is 3 (2 with `threeNPC`): GameManager Lose().
//   3 win    `i` equals the size of NPC and the game is not lost: Win().
// Steps 2 and 3 run every frame, also after the end (Win/Lose act once).
//
// Bad data is one error line each and never a crash: no characters or more
// than seven (the queue index stops at seven) refuse the level at its first
// frame (nothing moves, nothing is won); an entry without a YCNPC, a card
// number outside `cards`, fewer than four way points or two card places, or a
// press with no character to judge are reported and that step is skipped.
// Mends: StartGame() acts only once; presses after the level has ended (won
// or lost) change nothing.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_animation.h"

namespace eng {
class Registry;
class Transform;
}  // namespace eng

class YCNPC;

class YCPlayer : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "YCPlayer";

    // The queue index stops here: at most this many characters.
    static constexpr int kMaxCharacters = 7;
    // Length of the press ray, world units.
    static constexpr float kRayLength = 200.f;
    // The buttons' local X at rest and pressed in, and the time of each half
    // of the press, seconds.
    static constexpr float kButtonOut = 0.0365f;
    static constexpr float kButtonIn = 0.0321f;
    static constexpr float kPressTime = 0.2f;
    // Seconds the card object takes between its two places.
    static constexpr float kCardSlideTime = 0.5f;
    // Wrong answers that lose the level (kShortQueueLoses with threeNPC).
    static constexpr int kLoses = 3;
    static constexpr int kShortQueueLoses = 2;

    std::vector<eng::Ref<eng::GameObject>> NPC;              // the queue, in order
    std::vector<eng::Ref<eng::Transform>> movementPositions; // 0 start, 1 line, 2 counter, 3 exit
    std::vector<eng::Ref<eng::Transform>> cardPositions;     // 0 at the counter, 1 away
    int i = 0;                                               // characters judged so far
    std::vector<eng::Ref<eng::GameObject>> cards;            // card faces, by cardNumber
    bool canControl = false;                                 // presses are read only while true

    // --- scene operations ---
    // The first character walks to the counter. Acts once; later calls do nothing.
    void StartGame();
    // The card object slides to the counter (true) or away (false), 0.5 s.
    void getTheCard(bool a);
    // Shows card face `cardNumber`.
    void openMyCard(int cardNumber);
    // Hides every card face, in list order.
    void closeAllCards();

    // Wrong answers so far.
    int LoseCount() const { return loseCount; }
    bool ThreeNPC() const { return threeNPC; }
    // The level refused its data at the first frame (see above).
    bool refused() const { return refused_; }
    // StartGame() has acted.
    bool started() const { return started_; }
    // The last ray-cast hit (the press animation's return reads it).
    const eng::RaycastHit& lastHit() const { return hit; }

    // The YCNPC of a queue entry, or nullptr (absent entry, or none on it).
    YCNPC* CharacterAt(int index) const;

    void Start() override;
    void Update() override;

  private:
    friend void RegisterCardCheckComponents(eng::Registry& r);

    void Press();
    void PressButton(eng::GameObject& button);
    void Judge(bool saysPolice);
    void AdvanceQueue();
    bool Ended() const;
    // Writes an error line naming this object the first time `key` is reported.
    void ReportOnce(const std::string& key, const std::string& what) const;

    eng::Ref<eng::GameObject> falseButton;
    eng::Ref<eng::GameObject> trueButton;
    eng::Ref<eng::GameObject> cardObject;
    std::vector<eng::Ref<eng::GameObject>> monitorCards;
    int loseCount = 0;
    eng::RaycastHit hit;
    eng::Ref<eng::Camera> fpsCAM;
    eng::Ref<eng::TweenAnimation> trueimg;
    eng::Ref<eng::TweenAnimation> falseimg;
    bool threeNPC = false;

    bool refused_ = false;
    bool started_ = false;
    bool ended_ = false;  // this level has called Win or Lose
    mutable std::set<std::string> reported_;
};
