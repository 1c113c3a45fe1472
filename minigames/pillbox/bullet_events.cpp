/*
 * Plays the scripted steps of the pillbox level as tweens chained by their completion callbacks. A
 * tilt of the table leads to a pulsing hint and the arrival of a box, which advances eventCounter;
 * ClaimNextStep uses that counter to let one caller through per step. IlacShow starts the closing
 * show, which goes through ShowFinale to WinAndTurn, or straight there when box 1 is missing.
 * Callbacks hold a Ref to this component and do nothing once it is gone. Missing scene objects are
 * mostly logged by field name, and the remaining steps go on where they can.
 */
#include "minigames/pillbox/bullet_events.h"

#include "frame/game_manager.h"
#include "minigames/pillbox/counting.h"
#include "minigames/pillbox/steering.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tween.h"

using eng::Vec3;

namespace {

// Table poses (local Euler degrees), towards box 1, towards box 2, and the
// quick pose of UnnecessaryDrugsOut.
constexpr Vec3 kTiltTowardsBox1{8.5f, -116.7f, 25.14f};
constexpr Vec3 kTiltTowardsBox2{-8.35f, -81.7f, 25.14f};
constexpr Vec3 kTiltDrugsOut{-30.105f, -86.34f, -29.1f};
constexpr float kTiltSeconds = 1.f;

// Where each box comes to (local), and how fast.
constexpr Vec3 kBox1Arrival{-0.272f, -4.444f, -3.08f};
constexpr Vec3 kBox1ArrivalEuler{-18.f, 95.f, 33.f};
constexpr Vec3 kBox2Arrival{1.81f, -4.544f, -2.66f};
constexpr Vec3 kBox2ArrivalEuler{0.91f, 74.f, 35.f};
constexpr float kArrivalMoveSeconds = 0.5f;
constexpr float kArrivalTurnSeconds = 0.4f;
constexpr float kCameraFillSeconds = 0.8f;

// The closing show (local poses of the boxes; world turn at the end).
constexpr Vec3 kShowBox1{0.04f, 4.795f, -8.84f};
constexpr Vec3 kShowBox2{2.5f, 4.795f, -8.84f};
constexpr Vec3 kShowEuler{22.16f, -26.8f, 0.f};
constexpr float kShowSeconds = 1.f;
constexpr float kShowDelay = 1.f;
constexpr float kShowCameraSeconds = 0.5f;
constexpr float kShowCameraDelay = 1.2f;
constexpr float kShrinkSeconds = 0.5f;
constexpr Vec3 kTurnEuler{22.61f, -360.f, 0.f};
constexpr float kTurnSeconds = 5.f;

constexpr float kHint1Alpha = 0.3f;
constexpr float kHint2Alpha = 0.2f;
constexpr float kHintFadeSeconds = 0.5f;

void MissingField(const BulletEvents& self, const char* field, const char* what) {
    eng::log::Error("BulletEvents on '" + self.gameObject().name() + "': field '" + field + "' " + what);
}

eng::Transform* MainCameraTransform(const BulletEvents& self, const char* step) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) {
        eng::log::Error("BulletEvents on '" + self.gameObject().name() + "': " + step +
                        ": there is no main camera to move");
        return nullptr;
    }
    return &cam->transform();
}

}  // namespace

