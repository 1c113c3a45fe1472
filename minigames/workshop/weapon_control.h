// The firing range: one component on the weapon runs the whole level.
//
// While the primary pointer is held anywhere, the weapon fires one shot
// (the `bullet` template, at the muzzle's position with the identity
// rotation) whenever the next-shot time `rateOfFire` is strictly below the
// time since start, then pushes it `weaponRPM` seconds on (a delay, not a
// rate); the power bar fills and the barrel heats at +0.09/s, the idle
// countdown is reset to 15 s and hidden, the smoke stops. Released, the bar
// drains and the barrel cools at -0.1/s with smoke while it is still warm,
// and the countdown runs; it shows (rounded, "f0") for its last 5 s. A full
// bar wins the level, a countdown at 0 loses it; after either, holding does
// nothing but the bar step, the countdown stands still and stays hidden.
//
// The barrel is the first active object tagged "Barrel": its material's
// "_EMISSION" keyword is switched on at the first frame and "_EmissionColor"
// is (1, 0, 0, 1) x heat (never below 0). The weapon's animator gets the
// boolean of its kind (`weaponId` 1 "Machinegun", 2 "Shotgun", 3 "Rifle";
// other ids touch none): true on every held frame, false on the first
// released one. The hint `tutorial` is hidden at a touch only while the
// level's index in the level list is 7 or less. The stored gun-cleaning skin
// (weapons/stored_skin.h) dresses `weaponParts`; without one they keep their
// own look.
//
// Missing scene data (no bar, no barrel, no muzzle or shot template, a part
// without a mesh renderer, no LevelManager) is one error line each, naming
// the field; the rest of the level goes on without that piece.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/builder.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class GameObject;
class Image;
class Registry;
class Text;
}  // namespace eng

class WeaponControl : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "WeaponControl";

    static constexpr float kFillRate = 0.09f;     // per second while held (bar and heat)
    static constexpr float kDrainRate = -0.1f;    // per second once released
    static constexpr float kIdleSeconds = 15.f;   // countdown to the loss
    static constexpr float kShowTimerAt = 5.f;    // the countdown shows from here down
    static constexpr int kLastLevelWithHint = 7;  // the hint hides at a touch only up to this index

    eng::Ref<eng::GameObject> _bulletTransform;  // the muzzle
    std::shared_ptr<eng::Template> bullet;       // one shot; it moves by itself
    eng::Ref<eng::Image> powerBar;
    eng::Ref<eng::GameObject> powerBarGameobj;
    eng::Ref<eng::GameObject> smokeEffect;
    float weaponRPM = 0.1f;  // seconds between two shots
    eng::Ref<eng::Text> timeCounterText;
    eng::Ref<eng::GameObject> timerGameobj;
    int weaponId = 1;
    std::vector<eng::Ref<eng::GameObject>> weaponParts;
    eng::Ref<eng::GameObject> tutorial;

    // Applies the stored skin to weaponParts (the first-frame step 1).
    void LoadTexture();

    void Start() override;
    void Update() override;

    // Read-outs for tests, bots and the range's props.
    float heat() const { return weaponHeat; }
    float rate() const { return increaseValue; }
    float countdown() const { return timeCounter; }
    float nextShotTime() const { return rateOfFire; }
    bool ended() const { return gameEnd; }
    int shotsFired() const { return shots_; }
    eng::GameObject* barrelObject() const { return barrel.get(); }

private:
    friend void RegisterWorkshopComponents(eng::Registry& r);

    void Fire();
    void EndGame();
    void PowerBar(float Value);
    float Timer();
    void WeaponType(int type, bool isFiring);
    void SetGlow();
    void Shoot();
    void SetActive(const eng::Ref<eng::GameObject>& obj, bool active);
    void ReportOnce(const std::string& key, const std::string& what);

    eng::Ref<eng::Animator> _animator;
    float rateOfFire = 0;
    float increaseValue = 0;
    eng::Ref<eng::GameObject> barrel;
    float weaponHeat = 0;
    float timeCounter = kIdleSeconds;
    bool gameEnd = false;

    int shots_ = 0;
    std::set<std::string> reported_;
};
