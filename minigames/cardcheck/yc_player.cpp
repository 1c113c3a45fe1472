/*
 * Runs the card check: it sends queue characters to the counter, turns a press on a button into a
 * verdict, and ends the level. Start checks the level data and calls the first character into
 * line, StartGame sends that character to the counter, and from then on each judged press moves
 * the queue on. The index i names the character being served, and canControl, switched on by YCNPC
 * on arrival, gates the presses. Update handles the press first and then tests for loss and win,
 * so an answer can end the level in the same frame.
 */
#include "minigames/cardcheck/yc_player.h"

#include "frame/game_manager.h"
#include "minigames/cardcheck/yc_npc.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"

using eng::GameObject;
using eng::Ref;

namespace {

GameManager* Manager() {
    return GameManager::Instance.get();
}

}  // namespace

// --- scene operations ---

void YCPlayer::StartGame() {
    if (started_) return;  // a second press of the start control would send the same character twice
    if (refused_) return;
    // Set before the lookup, so a call that finds no character is not retried by a later one.
    started_ = true;
    if (YCNPC* npc = CharacterAt(i))
        npc->ItsYourTurn();
    else
        ReportOnce("StartGame", "YCPlayer.StartGame: NPC[" + std::to_string(i) +
                                    "] is missing or has no YCNPC; nobody comes to the counter");
}

void YCPlayer::getTheCard(bool a) {
    GameObject* card = cardObject.get();
    if (!card) {
        ReportOnce("cardObject", "YCPlayer.cardObject is not set; no card slides to the counter");
        return;
    }
    // Place 0 is at the counter and place 1 is away from it: true slides the card in, false slides
    // it out.
    const size_t k = a ? 0 : 1;
    eng::Transform* place = k < cardPositions.size() ? cardPositions[k].get() : nullptr;
    if (!place) {
        ReportOnce("cardPositions" + std::to_string(k),
                   "YCPlayer.cardPositions[" + std::to_string(k) + "] is missing (the list holds " +
                       std::to_string(cardPositions.size()) + "; it needs 2); the card stays where it is");
        return;
    }
    eng::tween::MoveTo(card->transform(), place->position(), kCardSlideTime);
}

void YCPlayer::openMyCard(int cardNumber) {
    // With 5 faces, numbers 0 to 4 are valid. Opening a face does not hide the others; that is
    // left to closeAllCards, which YCNPC runs as the judged character starts to leave.
    if (cardNumber < 0 || static_cast<size_t>(cardNumber) >= cards.size()) {
        ReportOnce("card" + std::to_string(cardNumber),
                   "YCPlayer.openMyCard(" + std::to_string(cardNumber) + "): `cards` holds " +
                       std::to_string(cards.size()) + " faces; no card shows");
        return;
    }
    if (GameObject* face = cards[static_cast<size_t>(cardNumber)].get())
        face->SetActive(true);
    else
        ReportOnce("card" + std::to_string(cardNumber),
                   "YCPlayer.cards[" + std::to_string(cardNumber) + "] is not set; no card shows");
}

void YCPlayer::closeAllCards() {
    for (const Ref<GameObject>& face : cards)
        if (GameObject* go = face.get()) go->SetActive(false);
}

// Gives null for an index outside the queue, an unset entry or an object without YCNPC. Callers
// depend on this, since i equals NPC.size() once the last character has been judged.
YCNPC* YCPlayer::CharacterAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= NPC.size()) return nullptr;
    GameObject* go = NPC[static_cast<size_t>(index)].get();
    return go ? go->GetComponent<YCNPC>() : nullptr;
}

// --- hooks ---

void YCPlayer::Start() {
    const int count = static_cast<int>(NPC.size());
    if (count == 0) {
        refused_ = true;
        ReportOnce("NPC", "YCPlayer.NPC is empty; the card check needs 1 to 7 characters and does not start");
    } else if (count > kMaxCharacters) {
        // AdvanceQueue never raises i above 7, so with 8 characters the win test i == 8 could not
        // come true.
        refused_ = true;
        ReportOnce("NPC", "YCPlayer.NPC holds " + std::to_string(count) +
                              " characters; the queue takes at most 7, so the level could never be won. "
                              "It does not start");
    }
    for (int k = 0; k < count; ++k) {
        GameObject* go = NPC[static_cast<size_t>(k)].get();
        if (!go)
            ReportOnce("NPC" + std::to_string(k), "YCPlayer.NPC[" + std::to_string(k) + "] is not set");
        else if (!go->GetComponent<YCNPC>())
            ReportOnce("NPC" + std::to_string(k), "YCPlayer.NPC[" + std::to_string(k) + "] '" + go->name() +
                                                      "' has no YCNPC; it cannot walk or be judged");
    }
    // Short lists and a missing camera are only reported; just the queue's size sets refused_ and
    // keeps the level from starting.
    if (movementPositions.size() < 4)
        ReportOnce("movementPositions", "YCPlayer.movementPositions holds " +
                                            std::to_string(movementPositions.size()) +
                                            " way points; it needs 4 (start, line, counter, exit)");
    if (cardPositions.size() < 2)
        ReportOnce("cardPositions", "YCPlayer.cardPositions holds " + std::to_string(cardPositions.size()) +
                                        " places; it needs 2 (counter, away)");
    if (!fpsCAM.get()) ReportOnce("fpsCAM", "YCPlayer.fpsCAM is not set; presses cannot reach the buttons");
    if (refused_) return;

    // This character only comes as far as the line; the walk to the counter waits for StartGame.
    // The index comes from level data, so it need not be 0.
    if (YCNPC* first = CharacterAt(i)) first->MoveToInLine();
}

