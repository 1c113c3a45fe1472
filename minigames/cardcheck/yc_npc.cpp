/*
 * Moves one queue character between the player's way points with tweens, and drives the turn
 * through the tween callbacks. YCPlayer starts a turn with ItsYourTurn; its start callback brings
 * the next character into line, and its completion shows the card and turns on
 * YCPlayer.canControl. The player's answer then leads to AllDone for this character and
 * ItsYourTurn for the next. Both sides share YCPlayer's index i, which must already point at the
 * walking character when its start callback runs.
 */
#include "minigames/cardcheck/yc_npc.h"

#include "minigames/cardcheck/yc_player.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"

using eng::Ref;
using eng::Transform;

// --- hooks ---

void YCNPC::Start() {
    // Replaces whatever the level data put in the field with the Animator on this same object.
    // Without one the character still moves, since SetBool skips a null animator.
    animator = Ref<eng::Animator>(GetComponent<eng::Animator>());
    if (!animator.get())
        ReportOnce("animator", "'" + gameObject().name() + "' has no Animator; it moves without running or walking");
    if (!yCPlayer.get()) {
        ReportOnce("yCPlayer", "YCNPC.yCPlayer is not set on '" + gameObject().name() + "'; it cannot take its turn");
        return;
    }
    // The position given in the scene is overwritten, so every character with a valid way point 0
    // begins at that same spot.
    if (Transform* start = WayPoint(0)) transform().SetPosition(start->position());
}

// --- moves ---

void YCNPC::MoveToInLine() {
    Transform* line = WayPoint(1);
    if (!line) return;
    // The callbacks run on later frames, so they hold a Ref and check it each time instead of
    // capturing this.
    Ref<YCNPC> self(this);
    eng::tween::MoveTo(transform(), line->position(), kRunTime)
        .SetEase(eng::Ease::Linear)
        .OnStart([self] {
            if (YCNPC* me = self.get()) {
                me->TurnTo(me->WayPoint(1));
                me->SetBool("isRunning", true);
            }
        })
        .OnComplete([self] {
            if (YCNPC* me = self.get()) {
                me->SetBool("isRunning", false);
                me->TurnTo(me->WayPoint(2));
            }
        });
}

void YCNPC::ItsYourTurn() {
    Transform* counter = WayPoint(2);
    if (!counter) return;
    Ref<YCNPC> self(this);
    eng::tween::MoveTo(transform(), counter->position(), kWalkTime)
        .SetEase(eng::Ease::Linear)
        .OnStart([self] {
            YCNPC* me = self.get();
            if (!me) return;
            me->SetBool("isWalking", true);
            // The one behind runs up into the place in line (after the last
            // character there is nobody to call).
            if (YCPlayer* player = me->yCPlayer.get()) {
                const size_t next = static_cast<size_t>(player->i) + 1;
                // With 5 characters and i = 3, next is 4 and that one runs into line; with i = 4,
                // next is 5 and nobody is called. The test on i matters because i = -1 would wrap
                // to next = 0 and pass the size check.
                if (player->i >= 0 && next < player->NPC.size()) {
                    if (eng::GameObject* go = player->NPC[next].get()) {
                        if (YCNPC* npc = go->GetComponent<YCNPC>())
                            npc->MoveToInLine();
                        else
                            me->ReportOnce("next" + std::to_string(next),
                                           "YCPlayer.NPC[" + std::to_string(next) + "] '" + go->name() +
                                               "' has no YCNPC; it cannot come into line");
                    }
                }
            }
            me->TurnTo(me->WayPoint(2));
        })
        .OnComplete([self] {
            YCNPC* me = self.get();
            if (!me) return;
            YCPlayer* player = me->yCPlayer.get();
            if (player) {
                player->openMyCard(me->cardNumber);
                player->getTheCard(true);
            }
            // Outside the player checks, so the walking clip stops even when there is no player to
            // hand the turn to.
            me->SetBool("isWalking", false);
            if (player) {
                me->TurnTo(player->transform().position());
                // Opens the window for one answer; AdvanceQueue closes it again as soon as a press
                // has been judged.
                player->canControl = true;
            }
        });
}

void YCNPC::AllDone() {
    Transform* exit = WayPoint(3);
    if (!exit) return;
    Ref<YCNPC> self(this);
    eng::tween::MoveTo(transform(), exit->position(), kWalkTime)
        .SetEase(eng::Ease::Linear)
        .OnStart([self] {
            YCNPC* me = self.get();
            if (!me) return;
            if (YCPlayer* player = me->yCPlayer.get()) {
                // AdvanceQueue starts this walk together with the next character's 2.5 s walk to
                // the counter, so the old face is hidden well before the next one opens.
                player->closeAllCards();
                player->getTheCard(false);
            }
            me->TurnTo(me->WayPoint(3));
            me->SetBool("isWalking", true);
        })
        .OnComplete([self] {
            if (YCNPC* me = self.get()) me->SetBool("isWalking", false);
        });
}

// --- helpers ---

Transform* YCNPC::WayPoint(int k) const {
    YCPlayer* player = yCPlayer.get();
    if (!player) {
        ReportOnce("yCPlayer", "YCNPC.yCPlayer is not set on '" + gameObject().name() + "'; it cannot move");
        return nullptr;
    }
    const auto& points = player->movementPositions;
    // The cast makes a negative k huge, so it fails the size test too. With 3 points, k = 3 gives
    // null and only the walk to the exit is skipped.
    Transform* t = static_cast<size_t>(k) < points.size() ? points[static_cast<size_t>(k)].get() : nullptr;
    if (!t)
        ReportOnce("wp" + std::to_string(k),
                   "YCPlayer.movementPositions[" + std::to_string(k) + "] is missing (the list holds " +
                       std::to_string(points.size()) + "; it needs 4); '" + gameObject().name() +
                       "' does not make that move");
    return t;
}

void YCNPC::SetBool(const char* name, bool value) const {
    if (eng::Animator* a = animator.get()) a->SetBool(name, value);
}

void YCNPC::TurnTo(const Transform* point) const {
    if (point) TurnTo(point->position());
}

void YCNPC::TurnTo(const eng::Vec3& point) const {
    eng::tween::LookAt(transform(), point, kTurnTime);
}

void YCNPC::ReportOnce(const std::string& key, const std::string& what) const {
    // insert reports false for a key already present, so each key logs once per character. Start
    // and WayPoint share the key "yCPlayer", and a missing player gives one line, from whichever
    // runs first.
    if (!reported_.insert(key).second) return;
    eng::log::Error(what);
}
