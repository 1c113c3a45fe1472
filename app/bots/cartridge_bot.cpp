// The cartridge level's bot: taps to start the powder (the start button's
// press is that tap), taps the lever once the powder has gone, then holds the
// finger down and sweeps it back and forth along the rows of the rack until
// the level is won. Input goes through the pointer only; the scene is read
// to know where things are and when a step is open.
#ifdef TA_HAVE_CARTRIDGE

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/bots/bot_controls.h"
#include "app/bots/level_bot.h"
#include "frame/ui_manager.h"
#include "minigames/cartridge/y_player.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/widgets.h"

namespace {

// Pixels the finger travels per frame while sweeping (about a screen width
// in half a second on a 1080-pixel-wide screen).
constexpr float kSweepSpeed = 36.f;
// Frames to wait for a tap to be taken before tapping again.
constexpr int kRetryFrames = 45;

class CartridgeBot : public LevelBot {
  public:
    void Step(BotContext& bot) override {
        YPlayer* player = eng::FindObjectOfType<YPlayer>();
        if (!player) return;
        ++sinceTap_;
        switch (phase_) {
            case Phase::Powder:
                if (player->i >= 1) {
                    phase_ = Phase::Lever;
                } else if (!player->clicked0 && sinceTap_ > kRetryFrames) {
                    bot.Tap(StartPoint(bot));
                    sinceTap_ = 0;
                }
                break;
            case Phase::Lever:
                if (player->i >= 2) {
                    phase_ = Phase::Sweep;
                } else if (!player->clicked1 && sinceTap_ > kRetryFrames) {
                    if (auto p = LeverPoint()) bot.Tap(*p);
                    sinceTap_ = 0;
                }
                break;
            case Phase::Sweep:
                Sweep(bot);
                break;
        }
    }

  private:
    enum class Phase { Powder, Lever, Sweep };

    // The start button while the start panel shows (its press is also the
    // powder tap), else the middle of the screen.
    static eng::Vec2 StartPoint(BotContext& bot) {
        if (UIManager* ui = UIManager::Instance.get(); ui && ui->ShowStartPanel())
            if (auto p = StartButtonPoint(*ui)) return *p;
        return bot.screenSize() * 0.5f;
    }

    // Where a collider's centre shows through the main camera (the level's).
    static std::optional<eng::Vec2> ColliderPoint(const eng::GameObject& obj) {
        eng::Camera* cam = eng::Camera::main();
        if (!cam) return std::nullopt;
        eng::Vec3 centre = obj.transform().position();
        if (auto* c = obj.GetComponent<eng::Collider>()) centre = obj.transform().TransformPoint(c->center);
        eng::Vec3 s = cam->WorldToScreenPoint(centre);
        if (s.z <= 0) return std::nullopt;
        return eng::Vec2{s.x, s.y};
    }

    static std::optional<eng::Vec2> LeverPoint() {
        eng::Scene* scene = eng::Scene::Current();
        eng::GameObject* lever = scene ? scene->Find("Lever") : nullptr;
        return lever ? ColliderPoint(*lever) : std::nullopt;
    }

    // A serpentine path through the rack's rows, as seen on the screen: each
    // row from one end to the other, a little past its last cartridge. The
    // seed picks the first row (top or bottom) and the side it starts from,
    // so seeds play different sweeps.
    void PlanSweep(uint64_t seed) {
        eng::Scene* scene = eng::Scene::Current();
        if (!scene) return;
        std::vector<eng::Vec2> points;
        for (eng::GameObject* go : scene->objects())
            if (go->CompareTag("Bullet") && go->activeInHierarchy() && !go->destroying())
                if (auto p = ColliderPoint(*go)) points.push_back(*p);
        if (points.empty()) return;
        const bool topFirst = (seed / 2) % 2 == 0;
        std::sort(points.begin(), points.end(), [&](auto& a, auto& b) { return topFirst ? a.y > b.y : a.y < b.y; });
        // Rows: points whose heights lie within a third of the typical gap.
        std::vector<std::vector<eng::Vec2>> rows;
        for (const eng::Vec2& p : points) {
            if (rows.empty() || std::fabs(rows.back().front().y - p.y) > 25.f) rows.emplace_back();
            rows.back().push_back(p);
        }
        path_.clear();
        bool leftToRight = seed % 2 == 0;
        for (auto& row : rows) {
            std::sort(row.begin(), row.end(),
                      [&](auto& a, auto& b) { return leftToRight ? a.x < b.x : a.x > b.x; });
            const float reach = row.size() > 1 ? std::fabs(row[1].x - row[0].x) * 0.5f : 30.f;
            const float dir = leftToRight ? 1.f : -1.f;
            path_.push_back(row.front() - eng::Vec2{dir * reach, 0});
            for (const eng::Vec2& p : row) path_.push_back(p);
            path_.push_back(row.back() + eng::Vec2{dir * reach, 0});
            leftToRight = !leftToRight;
        }
        next_ = 0;
    }

    void Sweep(BotContext& bot) {
        if (path_.empty()) {
            PlanSweep(bot.seed());
            if (path_.empty()) return;
            finger_ = path_.front();
            bot.PointerDown(finger_);
            return;
        }
        // Walk along the path at a steady speed; start over (back and forth)
        // at its end until the level is won.
        float budget = kSweepSpeed;
        while (budget > 0) {
            const eng::Vec2 target = path_[next_];
            const eng::Vec2 d = target - finger_;
            const float len = std::sqrt(d.x * d.x + d.y * d.y);
            if (len <= budget) {
                finger_ = target;
                budget -= len;
                if (++next_ >= path_.size()) {
                    std::reverse(path_.begin(), path_.end());
                    next_ = 0;
                    break;
                }
            } else {
                finger_ += d * (budget / len);
                budget = 0;
            }
        }
        bot.PointerMove(finger_);
    }

    Phase phase_ = Phase::Powder;
    int sinceTap_ = kRetryFrames;  // tap at once in the first step
    std::vector<eng::Vec2> path_;
    size_t next_ = 0;
    eng::Vec2 finger_{0, 0};
};

}  // namespace

TA_LEVEL_BOT("cartridge", CartridgeBot);

#endif  // TA_HAVE_CARTRIDGE