void BulletEvents::Start() {
    // The counters tilt the table when targetBulletCount pieces are counted;
    // each compartment shuts at five and a box's step needs two in it.
    int pieces = 0;
    // Counts only pieces that are tagged, carry a BulletScript and are not being destroyed; the
    // total is used for the checks below and is not kept.
    for (eng::GameObject* go : gameObject().scene().objects()) {
        if (go->destroying() || !go->CompareTag(kPieceTag)) continue;
        if (go->GetComponent<BulletScript>()) ++pieces;
    }
    const std::string who = "BulletEvents on '" + gameObject().name() + "'";
    // Five pieces in each of two compartments makes 10.
    const int capacity = 2 * kCompartmentCapacity;
    // Only the first matching problem is reported, so a target above both the piece count and the
    // capacity gets the piece-count message. These are warnings: the level starts regardless.
    if (targetBulletCount <= 0) {
        eng::log::Warning(who + ": targetBulletCount is " + std::to_string(targetBulletCount) +
                          "; the table never tilts (set it to 10)");
    } else if (targetBulletCount > pieces) {
        eng::log::Warning(who + ": targetBulletCount " + std::to_string(targetBulletCount) + " but only " +
                          std::to_string(pieces) + " pieces tagged \"" + kPieceTag +
                          "\" with a BulletScript; the table never tilts");
    } else if (targetBulletCount > capacity) {
        eng::log::Warning(who + ": targetBulletCount " + std::to_string(targetBulletCount) +
                          " is more than the two compartments hold (" + std::to_string(capacity) +
                          " before their lids shut); the table may never tilt");
    } else if (targetBulletCount < 4) {
        // Two boxes with two pieces each need at least 4. A target of 3 splits at best into 2 and
        // 1, leaving one box short.
        eng::log::Warning(who + ": targetBulletCount " + std::to_string(targetBulletCount) +
                          " leaves a compartment with fewer than two pieces; its box may never finish");
    }
}

// Lets one caller through for each value of eventCounter. With the counter at 1 and unclaimed, the
// first call records 1 and returns true, and further calls return false until BoxComes raises the
// counter to 2. Whoever gets true has to start the step, as nothing here gives a claim back.
bool BulletEvents::ClaimNextStep() {
    if (claimed_phase_ == eventCounter) return false;
    claimed_phase_ = eventCounter;
    return true;
}

// Cubuk is destroyed as the tilt starts, not when it ends, and also when there is no table to
// tilt.
void BulletEvents::CorrectEventRtoL() {
    TiltTable(kTiltTowardsBox1, true);
    eng::Destroy(Cubuk);
}

void BulletEvents::CorrectEventLtoR() {
    TiltTable(kTiltTowardsBox2, false);
    eng::Destroy(Cubuk);
}

// The box flag selects which hint and which box follow when the tilt completes. Without a table
// the chain ends here: no hint, no box and no advance of eventCounter, since all three hang on the
// tween's completion.
void BulletEvents::TiltTable(const Vec3& euler, bool box1) {
    eng::GameObject* table = BulletTable.get();
    if (!table) {
        MissingField(*this, "BulletTable", "is not set; the table cannot tilt");
        return;
    }
    eng::Ref<BulletEvents> self(this);
    eng::tween::LocalRotateTo(table->transform(), euler, kTiltSeconds).OnComplete([self, box1] {
        BulletEvents* me = self.get();
        if (!me) return;
        if (box1) {
            me->ShowHint(me->PillboxGesture, "PillboxGesture", kHint1Alpha);
            me->IlacKutuCome1();
        } else {
            me->ShowHint(me->PillboxGesture2, "PillboxGesture2", kHint2Alpha);
            me->IlacKutuCome2();
        }
    });
}

void BulletEvents::ShowHint(const eng::Ref<eng::GameObject>& hint, const char* field, float alpha) {
    eng::GameObject* go = hint.get();
    if (!go) {
        MissingField(*this, field, "is not set; no hint is shown");
        return;
    }
    // The object is activated before the renderer lookup, so a hint without a mesh renderer still
    // appears, just without pulsing.
    go->SetActive(true);
    eng::MeshRenderer* renderer = go->GetComponentInChildren<eng::MeshRenderer>();
    if (!renderer) {
        MissingField(*this, field, ("('" + go->name() + "') has no mesh renderer to fade").c_str());
        return;
    }
    // A loop count of -1 repeats without end, and Yoyo plays the fade forwards and then backwards,
    // so the hint pulses between its own alpha and the given one.
    eng::tween::FadeAlpha(*renderer, alpha, kHintFadeSeconds).SetLoops(-1, eng::LoopType::Yoyo);
}

void BulletEvents::IlacKutuCome1() {
    BoxComes(BulletBox1, "BulletBox1", CamFillinPos, "CamFillinPos", kBox1Arrival, kBox1ArrivalEuler);
}

