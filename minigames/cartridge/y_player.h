// The cartridge level: one component runs it from the first tap to the win.
//
// Steps, counted by `i`:
//   0  the first press anywhere starts the powder (Barut's designer tween
//      "1"); 3 s later the stream (Barut's child 5) stops, the powder turns
//      to world (0, -90, 0) in 0.3 s and leaves for world (-50, 0, 0); `i`
//      becomes 1 when it starts to leave.
//   1  a press on the object named "Lever" plays the lever's (Kol) and the
//      upper part's (UstParca) designer tweens. The scene's tween events then
//      call CloseAndOpen, tutorialtext and IncreaseI (once), which opens step 2.
//   2  while the pointer is held, the cartridge under it (tagged "Bullet")
//      drops: it leaves its rack, falls at 10 units/s, is retagged "Untagged"
//      and counted, with a soft vibration. One drop per frame at most.
//   end  from the frame after the 25th drop, every frame: the box's (Kutu)
//      designer tweens play and a new tween takes the lower part (AltParca)
//      to the world origin (delay 2 s, 1 s long) and wins on completion.
//      Playing a designer tween that is playing or finished does nothing;
//      GameManager::Win has no effect after the first call; the tweens die
//      with the scene, so none of them reaches the next level.
//
// Taps and holds are read only while `canControl` is true; the end step runs
// regardless. Missing scene data (short lists, a powder with fewer than six
// children, a "Bullet" without a rigid body, a "Lever" without a box
// collider, no camera) is reported once as an error line naming the object
// and field, and the step goes on without the missing piece.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace eng {
class Registry;
}

class YPlayer : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "YPlayer";

    // Cartridges to drop before the end step starts (`count` above 24).
    static constexpr int kDropsToWin = 25;
    // Length of the ray cast through the pointer, world units.
    static constexpr float kRayLength = 100.f;
    // Speed of a dropped cartridge at the moment it is let go, units/s (down).
    static constexpr float kDropSpeed = 10.f;

    int i = 0;               // the step, 0..2
    int count = 0;           // cartridges dropped in step 2
    bool canControl = true;  // taps and holds are read only while true
    bool clicked0 = false;   // the step-0 tap has been taken
    bool clicked1 = false;   // the lever tap has been taken

    // --- scene operations (bound to designer-tween events and buttons) ---
    // Opens the next step; the scene calls it once the lever has been pulled.
    void IncreaseI();
    // The loose head and case of the chosen type become the whole cartridge.
    void CloseAndOpen();
    // Shows the third tutorial text.
    void tutorialtext();
    void Control(bool b);

    // The cartridge type drawn on the first frame, 0..3 (an index into
    // Mermi, Kovan and Butun); -1 before the first frame.
    int randomValue() const { return randomValue_; }
    // The three lists of the scene, read-only (tests, bots).
    const std::vector<eng::Ref<eng::GameObject>>& heads() const { return Mermi; }
    const std::vector<eng::Ref<eng::GameObject>>& cases() const { return Kovan; }
    const std::vector<eng::Ref<eng::GameObject>>& wholes() const { return Butun; }

    void Start() override;
    void Update() override;

  private:
    friend void RegisterCartridgeComponents(eng::Registry& r);

    void EndStep();
    void Drop(const eng::Ray& ray);
    void PowderTap();
    void LeverTap(const eng::Ray& ray);
    void PowderStreamDone();
    // One entry of a type list, or nullptr (reported once) when the list is short.
    eng::GameObject* Entry(const std::vector<eng::Ref<eng::GameObject>>& list, const char* field) const;
    void SetActive(const eng::Ref<eng::GameObject>& obj, const char* field, bool active) const;
    // Writes an error line naming this object the first time `key` is reported.
    void ReportOnce(const std::string& key, const std::string& what) const;

    int randomValue_ = -1;
    eng::Ref<eng::GameObject> Kol;
    eng::Ref<eng::GameObject> UstParca;
    eng::Ref<eng::GameObject> Barut;
    eng::Ref<eng::GameObject> Kutu;
    eng::Ref<eng::GameObject> AltParca;
    eng::Ref<eng::GameObject> ttxt1;
    eng::Ref<eng::GameObject> ttxt2;
    eng::Ref<eng::GameObject> ttxt3;
    eng::Ref<eng::Camera> TPSCam;
    std::vector<eng::Ref<eng::GameObject>> Mermi;
    std::vector<eng::Ref<eng::GameObject>> Kovan;
    std::vector<eng::Ref<eng::GameObject>> Butun;
    eng::RaycastHit hit;

    mutable std::set<std::string> reported_;
};
