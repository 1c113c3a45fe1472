// The shooting run's bot: taps the start button, then at every stop takes
// the crosshair under the finger (a press on its collider), drags it until it
// rests on the enemy on the line from the muzzle to the enemy's chest, and
// lifts the finger to fire; it presses and lifts again while the enemy is up.
// With --bot=lose it drags the crosshair away from the first enemy and lifts
// twice (two misses), then waits for the enemy's answer. The seed moves the
// aim point on the chest and the pauses, so runs differ. Input goes through
// the pointer only.
#ifdef TA_HAVE_SHOOTER

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include "app/bots/bot_controls.h"
#include "app/bots/level_bot.h"
#include "frame/ui_manager.h"
#include "minigames/shooter/character_control.h"
#include "minigames/shooter/enemy.h"
#include "minigames/shooter/target_control.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"

namespace {

// Frames to wait after lifting the finger for the burst to land.
constexpr int kBurstWait = 40;
// Frames the crosshair must rest on the enemy before the finger lifts.
constexpr int kSettleFrames = 3;

class ShooterBot : public LevelBot {
  public:
    void Step(BotContext& bot) override {
        UIManager* ui = UIManager::Instance.get();
        if (ui && start_.Step(bot, *ui)) return;
        if (!rng_) rng_.emplace(static_cast<uint32_t>(bot.seed() * 7919u + 17u));
        CharacterControl* cc = eng::FindObjectOfType<CharacterControl>();
        eng::GameObject* crosshair = cc ? cc->target.get() : nullptr;
        TargetControl* tc = crosshair ? crosshair->GetComponent<TargetControl>() : nullptr;
        if (!cc || !tc || !cc->aimMode || !crosshair->activeInHierarchy()) {
            Lift(bot);
            phase_ = Phase::Idle;
            return;
        }
        Enemy* enemy = EnemyOf(*cc);
        if (!enemy) return;
        if (stage_ != cc->stage) NewStop(*cc);
        ++phaseFrames_;
        const float pace = bot.screenSize().y / 40.f;  // pixels per frame while dragging

        if (bot.wantsLoss()) {
            LoseStep(bot, *enemy, *crosshair, *tc, pace);
            return;
        }
        switch (phase_) {
            case Phase::Idle:
                if (phaseFrames_ > pause_) Press(bot, *crosshair);
                break;
            case Phase::Drag: {
                const std::optional<eng::Vec2> goal = GoalPoint(*cc, *enemy, *crosshair);
                if (!goal) break;
                const bool there = MoveTowards(bot, *goal, pace);
                settled_ = there && tc->isHit ? settled_ + 1 : 0;
                if (settled_ >= kSettleFrames) {
                    Lift(bot);
                    Enter(Phase::Wait);
                } else if (phaseFrames_ > 150) {
                    // Not on target after a long drag: let go and start over (the
                    // crosshair stays where it is; this release counts a miss).
                    Lift(bot);
                    Enter(Phase::Idle);
                }
                break;
            }
            case Phase::Wait:
                if (phaseFrames_ > kBurstWait) Enter(Phase::Idle);  // still up: press and fire again
                break;
        }
    }
    bool CanLose() const override { return true; }

  private:
    enum class Phase { Idle, Drag, Wait };

    void Enter(Phase p) {
        phase_ = p;
        phaseFrames_ = 0;
        settled_ = 0;
    }

    void NewStop(const CharacterControl& cc) {
        stage_ = cc.stage;
        std::uniform_real_distribution<float> ux(-0.12f, 0.12f), uy(-0.2f, 0.25f);
        std::uniform_int_distribution<int> up(6, 30);
        aimOffset_ = {ux(*rng_), uy(*rng_), 0};
        pause_ = up(*rng_);
        misses_ = 0;
        Enter(Phase::Idle);
    }

    static Enemy* EnemyOf(const CharacterControl& cc) {
        const int i = cc.stage - 1;
        if (i < 0 || i >= static_cast<int>(cc.Enemy.size())) return nullptr;
        eng::GameObject* go = cc.Enemy[i].get();
        return go ? go->GetComponent<Enemy>() : nullptr;
    }

