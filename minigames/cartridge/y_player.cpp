#include "minigames/cartridge/y_player.h"

#include "frame/game_manager.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/services/random.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_animation.h"
#include "toolkit/vibration.h"

using eng::GameObject;
using eng::Ref;
using eng::Vec3;

namespace {

constexpr int kTypeCount = 4;        // cartridge types, one entry of each list per type
constexpr int kStreamChild = 5;      // Barut's child that shows the falling powder
constexpr float kPourWait = 3.f;     // seconds the powder pours before it is taken away
constexpr float kTurnTime = 0.3f;    // seconds for the powder to turn away
constexpr float kLeaveTime = 1.f;    // seconds for the powder to leave
constexpr float kEndDelay = 2.f;     // seconds before the lower part moves at the end
constexpr float kEndMoveTime = 1.f;  // seconds the lower part takes to reach the origin
const Vec3 kTurnedAway{0, -90, 0};   // the powder's world Euler angles once turned
const Vec3 kPowderExit{-50, 0, 0};   // off screen

}  // namespace

// --- scene operations ---

void YPlayer::IncreaseI() {
    ++i;
}

void YPlayer::CloseAndOpen() {
    if (GameObject* head = Entry(Mermi, "Mermi")) head->SetActive(false);
    if (GameObject* cartridgeCase = Entry(Kovan, "Kovan")) cartridgeCase->SetActive(false);
    if (GameObject* whole = Entry(Butun, "Butun")) whole->SetActive(true);
}

void YPlayer::tutorialtext() {
    SetActive(ttxt3, "ttxt3", true);
}

void YPlayer::Control(bool b) {
    canControl = b;
}

// --- hooks ---

void YPlayer::Start() {
    randomValue_ = eng::Random::Range(0, kTypeCount);
    for (auto [list, field] : {std::pair{&Mermi, "Mermi"}, {&Kovan, "Kovan"}, {&Butun, "Butun"}}) {
        if (list->size() < static_cast<size_t>(kTypeCount))
            ReportOnce(field, std::string("YPlayer.") + field + " holds " + std::to_string(list->size()) +
                                  " entries; it needs one per cartridge type (4)");
    }
    if (GameObject* head = Entry(Mermi, "Mermi")) head->SetActive(true);
    if (GameObject* cartridgeCase = Entry(Kovan, "Kovan")) cartridgeCase->SetActive(true);
}

void YPlayer::Update() {
    // The end step does not depend on canControl, and it runs on every frame
    // once the count is reached (see the header).
    if (count > kDropsToWin - 1) EndStep();

    if (!canControl) return;

    eng::Camera* cam = TPSCam.get();
    if (!cam) {
        ReportOnce("TPSCam",
                   "YPlayer.TPSCam is not set (or its camera is gone); taps cannot reach the scene");
        return;
    }
    const eng::Ray ray = cam->ScreenPointToRay(eng::Input::mousePosition());

    if (eng::Input::GetMouseButton(0) && i == 2) Drop(ray);

    if (!eng::Input::GetMouseButtonDown(0)) return;

    if (i == 0 && !clicked0) PowderTap();
    LeverTap(ray);
}

// --- steps ---

void YPlayer::EndStep() {
    if (GameObject* box = Kutu.get())
        eng::TweenAnimation::PlayAll(*box);
    else
        ReportOnce("Kutu", "YPlayer.Kutu is not set; the box does not close at the end");

    auto win = [] {
        if (GameManager* gm = GameManager::Instance.get())
            gm->Win();
        else
            eng::log::Error("YPlayer: no GameManager in the scene; the cartridge level cannot be won");
    };
    GameObject* lower = AltParca.get();
    if (!lower) {
        // Nothing to move: the level is still won at the same moment.
        ReportOnce("AltParca", "YPlayer.AltParca is not set; the level is won without the closing move");
        CallLater(kEndDelay + kEndMoveTime, win);
        return;
    }
    eng::tween::MoveTo(lower->transform(), eng::vec3::zero, kEndMoveTime).SetDelay(kEndDelay).OnComplete(win);
}

