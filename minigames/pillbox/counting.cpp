/*
 * Turns trigger contacts into piece counts and, at set counts, into lid turns and steps of the
 * sequence. A piece entering a compartment raises both the level total in BulletEvents and that
 * compartment's own count. The fifth piece inside shuts the lid, and the piece that brings the
 * total to the target starts the first tilt. Later the box counters lower the same compartment
 * count as pieces leave their triggers, and when it reaches 1 they schedule the next tilt or the
 * closing show. An unset reference is mostly logged and ends just the step that needed it.
 */
#include "minigames/pillbox/counting.h"

#include "minigames/pillbox/bullet_events.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/ui/widgets.h"

namespace {

// Handlers compare these with their own object's name. A counter under another name still counts
// pieces, but shuts no lid and starts no tilt.
constexpr const char* kCounterL = "insideBoxCollider_L";
constexpr const char* kCounterR = "insideBoxCollider_R";
constexpr const char* kLidCheckL = "kapakAcmaCollider_L";
constexpr const char* kLidCheckR = "kapakAcmaCollider_R";
constexpr const char* kBox1 = "BulletBox1";
constexpr const char* kBox2 = "BulletBox2";

// Opening and closing both take this long.
constexpr float kLidSeconds = 0.5f;
// The target line turns green at this count and red above it.
constexpr int kGreenCount = 10;

constexpr float kShakeSeconds = 1.f;
constexpr float kShakeStrength = 1.f;
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90.f;

// Seconds between a compartment falling to one piece and the step that follows: the show after the
// second box, or the tilt that leads to the other box.
constexpr float kShowDelay = 0.7f;
constexpr float kNextTiltDelay = 1.3f;

std::string Who(const eng::Component& c) { return c.typeName() + " on '" + c.gameObject().name() + "'"; }

void Missing(const eng::Component& c, const std::string& field, const std::string& what) {
    eng::log::Error(Who(c) + ": field '" + field + "' " + what);
}

// Returns null after logging, so callers simply skip the text. The error names the field and tells
// an unset reference from an object without a Text3D.
eng::Text3D* TextOf(const eng::Component& c, const eng::Ref<eng::GameObject>& obj, const char* field) {
    eng::GameObject* go = obj.get();
    if (!go) {
        Missing(c, field, "is not set");
        return nullptr;
    }
    eng::Text3D* t = go->GetComponent<eng::Text3D>();
    if (!t) Missing(c, field, "('" + go->name() + "') has no Text3D");
    return t;
}

// The first box collider on an object, with an error line naming the field when there is none.
eng::BoxCollider* BoxColliderOf(const eng::Component& c, const eng::Ref<eng::GameObject>& obj, const char* field) {
    eng::GameObject* go = obj.get();
    if (!go) {
        Missing(c, field, "is not set");
        return nullptr;
    }
    eng::BoxCollider* box = go->GetComponent<eng::BoxCollider>();
    if (!box) Missing(c, field, "('" + go->name() + "') has no BoxCollider");
    return box;
}

// The angle is a target, not an increment, so asking again for a pose the lid already has does not
// turn it further.
void TurnLid(const eng::Component& c, const eng::Ref<eng::GameObject>& lid, const char* field,
             const eng::Vec3& euler) {
    if (eng::GameObject* go = lid.get())
        eng::tween::LocalRotateTo(go->transform(), euler, kLidSeconds);
    else
        Missing(c, field, "is not set; no lid to turn");
}

}  // namespace

// --- ScreenManager ---

void ScreenManager::ShakeCurrentText() {
    eng::GameObject* go = CurrentText.get();
    if (!go) {
        Missing(*this, "CurrentText", "is not set; nothing to shake");
        return;
    }
    eng::Transform& t = go->transform();
    // The rest scale is read only while no shake runs. Reading it in the middle of a shake would
    // save a distorted size as the one to return to.
    if (shake_.IsActive()) {
        shake_.Kill();
        t.SetLocalScale(rest_scale_);
    } else {
        rest_scale_ = t.localScale();
    }
    shake_ = eng::tween::ShakeScale(t, kShakeSeconds, kShakeStrength, kShakeVibrato, kShakeRandomness, true)
                 .SetEase(eng::Ease::OutBounce);
}

// --- BulletsCounter ---