    static std::optional<eng::Vec2> ScreenOf(const eng::Vec3& world) {
        eng::Camera* cam = eng::Camera::main();
        if (!cam) return std::nullopt;
        const eng::Vec3 s = cam->WorldToScreenPoint(world);
        if (s.z <= 0) return std::nullopt;
        return eng::Vec2{s.x, s.y};
    }

    // The crosshair's collider centre on the screen: a press there takes it.
    void Press(BotContext& bot, const eng::GameObject& crosshair) {
        eng::Vec3 centre = crosshair.transform().position();
        if (auto* c = crosshair.GetComponent<eng::Collider>()) centre = crosshair.transform().TransformPoint(c->center);
        const std::optional<eng::Vec2> p = ScreenOf(centre);
        if (!p) return;
        bot.PointerDown(*p);
        finger_ = *p;
        held_ = true;
        Enter(Phase::Drag);
    }

    void Lift(BotContext& bot) {
        if (!held_) return;
        bot.PointerUp();
        held_ = false;
    }

    bool MoveTowards(BotContext& bot, eng::Vec2 goal, float pace) {
        const eng::Vec2 d = goal - finger_;
        const float len = glm::length(d);
        finger_ = len <= pace ? goal : finger_ + d / len * pace;
        bot.PointerMove(finger_);
        return len <= 2.f;
    }

    // Where the crosshair must rest for the muzzle's line to cross the
    // enemy's chest: that line at the crosshair's depth, on the screen.
    std::optional<eng::Vec2> GoalPoint(const CharacterControl& cc, const Enemy& enemy,
                                       const eng::GameObject& crosshair) const {
        eng::GameObject* muzzle = cc.bulletTransform.get();
        if (!muzzle) return std::nullopt;
        const eng::Vec3 m = muzzle->transform().position();
        const eng::Vec3 chest = enemy.transform().position() + eng::Vec3(0, 1.15f, 0) + aimOffset_;
        const float z = crosshair.transform().position().z;
        const float t = std::abs(chest.z - m.z) > 1e-3f ? (z - m.z) / (chest.z - m.z) : 1.f;
        eng::Vec3 goal = m + (chest - m) * t;
        goal.x = std::clamp(goal.x, TargetControl::kMinX, TargetControl::kMaxX);
        goal.y = std::clamp(goal.y, TargetControl::kMinY, TargetControl::kMaxY);
        return ScreenOf(goal);
    }

    // Two releases off target, then hands off.
    void LoseStep(BotContext& bot, const Enemy& enemy, const eng::GameObject& crosshair, const TargetControl& tc,
                  float pace) {
        if (misses_ >= 2) return;
        switch (phase_) {
            case Phase::Idle:
                if (phaseFrames_ > pause_) Press(bot, crosshair);
                break;
            case Phase::Drag: {
                // Far to the side away from the enemy, low: off every enemy.
                const eng::Vec3 at = crosshair.transform().position();
                const float side = enemy.transform().position().x > 0 ? TargetControl::kMinX : TargetControl::kMaxX;
                const std::optional<eng::Vec2> goal = ScreenOf({side, misses_ == 0 ? 0.4f : 0.8f, at.z});
                if (!goal) break;
                if ((MoveTowards(bot, *goal, pace) || phaseFrames_ > 60) && !tc.isHit) {
                    Lift(bot);
                    ++misses_;
                    Enter(Phase::Wait);
                }
                break;
            }
            case Phase::Wait:
                if (phaseFrames_ > 8) Enter(Phase::Idle);
                break;
        }
    }

    StartTapper start_;
    std::optional<std::mt19937> rng_;
    Phase phase_ = Phase::Idle;
    int phaseFrames_ = 0;
    int settled_ = 0;
    int stage_ = 0;
    int pause_ = 10;
    int misses_ = 0;
    bool held_ = false;
    eng::Vec2 finger_{0, 0};
    eng::Vec3 aimOffset_{0, 0, 0};
};

}  // namespace

TA_LEVEL_BOT("shooter", ShooterBot);

#endif  // TA_HAVE_SHOOTER
