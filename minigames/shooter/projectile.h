// A self-moving bullet for the shooting run's templates: flies along its own
// forward axis at `speed`, without gravity, for at most `lifetime` seconds,
// and at its first contact leaves `impactEffect` (a spark template) at the
// contact point and goes away. The object needs a dynamic Rigidbody and a
// small collider; its layer keeps it off its own side's colliders.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/math.h"

#include "platform/core/builder.h"
#include "platform/core/component.h"

class Projectile : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "Projectile";

    float speed = 24.f;      // units/s along local +Z
    float lifetime = 3.f;    // seconds before it is removed unhit
    std::shared_ptr<eng::Template> impactEffect;  // optional, spawned at the hit
    float impactLifetime = 1.f;  // seconds the spark object lives

    bool hit() const { return hit_; }

    void Start() override;
    void OnCollisionEnter(const eng::Collision& c) override;

  private:
    bool hit_ = false;
};

// The soldier's look as plain data, applied in one place at creation: each
// list of renderers takes its colour (a copy of its material in that main
// colour, shared by every part of that material and colour, also across
// bodies, so they draw together). The shop (or the level data) picks the colours.
class UniformColors : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "UniformColors";

    eng::Color uniformColor{0.33f, 0.42f, 0.24f, 1};
    eng::Color vestColor{0.22f, 0.27f, 0.17f, 1};
    eng::Color skinColor{0.93f, 0.72f, 0.56f, 1};
    eng::Color helmetColor{0.27f, 0.34f, 0.2f, 1};
    eng::Color bootColor{0.16f, 0.13f, 0.11f, 1};
    std::vector<eng::Ref<eng::GameObject>> uniform, vest, skin, helmet, boots;
    // The player's soldier: take the colours of the outfit chosen in the store.
    bool wearSelected = false;

    // Colours every listed part (called at creation; again after a change).
    void Apply();
    void Awake() override { Apply(); }
};

// Shows `hint` while this object is active (the crosshair while the soldier
// aims) until the player has dismissed it once: a hint found hidden when the
// object goes inactive stays hidden from then on.
class ShowWhileActive : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "ShowWhileActive";

    eng::Ref<eng::GameObject> hint;

    void OnEnable() override;
    void OnDisable() override;

  private:
    bool dismissed_ = false;
};