void YCPlayer::Update() {
    if (refused_) return;

    // 1. Press.
    if (eng::Input::GetMouseButtonDown(0) && canControl) Press();

    // 2. Loss, judged before the win: a wrong last answer that reaches the
    //    threshold loses the level.
    const int loses = threeNPC ? kShortQueueLoses : kLoses;
    // Judge adds one at a time, so the count cannot step over the threshold. The test stays true
    // while the count keeps that value, so Lose() is called again on later updates.
    if (loseCount == loses) {
        ended_ = true;
        if (GameManager* gm = Manager())
            gm->Lose();
        else
            ReportOnce("GameManager", "YCPlayer: no GameManager in the scene; the level cannot end");
        canControl = false;
    }

    // 3. Win.
    GameManager* gm = Manager();
    // With 5 characters, i becomes 5 when the last one is judged. A wrong last answer can meet
    // both tests in one update, which is why a Dead state rules out the win. An empty queue would
    // match at i = 0, but refused_ has returned before this.
    if (i == static_cast<int>(NPC.size()) && !(gm && gm->state == GameManager::GameState::Dead)) {
        ended_ = true;
        if (gm)
            gm->Win();
        else
            ReportOnce("GameManager", "YCPlayer: no GameManager in the scene; the level cannot end");
        canControl = false;
    }
}

// --- the press ---

bool YCPlayer::Ended() const {
    // ended_ covers a scene without a GameManager; the state below covers an end brought about
    // elsewhere.
    if (ended_) return true;
    GameManager* gm = Manager();
    return gm && (gm->state == GameManager::GameState::Win || gm->state == GameManager::GameState::Dead);
}

void YCPlayer::Press() {
    // Characters still walking when the level ended arrive and give control
    // back; what is pressed then is not judged.
    if (Ended()) return;
    eng::Camera* cam = fpsCAM.get();
    if (!cam) {
        ReportOnce("fpsCAM", "YCPlayer.fpsCAM is not set; presses cannot reach the buttons");
        return;
    }
    const eng::Ray ray = cam->ScreenPointToRay(eng::Input::mousePosition());
    // The result goes into the member hit, not a local, because PressButton needs its transform
    // later for the way back. A miss returns with control still on, so the player can press again.
    if (!eng::Physics::Raycast(ray.origin, ray.direction, hit, kRayLength)) return;
    GameObject* button = hit.gameObject();
    if (!button) return;
    const bool isTrue = button->name() == "True";
    if (!isTrue && button->name() != "False") return;  // anything else: nothing happens, control stays

    // Looked up before anything changes, so a press with nobody to judge moves no button, adds no
    // mistake and leaves the queue where it is.
    YCNPC* npc = CharacterAt(i);
    if (!npc) {
        ReportOnce("judge" + std::to_string(i),
                   "YCPlayer: '" + button->name() + "' was pressed with no character to judge (NPC[" +
                       std::to_string(i) + "] is missing or has no YCNPC); the press is ignored");
        return;
    }
    PressButton(*button);
    // Has to come before AdvanceQueue, which raises i; afterwards the verdict would fall on the
    // next character.
    Judge(isTrue);
    AdvanceQueue();
}

void YCPlayer::PressButton(GameObject& button) {
    // In, then back out. The way back moves the object of the stored hit: the
    // same button, since no ray is cast again until the next character is in.
    Ref<YCPlayer> self(this);
    // The way back starts only on completion, so the two tweens never pull the button's x at the
    // same time.
    eng::tween::LocalMoveX(button.transform(), kButtonIn, kPressTime).OnComplete([self] {
        YCPlayer* me = self.get();
        if (!me) return;
        if (eng::Transform* t = me->hit.transform.get()) eng::tween::LocalMoveX(*t, kButtonOut, kPressTime);
    });
}

void YCPlayer::Judge(bool saysPolice) {
    const YCNPC* npc = CharacterAt(i);
    // Pressing "False" for a character whose Police is false is right, as is "True" when it is
    // true; the two mixed cases are wrong.
    const bool right = npc && npc->Police == saysPolice;
    if (right) {
        if (eng::TweenAnimation* t = trueimg.get())
            t->Restart();
        else
            ReportOnce("trueimg", "YCPlayer.trueimg is not set; a right answer shows nothing");
        eng::log::Info("true answer");
    } else {
        if (eng::TweenAnimation* t = falseimg.get())
            t->Restart();
        else
            ReportOnce("falseimg", "YCPlayer.falseimg is not set; a wrong answer shows nothing");
        ++loseCount;
        eng::log::Info("false answer");
    }
}

void YCPlayer::AdvanceQueue() {
    // Going from 6 to 7 is the last step allowed; at 7 the index stays put.
    if (i <= kMaxCharacters - 1) ++i;
    canControl = false;  // one answer per character
    // i has already moved on, so the character just judged is at i - 1.
    if (YCNPC* judged = CharacterAt(i - 1)) judged->AllDone();
    // With 3 characters, judging index 2 makes i = 3: character 2 leaves, nobody is called, and
    // the win test later in this Update matches while that character is still walking out.
    if (i < static_cast<int>(NPC.size()))
        if (YCNPC* next = CharacterAt(i)) next->ItsYourTurn();
}

void YCPlayer::ReportOnce(const std::string& key, const std::string& what) const {
    // Keys that carry an index, such as "judge2", give each entry its own line, while Start and
    // Press share "fpsCAM" so that a missing camera is logged once.
    if (!reported_.insert(key).second) return;
    eng::log::Error(what + " (on '" + gameObject().name() + "')");
}
