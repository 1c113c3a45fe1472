// The two phases of the gun-cleaning level. In the sponge phase the player
// steers the sponge (its painter, weaponPtTex, paints the clean look); in the
// spray phase the spray, whose painter paints a skin drawn at random from the
// weapon's skins. Each phase ends when the steering tool has cleared every
// cell of the weapon's grid (see GunCleanController); the end of the spray
// phase wins the level and stores the skin under "WeaponTexture".
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/paint/sphere_painter.h"
#include "platform/render/texture.h"

namespace eng {
class Registry;
}
class GunCleanController;
class WeaponDetail;

class SkinMakingGameController : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "SkinMakingGameController";

    enum class State { start = 0, CleanGamePlay = 1 };

    // The weapon being cleaned (found by SetupData).
    eng::Ref<WeaponDetail> weaponDetail;
    // The painter of the clean look.
    eng::Ref<eng::SpherePainter> weaponPtTex;
    // Whether the active tool is steered.
    State gameplayState = State::start;
    // Cells still to clear in this phase (whole numbers).
    float colliderCount = 0;

    // First frame: SetupData.
    void Start() override;
    // After every per-frame call: steers the tool once play has begun, or
    // waits for the first press that brings the sponge up.
    void LateUpdate() override;

    void SetupData();
    // The end of a phase: the first call hands over to the spray, the second
    // wins the level, later calls only count.
    void DoneClean();
    // Stores the spray's skin under "WeaponTexture".
    void SaveTexture();
    // Reads "WeaponTexture" and writes its texture to the log.
    void LoadTexture();

    // Read-outs for the level's bot and tests.
    int stateCount() const { return currentStateCount; }
    bool playBegun() const { return isStart; }
    const std::shared_ptr<eng::Texture2D>& skin() const { return sprayTexture; }
    eng::GameObject* sponge() const { return spongeGO.get(); }
    eng::GameObject* spray() const { return sprayGO.get(); }

private:
    friend void RegisterGunCleaningComponents(eng::Registry& r);
    bool ShowsHints() const;
    void SetHint(const eng::Ref<eng::GameObject>& hint, bool show);
    void OnSpongeInPlace();
    void OnSprayInPlace();
    std::string Who() const;

    int currentStateCount = 0;
    eng::Ref<eng::GameObject> spongeGO;
    eng::Ref<eng::GameObject> sprayGO;
    eng::Ref<GunCleanController> gunCleanController;
    std::shared_ptr<eng::Texture2D> sprayTexture;
    eng::Ref<eng::GameObject> stage1;
    eng::Ref<eng::GameObject> stage2;
    bool isStart = false;
    bool ready_ = false;  // SetupData found a weapon and a steering component
};
