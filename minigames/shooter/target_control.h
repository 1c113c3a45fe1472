// The crosshair of the shooting run: dragged under the finger within fixed
// bounds, kept 6 units ahead of the soldier, green while it rests on an
// enemy and red (or the crosshair colour chosen in the shop) elsewhere,
// counting the releases made off target.
//
// The object is tagged "Target" and carries a kinematic body with a trigger
// collider reaching back to the enemy's hit box (layer Crosshair, which pairs
// only with enemies and ragdolls). `isHit` follows the trigger's stay and
// exit reports: a stay of an "Enemy" collider sets it (green, misses to 0), a
// stay of anything else clears it (colours unchanged), an enemy leaving
// clears it (red). Each time the crosshair is shown again it starts off
// target and red, so a stage never inherits the last stage's hit.
//
// Drags follow the shared scheme: at the press the screen depth and the
// offset to the point under the finger (at that depth + 0.05) are taken;
// while dragging the object sits at the point under the finger (at the depth
// itself) plus the offset, x clamped to -1.65..1.65 and y to 0.18..2.8.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class TargetControl : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "TargetControl";

    static constexpr float kAhead = 6.f;  // world z ahead of the player
    static constexpr float kMinX = -1.65f, kMaxX = 1.65f;
    static constexpr float kMinY = 0.18f, kMaxY = 2.8f;
    static constexpr float kPressDepthOffset = 0.05f;

    bool isHit = false;
    eng::Ref<eng::GameObject> crosshair;   // ring model (main colour and "_EmissionColor")
    eng::Ref<eng::GameObject> laserSight;  // beam model (main colour)
    int nullHit = 0;                       // releases off target since the last reset
    eng::Ref<eng::GameObject> tutorial;    // drag hint, hidden at the first drag (optional)
    // The two looks; red and green unless the data says otherwise. At Start a
    // crosshair item selected in the shop (shop::SelectedCrosshairColor)
    // replaces the off-target look; when it lies within kMinGlowContrast (RGB
    // distance) of the on-target look, that becomes white so a hit still shows.
    eng::Color offTargetColor{1, 0, 0, 1};
    eng::Color onTargetColor{0, 1, 0, 1};
    static constexpr float kMinGlowContrast = 0.75f;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnTriggerStay(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

  private:
    void NullHitControl();
    void Paint(const eng::Color& c);

    eng::Vec3 screenPoint{0};
    eng::Vec3 offSet{0};
    eng::Ref<eng::GameObject> player;
};