void YPlayer::Drop(const eng::Ray& ray) {
    if (!eng::Physics::Raycast(ray.origin, ray.direction, hit, kRayLength)) return;
    GameObject* cartridge = hit.gameObject();
    if (!cartridge || !cartridge->CompareTag("Bullet")) return;

    eng::Rigidbody* body = cartridge->GetComponent<eng::Rigidbody>();
    if (!body) {
        ReportOnce("Bullet:" + std::to_string(cartridge->id().index),
                   "'" + cartridge->name() + "' is tagged \"Bullet\" but has no Rigidbody; it cannot drop");
        return;
    }
    // Leave the rack where it stands, turn dynamic, then give it its speed: a
    // kinematic body would ignore a velocity set before the switch.
    cartridge->transform().SetParent(nullptr, true);
    body->isKinematic = false;
    body->SetVelocity({0, -kDropSpeed, 0});
    cartridge->SetTag("Untagged");
    TarquelVibration::TarquelVibrations::Vibrate(TarquelVibration::VibrationIntensity::Soft);
    ++count;
}

void YPlayer::PowderTap() {
    SetActive(ttxt1, "ttxt1", false);
    SetActive(ttxt2, "ttxt2", true);
    if (GameObject* powder = Barut.get())
        eng::TweenAnimation::PlayById(*powder, "1");
    else
        ReportOnce("Barut", "YPlayer.Barut is not set; the powder does not pour");

    // Our own scale is already 1: this is a wait of kPourWait seconds that
    // dies with this object.
    Ref<YPlayer> self(this);
    eng::tween::ScaleTo(transform(), 1.f, kPourWait).OnComplete([self] {
        if (YPlayer* me = self.get()) me->PowderStreamDone();
    });
    clicked0 = true;
}

void YPlayer::PowderStreamDone() {
    GameObject* powder = Barut.get();
    if (!powder) {
        // Nothing to take away; step 1 still has to begin.
        ++i;
        return;
    }
    eng::Transform& pt = powder->transform();
    if (pt.childCount() > kStreamChild)
        pt.GetChild(kStreamChild).gameObject().SetActive(false);
    else
        ReportOnce("Barut.children",
                   "YPlayer.Barut '" + powder->name() + "' has " + std::to_string(pt.childCount()) +
                       " children; child 5 (the powder stream) is missing and stays unhidden");

    Ref<YPlayer> self(this);
    Ref<GameObject> powderRef(powder);
    eng::tween::RotateTo(pt, kTurnedAway, kTurnTime).OnComplete([self, powderRef] {
        if (GameObject* p = powderRef.get()) eng::tween::MoveTo(p->transform(), kPowderExit, kLeaveTime);
        if (YPlayer* me = self.get()) ++me->i;
    });
}

void YPlayer::LeverTap(const eng::Ray& ray) {
    if (!eng::Physics::Raycast(ray.origin, ray.direction, hit, kRayLength)) return;
    GameObject* lever = hit.gameObject();
    if (!lever || lever->name() != "Lever" || i != 1 || clicked1) return;

    SetActive(ttxt2, "ttxt2", false);
    if (eng::BoxCollider* box = lever->GetComponent<eng::BoxCollider>())
        box->SetEnabled(false);
    else
        ReportOnce("Lever",
                   "'" + lever->name() + "' has no BoxCollider to switch off; it may take further taps");
    clicked1 = true;
    if (GameObject* kol = Kol.get())
        eng::TweenAnimation::PlayAll(*kol);
    else
        ReportOnce("Kol", "YPlayer.Kol is not set; the lever does not move");
    if (GameObject* upper = UstParca.get())
        eng::TweenAnimation::PlayAll(*upper);
    else
        ReportOnce("UstParca", "YPlayer.UstParca is not set; the upper part does not move");
}

// --- helpers ---

GameObject* YPlayer::Entry(const std::vector<Ref<GameObject>>& list, const char* field) const {
    const int k = randomValue_ < 0 ? 0 : randomValue_;
    if (static_cast<size_t>(k) >= list.size()) {
        ReportOnce(field, std::string("YPlayer.") + field + " holds " + std::to_string(list.size()) +
                              " entries; it needs one per cartridge type (4)");
        return nullptr;
    }
    GameObject* obj = list[static_cast<size_t>(k)].get();
    if (!obj)
        ReportOnce(std::string(field) + "[" + std::to_string(k) + "]",
                   std::string("YPlayer.") + field + "[" + std::to_string(k) + "] is not set");
    return obj;
}

void YPlayer::SetActive(const Ref<GameObject>& obj, const char* field, bool active) const {
    if (GameObject* go = obj.get())
        go->SetActive(active);
    else
        ReportOnce(field, std::string("YPlayer.") + field + " is not set");
}

void YPlayer::ReportOnce(const std::string& key, const std::string& what) const {
    if (!reported_.insert(key).second) return;
    eng::log::Error(what + " (on '" + gameObject().name() + "')");
}
