// The mod fitting: loose parts (WeaponModControl) are dragged onto the
// hologram slots of a weapon (MatchControl); GamePlay counts the fits and
// wins the level at the weapon asset's `stage`.
//
// A part is dragged at the screen depth it had when pressed, its height held
// within 0.2..1.0, and slides back to where it started over 0.2 s at every
// release (every part, whichever was dragged). The last pressed part and its
// tag are class-wide (WeaponModControl::_tag, ::_gameObject) and outlive a
// reload; every slot judges by them. At a release each slot measures its
// height difference to that part; a slot fits it in the next physics step in
// which that very part still stays in its trigger, the finger is up, the tag
// matches the slot's and the difference is below 0.07: the slot takes the
// real material (`_newMaterial`), its first child (smoke) shows, the part
// hides and loses its box collider 0.2 s later, the slot its own at once,
// and GamePlay::weaponStage goes up by one. Slot colours: red while
// something stays in it and the last pressed part has another tag, green
// while the matching one does, yellow (glow 0.1, no glitch) when anything
// leaves. A fitted slot takes no further contacts.
//
// Sound behaviour where a plain reading would go wrong: the height
// difference is unknown (+infinity) until measured and again from every
// press, so no physics step that runs before the measurement can fit with a
// stale or default value; only the part just released is ever fitted, never
// another collider resting in the slot; a press stops that part's running
// return slide, so it does not jump back under the finger.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "minigames/workshop/weapon_asset.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/material.h"

namespace eng {
class GameObject;
class MeshRenderer;
class Registry;
}  // namespace eng

class GamePlay : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "GamePlay";
    std::shared_ptr<Weapon> _weaponSO;
    int weaponStage = 0;  // parts fitted so far

    void Update() override { EndGame(); }

private:
    void EndGame();
    bool reported_ = false;
};

class WeaponModControl : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "WeaponModControl";

    static constexpr float kMinHeight = 0.2f;   // world y while dragged
    static constexpr float kMaxHeight = 1.0f;
    static constexpr float kReturnTime = 0.2f;  // seconds back to the start

    // The tag and object of the part pressed last, for the whole run.
    static std::optional<std::string> _tag;
    static eng::Ref<eng::GameObject> _gameObject;

    void Start() override;
    void Update() override { BackToStartPosition(); }
    void OnMouseDown() override;
    void OnMouseDrag() override;

    const eng::Vec3& start() const { return startPosition; }

private:
    void BackToStartPosition();

    eng::Vec3 screenPoint{0, 0, 0};
    eng::Vec3 offSet{0, 0, 0};
    eng::Vec3 startPosition{0, 0, 0};
};

class MatchControl : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "MatchControl";

    static constexpr float kFitDistance = 0.07f;  // |dy| below this fits
    static constexpr float kStayGlow = 0.8f;
    static constexpr float kLeaveGlow = 0.1f;
    static constexpr eng::Color kRed{1, 0, 0, 1};
    static constexpr eng::Color kGreen{0, 1, 0, 1};
    static constexpr eng::Color kYellow{1, 235.f / 255.f, 4.f / 255.f, 1};

    std::shared_ptr<Weapon> _weaponSO;  // not read here
    bool isPressed = false;
    eng::Ref<GamePlay> _gamePlay;

    void Start() override;
    void Update() override { DistanceControl(); }
    void OnTriggerStay(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

    float distance() const { return distanceY; }
    bool fitted() const { return fitted_; }

private:
    friend void RegisterWorkshopComponents(eng::Registry& r);
    void DistanceControl();
    bool ButtonDown();
    void Fit(eng::Collider& other);
    eng::Material* SlotMaterial();
    void ReportOnce(const std::string& key, const std::string& what);

    eng::Ref<eng::MeshRenderer> _meshRenderer;
    eng::Ref<eng::GameObject> smokeParticle;
    std::shared_ptr<eng::Material> _newMaterial;
    float distanceY = std::numeric_limits<float>::infinity();

    bool fitted_ = false;
    std::set<std::string> reported_;
};

// A ghost of one part that keeps showing the first drag: it glides from the
// part's start to its slot again and again while nothing has been fitted
// and the finger is up (its renderer is off otherwise; `label` goes with it
// once the first part is fitted).
class DragHint : public eng::Component {
public:
    static constexpr const char* kRefTypeName = "DragHint";

    eng::Ref<eng::GameObject> part;
    eng::Ref<eng::GameObject> slot;
    eng::Ref<GamePlay> gamePlay;
    eng::Ref<eng::GameObject> label;
    float travelTime = 1.1f;  // seconds from part to slot
    float pause = 0.7f;       // seconds at the slot before the next glide

    void Start() override;
    void Update() override;

    bool showing() const { return showing_; }

private:
    float t_ = 0;
    float alpha_ = 1;
    bool showing_ = false;
    bool done_ = false;
};