std::string BulletsCounter::TargetLine(int current, int target) {
    // With 3 pieces counted of 10 this gives "Target :3/10".
    return "Target :" + std::to_string(current) + "/" + std::to_string(target);
}

void BulletsCounter::Start() { WriteTargetLine(); }

// Shows the level total kept by BulletEvents, not this compartment's own count.
void BulletsCounter::WriteTargetLine() {
    ::BulletEvents* events = BulletEvents.get();
    if (!events) {
        Missing(*this, "BulletEvents", "is not set; no count to show");
        return;
    }
    ScreenManager* screen = screenManager.get();
    if (!screen) {
        Missing(*this, "screenManager", "is not set; no target line");
        return;
    }
    if (eng::Text3D* text = TextOf(*screen, screen->TargetTex, "TargetTex"))
        text->SetText(TargetLine(events->currentBulletCount, events->targetBulletCount));
}

// Below 10 the colour is left as it was, at 10 it turns green and at 11 red. The limit is
// kGreenCount, so another targetBulletCount in the scene does not move it. A missing screen
// manager is passed over silently because WriteTargetLine has just logged it.
void BulletsCounter::ColourTargetLine(int current) {
    if (current < kGreenCount) return;
    ScreenManager* screen = screenManager.get();
    if (!screen) return;
    if (eng::Text3D* text = TextOf(*screen, screen->TargetTex, "TargetTex"))
        text->color = current == kGreenCount ? eng::Color(0, 1, 0, 1) : eng::Color(1, 0, 0, 1);
}

void BulletsCounter::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& piece = other.gameObject();
    if (!piece.CompareTag(kPieceTag)) return;
    BulletScript* flags = piece.GetComponent<BulletScript>();
    if (!flags) {
        eng::log::Error(Who(*this) + ": '" + piece.name() + "' is tagged \"" + kPieceTag +
                        "\" but has no BulletScript; it is not counted");
        return;
    }
    // Recorded before the isCounted test, so it also follows pieces that enter again without being
    // counted.
    bulletScript = flags;
    if (flags->isCounted) return;  // once in the whole level, whichever compartment

    ::BulletEvents* events = BulletEvents.get();
    // Tested before isCounted is set, so a piece that could not be added to the total is not
    // marked as counted.
    if (!events) {
        Missing(*this, "BulletEvents", "is not set; the piece is not counted");
        return;
    }
    flags->isCounted = true;
    events->currentBulletCount += 1;
    insideBulletCount += 1;
    WriteTargetLine();

    const std::string& side = gameObject().name();
    // Equality acts on the step from 4 to 5 only; a sixth piece would not shut the lid again.
    if (insideBulletCount == kCompartmentCapacity) {
        if (side == kCounterL)
            ShutLid(OpenCheckObjectL, true);
        else if (side == kCounterR)
            ShutLid(OpenCheckObjectR, false);
    }

    ColourTargetLine(events->currentBulletCount);
    if (ScreenManager* screen = screenManager.get()) screen->ShakeCurrentText();

    // Counted pieces ride with the table.
    if (eng::GameObject* table = events->BulletTable.get()) {
        // Child 0 is the holder that keeps its world pose while the table tilts, so this parenting
        // does not add the table's motion to the piece.
        if (table->transform().childCount() > 0)
            piece.transform().SetParent(&table->transform().GetChild(0), true);
        else
            Missing(*this, "BulletEvents.BulletTable", "('" + table->name() + "') has no child 0 to hold the pieces");
    } else {
        Missing(*this, "BulletEvents.BulletTable", "is not set; the piece stays where it is");
    }

    // Runs last, so the final piece is already under the holder when the tilt starts. With a
    // target of 10, the step from 9 to 10 matches and an eleventh piece does not. The compartment
    // that took the final piece picks the direction: left tilts towards box 2, right towards box
    // 1.
    if (events->targetBulletCount == events->currentBulletCount) {
        if (side == kCounterL)
            events->CorrectEventLtoR();
        else if (side == kCounterR)
            events->CorrectEventRtoL();
    }
}