void BulletEvents::IlacKutuCome2() {
    BoxComes(BulletBox2, "BulletBox2", CamFillin2Pos, "CamFillin2Pos", kBox2Arrival, kBox2ArrivalEuler);
}

// Shared by both boxes. The camera move (0.8 s), the box's move (0.5 s) and its turn (0.4 s) start
// together and none waits for another, so the box is in place before the camera is.
void BulletEvents::BoxComes(const eng::Ref<eng::GameObject>& box, const char* field,
                            const eng::Ref<eng::GameObject>& camMarker, const char* markerField,
                            const Vec3& localPos, const Vec3& localEuler) {
    if (eng::GameObject* marker = camMarker.get()) {
        if (eng::Transform* cam = MainCameraTransform(*this, "a box comes"))
            eng::tween::MoveTo(*cam, marker->transform().position(), kCameraFillSeconds);
    } else {
        MissingField(*this, markerField, "is not set; the camera stays");
    }
    if (eng::GameObject* b = box.get()) {
        // Steering is switched on as the box sets off, so it is already enabled during the arrival
        // tweens.
        if (DrugBoxControler* steering = b->GetComponent<DrugBoxControler>())
            steering->SetEnabled(true);
        else
            MissingField(*this, field, ("('" + b->name() + "') has no DrugBoxControler to steer it").c_str());
        eng::tween::LocalMoveTo(b->transform(), localPos, kArrivalMoveSeconds);
        eng::tween::LocalRotateTo(b->transform(), localEuler, kArrivalTurnSeconds);
    } else {
        MissingField(*this, field, "is not set; no box comes");
    }
    // Advances even when the box or the marker is missing, and at the start of the moves rather
    // than their end. Without this, ClaimNextStep would go on refusing the next step.
    ++eventCounter;
}

// The boxes wait 1 s and move for 1 s, ending at 2 s; the camera waits 1.2 s and moves for 0.5 s,
// so it arrives at 1.7 s, ahead of them.
void BulletEvents::IlacShow() {
    eng::GameObject* box1 = BulletBox1.get();
    eng::GameObject* box2 = BulletBox2.get();
    if (box2) {
        eng::tween::LocalMoveTo(box2->transform(), kShowBox2, kShowSeconds).SetDelay(kShowDelay);
        eng::tween::LocalRotateTo(box2->transform(), kShowEuler, kShowSeconds).SetDelay(kShowDelay);
    } else {
        MissingField(*this, "BulletBox2", "is not set; it is left out of the show");
    }
    if (box1) {
        eng::tween::LocalMoveTo(box1->transform(), kShowBox1, kShowSeconds).SetDelay(kShowDelay);
        eng::Ref<BulletEvents> self(this);
        // Of the four box tweens only this one carries a callback, so the finale starts once, when
        // box 1 has finished turning.
        eng::tween::LocalRotateTo(box1->transform(), kShowEuler, kShowSeconds)
            .SetDelay(kShowDelay)
            .OnComplete([self] {
                if (BulletEvents* me = self.get()) me->ShowFinale();
            });
    } else {
        MissingField(*this, "BulletBox1", "is not set; the show goes straight to the win");
    }
    if (eng::GameObject* end = CamEndPos.get()) {
        if (eng::Transform* cam = MainCameraTransform(*this, "the closing show")) {
            // Both targets are read now, although the camera moves later.
            const Vec3 pos = end->transform().position();
            const Vec3 euler = end->transform().eulerAngles();
            eng::tween::MoveTo(*cam, pos, kShowCameraSeconds).SetDelay(kShowCameraDelay);
            eng::tween::RotateTo(*cam, euler, kShowCameraSeconds).SetDelay(kShowCameraDelay);
        }
    } else {
        MissingField(*this, "CamEndPos", "is not set; the camera stays");
    }
    // Without box 1 there is no tween to lead to the finale, so the win is called directly,
    // without waiting for the delayed moves.
    if (!box1) WinAndTurn();
}

