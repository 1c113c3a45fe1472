// The pill-box level's trigger components: the compartment counters, the
// lid checks, the box counters, each piece's flags and the level's texts.
//
// Which side or box a component stands for is told by the name of its own
// object: "insideBoxCollider_L"/"_R" (counters), "kapakAcmaCollider_L"/"_R"
// (lid checks), "BulletBox1"/"BulletBox2" (box counters). A piece is an
// object tagged "bullets" that carries a BulletScript and a collider.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

class BulletEvents;

// Tag of the loose pieces.
inline constexpr const char* kPieceTag = "bullets";

// The flags of one piece.
class BulletScript : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "BulletScript";

    bool pistolBullet = false;       // set on the first frame: not assulRiffleBullet
    bool assulRiffleBullet = false;  // set in the scene
    bool isCounted = false;          // counted into a compartment; never cleared

    void Start() override { pistolBullet = !assulRiffleBullet; }
};

// Holds the level's two 3D texts.
class ScreenManager : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "ScreenManager";

    eng::Ref<eng::GameObject> TargetTex;    // "Target :N/M" line (Text3D)
    eng::Ref<eng::GameObject> CurrentText;  // shakes at every counted piece

    // Shakes CurrentText's scale (1 s, strength 1, vibrato 10, randomness
    // 90, fading, bounce-out). A shake still running is ended first, with
    // the text back at its rest scale, so overlapping shakes cannot leave it
    // at a wrong size.
    void ShakeCurrentText();

private:
    eng::TweenHandle shake_;
    eng::Vec3 rest_scale_{1, 1, 1};
};

class BulletOpenCheck;

// Counts each piece once as it falls into its compartment.
class BulletsCounter : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "BulletsCounter";

    eng::Ref<BulletScript> bulletScript;         // flags of the last piece that entered
    eng::Ref<ScreenManager> screenManager;       // set in the scene
    eng::Ref<::BulletEvents> BulletEvents;       // set in the scene
    eng::Ref<::BulletOpenCheck> BulletOpenCheck; // the lid check, taken when the compartment is full
    eng::Ref<eng::GameObject> OpenCheckObjectL;  // carries the left lid check
    eng::Ref<eng::GameObject> OpenCheckObjectR;  // carries the right lid check
    int insideBulletCount = 0;  // counted in, less those the box counter saw leave

    // Writes the target line.
    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;

    // "Target :" current "/" target, as the target line reads.
    static std::string TargetLine(int current, int target);

private:
    void WriteTargetLine();
    void ShutLid(const eng::Ref<eng::GameObject>& checkObject, bool left);
    void ColourTargetLine(int current);
};

// Opens its compartment's lid while pieces stay in front of the mouth.
class BulletOpenCheck : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "BulletOpenCheck";

    eng::Ref<eng::GameObject> kapakL;         // left lid (turns about its local X)
    eng::Ref<eng::GameObject> kapakR;         // right lid
    eng::Ref<eng::GameObject> KapakAvoiderL;  // blocker; its box collider goes on when full
    eng::Ref<eng::GameObject> KapakAvoiderR;
    bool isEnough = false;  // compartment full: the lid no longer opens

    void OnTriggerStay(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
};

// Sees the pieces leave its box's trigger on their way into the box, and
// schedules the next step of the sequence when the compartment is nearly
// empty.
class TrueBulletCounter : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "TrueBulletCounter";

    eng::Ref<BulletsCounter> pillCounter;   // the compartment this box receives from
    eng::Ref<::BulletEvents> BulletEvents;  // set in the scene

    void OnTriggerExit(eng::Collider& other) override;
};

// Lid angles (local Euler degrees).
inline constexpr eng::Vec3 kLidClosed{0, 0, 0};
inline constexpr eng::Vec3 kLidOpenL{-70, 0, 0};
inline constexpr eng::Vec3 kLidOpenR{70, 0, 0};