void BulletsCounter::ShutLid(const eng::Ref<eng::GameObject>& checkObject, bool left) {
    const char* field = left ? "OpenCheckObjectL" : "OpenCheckObjectR";
    eng::GameObject* go = checkObject.get();
    if (!go) {
        Missing(*this, field, "is not set; the lid stays as it is");
        return;
    }
    ::BulletOpenCheck* check = go->GetComponent<::BulletOpenCheck>();
    if (!check) {
        Missing(*this, field, "('" + go->name() + "') has no BulletOpenCheck; the lid stays as it is");
        return;
    }
    // The member has the same name as the class and hides it here, which is why the type is
    // written with a leading "::" above.
    BulletOpenCheck = check;
    // Set before the lid turns, otherwise a piece still waiting at the mouth would open it again
    // through OnTriggerStay.
    check->isEnough = true;
    TurnLid(*check, left ? check->kapakL : check->kapakR, left ? "kapakL" : "kapakR", kLidClosed);
    const char* avoiderField = left ? "KapakAvoiderL" : "KapakAvoiderR";
    if (eng::BoxCollider* blocker = BoxColliderOf(*check, left ? check->KapakAvoiderL : check->KapakAvoiderR,
                                                  avoiderField))
        blocker->SetEnabled(true);
}

// --- BulletOpenCheck ---

void BulletOpenCheck::OnTriggerStay(eng::Collider& other) {
    // A full compartment ignores waiting pieces, which keeps the lid shut.
    if (isEnough || !other.gameObject().CompareTag(kPieceTag)) return;
    const std::string& side = gameObject().name();
    if (side == kLidCheckL)
        TurnLid(*this, kapakL, "kapakL", kLidOpenL);
    else if (side == kLidCheckR)
        TurnLid(*this, kapakR, "kapakR", kLidOpenR);
}

// One piece leaving closes the lid even if others remain; their next OnTriggerStay opens it again
// unless the compartment is full. No isEnough test is needed, since closed is also the final pose.
void BulletOpenCheck::OnTriggerExit(eng::Collider& other) {
    if (!other.gameObject().CompareTag(kPieceTag)) return;
    const std::string& side = gameObject().name();
    if (side == kLidCheckL)
        TurnLid(*this, kapakL, "kapakL", kLidClosed);
    else if (side == kLidCheckR)
        TurnLid(*this, kapakR, "kapakR", kLidClosed);
}

// --- TrueBulletCounter ---

void TrueBulletCounter::OnTriggerExit(eng::Collider& other) {
    eng::GameObject& piece = other.gameObject();
    if (!piece.CompareTag(kPieceTag)) return;
    BulletsCounter* counter = pillCounter.get();
    if (!counter) {
        Missing(*this, "pillCounter", "is not set; the piece is not taken into the box");
        return;
    }
    // Lowered before BulletEvents is looked up, so the compartment count stays current even when
    // the sequence cannot go on.
    counter->insideBulletCount -= 1;
    eng::log::Info("A");

    ::BulletEvents* events = BulletEvents.get();
    if (!events) {
        Missing(*this, "BulletEvents", "is not set; the sequence cannot go on");
        return;
    }
    const std::string& box = gameObject().name();
    if (box == kBox1 || box == kBox2) {
        // Parenting the piece to its box lets HoldPiecesIn find it there among the box's children.
        const eng::Ref<eng::GameObject>& holder = box == kBox1 ? events->BulletBox1 : events->BulletBox2;
        if (eng::GameObject* h = holder.get())
            piece.transform().SetParent(&h->transform(), true);
        else
            Missing(*this, std::string("BulletEvents.") + box, "is not set; the piece is not taken into the box");
    }

    // A compartment of 5 gets here when the fourth piece leaves, going 5, 4, 3, 2, 1. The last
    // piece brings it to 0 and schedules nothing.
    if (counter->insideBulletCount != 1) return;
    // Both boxes have been called in by now, so the show follows whichever box this is.
    if (events->eventCounter == 2) {
        if (events->ClaimNextStep()) events->Invoke("IlacShow", kShowDelay);
        return;
    }
    // With one box still to come, the tilt goes to the opposite side: box 1 is followed by the
    // tilt towards box 2, and box 2 by the one towards box 1.
    if (box == kBox1) {
        if (events->ClaimNextStep()) events->Invoke("CorrectEventLtoR", kNextTiltDelay);
    } else if (box == kBox2) {
        if (events->ClaimNextStep()) events->Invoke("CorrectEventRtoL", kNextTiltDelay);
    }
}
