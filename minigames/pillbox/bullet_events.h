// The pill-box level's sequencer: tilts the table, brings the two pill
// boxes in one after the other, moves the main camera and ends the level
// with the closing show.
//
// Nothing happens on its own: the compartment counters start the first
// tilt, the box counters schedule the next steps by name ("CorrectEventLtoR",
// "CorrectEventRtoL", "IlacShow"), and the sequencer's own tweens chain the
// rest. Every referenced object belongs to the level and lives as long as it.
#pragma once

#include <string>

#include "platform/anim/particle_effect.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

class BulletEvents : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "BulletEvents";

    // --- set in the scene ---
    eng::Ref<eng::GameObject> PillDrugger;      // deactivated by UnnecessaryDrugsOut
    eng::Ref<eng::GameObject> BulletTable;      // the tilting table; child 0 holds counted pieces
    eng::Ref<eng::GameObject> PillOutCollider;  // kept for the scene
    eng::Ref<eng::GameObject> BulletBox1;       // child 0 has a child 1 that shrinks at the end
    eng::Ref<eng::GameObject> BulletBox2;
    eng::Ref<eng::GameObject> PillboxGesture;   // hint for box 1 (inactive; has a mesh renderer)
    eng::Ref<eng::GameObject> PillboxGesture2;  // hint for box 2
    eng::Ref<eng::ParticleEffect> glow1;
    eng::Ref<eng::ParticleEffect> glow2;
    eng::Ref<eng::GameObject> Cubuk;            // the stick; destroyed at the first tilt
    eng::Ref<eng::GameObject> CanvasGameplay;   // the level's own canvas; hidden at the win
    eng::Ref<eng::GameObject> CamStartPos;      // kept for the scene
    eng::Ref<eng::GameObject> CamFillinPos;     // camera position while box 1 is steered
    eng::Ref<eng::GameObject> CamEndPos;        // camera pose of the closing show
    eng::Ref<eng::GameObject> CamFillin2Pos;    // camera position while box 2 is steered
    int targetBulletCount = 0;   // pieces to count into the compartments (10 in the level)
    int currentBulletCount = 0;  // pieces counted so far (the counters add 1 each)
    int eventCounter = 0;        // boxes called in: 1 after the first, 2 after the second

    // --- operations (also callable by name) ---
    // Tilts towards box 1, removes the stick, then brings box 1.
    void CorrectEventRtoL();
    // Tilts towards box 2, removes the stick, then brings box 2.
    void CorrectEventLtoR();
    void IlacKutuCome1();
    void IlacKutuCome2();
    // The closing show; the level is won about 2.5 s later.
    void IlacShow();
    // Timed routines for the caller to start (0.5 s, then the tilt towards
    // box 1 without touching the stick / 1 s, then PillDrugger off and a
    // quick tilt). Nothing in the level starts them.
    eng::Routine CorrectDrugsOut();
    eng::Routine UnnecessaryDrugsOut();
    // Start those routines on this component (for bound calls).
    void StartCorrectDrugsOut();
    void StartUnnecessaryDrugsOut();

    // The box counters ask before scheduling the next step: true the first
    // time in the current phase (value of eventCounter), false afterwards,
    // so a compartment count that falls to 1 twice schedules one step.
    bool ClaimNextStep();

    // Checks the scene once: warns when targetBulletCount cannot be reached
    // with the pieces and the compartments' capacity.
    void Start() override;

private:
    void TiltTable(const eng::Vec3& euler, bool box1);
    void ShowHint(const eng::Ref<eng::GameObject>& hint, const char* field, float alpha);
    void BoxComes(const eng::Ref<eng::GameObject>& box, const char* field, const eng::Ref<eng::GameObject>& camMarker,
                  const char* markerField, const eng::Vec3& localPos, const eng::Vec3& localEuler);
    void ShowFinale();
    void WinAndTurn();

    int claimed_phase_ = -1;  // eventCounter value of the last scheduled step
};

// Number of pieces a compartment takes before its lid shuts for good.
inline constexpr int kCompartmentCapacity = 5;