// Glows that are not set are skipped silently. The part to shrink is found by position, child 1 of
// the box's child 0, so reordering the children in the scene changes what disappears.
void BulletEvents::ShowFinale() {
    if (eng::ParticleEffect* g = glow1.get()) g->Play();
    if (eng::ParticleEffect* g = glow2.get()) g->Play();
    eng::GameObject* box1 = BulletBox1.get();
    eng::Transform* inner = nullptr;
    if (box1) {
        eng::Transform& root = box1->transform();
        // Both counts are checked before indexing, and the second must exceed 1 because child 1 is
        // the one wanted.
        if (root.childCount() > 0 && root.GetChild(0).childCount() > 1) inner = &root.GetChild(0).GetChild(1);
    }
    if (!inner) {
        MissingField(*this, "BulletBox1", "has no child 1 under its child 0 to shrink; the level is won without it");
        WinAndTurn();
        return;
    }
    eng::Ref<BulletEvents> self(this);
    // The win waits for the half-second shrink to finish.
    eng::tween::ScaleTo(*inner, Vec3{0, 0, 0}, kShrinkSeconds).OnComplete([self] {
        if (BulletEvents* me = self.get()) me->WinAndTurn();
    });
}

// Every path of the closing show ends here. The boxes start turning whether or not a GameManager
// was found.
void BulletEvents::WinAndTurn() {
    if (eng::GameObject* canvas = CanvasGameplay.get()) canvas->SetActive(false);
    if (GameManager* gm = GameManager::Instance.get())
        gm->Win();
    else
        eng::log::Error("BulletEvents on '" + gameObject().name() + "': no GameManager to win the level");
    for (eng::GameObject* box : {BulletBox1.get(), BulletBox2.get()}) {
        if (!box) continue;
        // Incremental loops carry on from where the last one ended instead of jumping back, and
        // linear easing keeps the speed even across the joins, so the turn looks continuous.
        eng::tween::RotateTo(box->transform(), kTurnEuler, kTurnSeconds)
            .SetEase(eng::Ease::Linear)
            .SetLoops(-1, eng::LoopType::Incremental);
    }
}

// Does the same as TiltTable towards box 1, but after half a second and without touching Cubuk;
// hint and box come about 1.5 s after the start. The table is looked up after the wait, so one
// destroyed meanwhile is reported as missing.
eng::Routine BulletEvents::CorrectDrugsOut() {
    co_await eng::WaitForSeconds{0.5f};
    eng::GameObject* table = BulletTable.get();
    if (!table) {
        MissingField(*this, "BulletTable", "is not set; the table cannot tilt");
        co_return;
    }
    eng::Ref<BulletEvents> self(this);
    eng::tween::LocalRotateTo(table->transform(), kTiltTowardsBox1, kTiltSeconds).OnComplete([self] {
        BulletEvents* me = self.get();
        if (!me) return;
        me->ShowHint(me->PillboxGesture, "PillboxGesture", kHint1Alpha);
        me->IlacKutuCome1();
    });
}

// After one second, hides PillDrugger and tips the table in 0.3 s. Nothing is chained to this
// tilt: no hint, no box, and eventCounter stays as it is.
eng::Routine BulletEvents::UnnecessaryDrugsOut() {
    co_await eng::WaitForSeconds{1.f};
    if (eng::GameObject* drugger = PillDrugger.get())
        drugger->SetActive(false);
    else
        MissingField(*this, "PillDrugger", "is not set; nothing to deactivate");
    if (eng::GameObject* table = BulletTable.get())
        eng::tween::LocalRotateTo(table->transform(), kTiltDrugsOut, 0.3f);
    else
        MissingField(*this, "BulletTable", "is not set; the table cannot tilt");
}

// A coroutine needs StartRoutine to carry it over its waits; these wrappers let other code start
// one with a plain call.
void BulletEvents::StartCorrectDrugsOut() { StartRoutine(CorrectDrugsOut()); }
void BulletEvents::StartUnnecessaryDrugsOut() { StartRoutine(UnnecessaryDrugsOut()); }
