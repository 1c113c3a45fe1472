// The pill-box level's bot: taps the start button, then plays with the
// level's own on-screen joystick only (pointer drags on it). It sweeps the
// stick across the table in lanes to push five cartridges into each
// compartment (which side first follows the seed, so both box orders are
// played), then steers each box that comes up into its outlet's plug, and
// waits for the closing show.
#if defined(TA_HAVE_PILLBOX)

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/bots/level_bot.h"
#include "frame/ui_manager.h"
#include "minigames/pillbox/bullet_events.h"
#include "minigames/pillbox/counting.h"
#include "minigames/pillbox/steering.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/ui/joystick.h"
#include "platform/ui/widgets.h"

namespace {

class PillboxBot : public LevelBot {
public:
    void Step(BotContext& bot) override {
        UIManager* ui = UIManager::Instance.get();
        if (!ui) return;
        if (ui->ShowStartPanel()) {
            if (++since_tap_ > 20 || since_tap_ == 0) TapStart(bot, *ui);
            return;
        }
        auto* events = eng::FindObjectOfType<BulletEvents>();
        if (!events) return Release(bot);
        if (!stick_) stick_ = FindStick();
        eng::VirtualJoystick* joy = stick_.get();
        if (!joy || !joy->isActiveAndEnabled()) return Release(bot);
        if (first_side_ == 0) first_side_ = bot.seed() % 2 ? 1 : -1;

        std::optional<eng::Vec2> axes;
        if (eng::GameObject* cubuk = events->Cubuk.get())
            axes = Fill(*events, cubuk->transform());
        else if (DrugBoxControler* box = ActiveBox())
            axes = Steer(*box);
        if (!axes) return Release(bot);
        Drive(bot, *joy, *axes);
    }

private:
    // --- joystick ---
    void Drive(BotContext& bot, const eng::VirtualJoystick& joy, eng::Vec2 axes) {
        const std::optional<eng::Vec2> centre = Centre(bot, joy);
        if (!centre) return;
        if (!held_) {  // take the joystick at its centre; steer from the next frame
            bot.PointerDown(*centre);
            held_ = true;
            return;
        }
        const float radius = joy.radius() > 0 ? joy.radius() * joy.handleRange : 100.f;
        bot.PointerMove(*centre + axes * radius);
    }
    void Release(BotContext& bot) {
        if (!held_) return;
        bot.PointerUp();
        held_ = false;
    }
    std::optional<eng::Vec2> Centre(BotContext& bot, const eng::VirtualJoystick& joy) {
        if (joy.isHeld()) return joy.backgroundCenter();
        if (eng::UIRect* bg = joy.background.get()) return bot.ScreenPointOf(bg->gameObject());
        return bot.ScreenPointOf(joy.gameObject());
    }
    static eng::Ref<eng::VirtualJoystick> FindStick() {
        auto* c = eng::FindObjectOfType<CubukControlller>();
        if (c && c->virtualStick) return c->virtualStick;
        for (auto* box : eng::Scene::CurrentOrThrow().FindObjectsOfType<DrugBoxControler>())
            if (box->VirtualStick) return box->VirtualStick;
        return {};
    }
    void TapStart(BotContext& bot, UIManager& ui) {
        since_tap_ = 0;
        eng::GameObject* panel = ui.startPanel.get();
        if (!panel) return;
        for (eng::Button* b : panel->GetComponentsInChildren<eng::Button>())
            for (const eng::BoundCall& call : b->onClick)
                if (call.op == "StartButtonDo" && b->usable())
                    if (auto p = bot.ScreenPointOf(b->gameObject())) {
                        bot.Tap(*p);
                        return;
                    }
    }

    // --- filling: lanes swept towards the side being filled ---
    // Axes (x: world X, y: world Z) that move the stick towards `goal`.
    static eng::Vec2 Towards(const eng::Vec3& from, float gx, float gz, float gain = 0.12f) {
        eng::Vec2 d{gx - from.x, gz - from.z};
        const float len = glm::length(d);
        if (len < 1e-4f) return {0.01f, 0};
        return d / len * std::clamp(len / gain, 0.25f, 1.f);
    }

    struct Side {
        BulletsCounter* counter = nullptr;
        BulletOpenCheck* check = nullptr;
        float mouthX = 0;  // world X of the compartment's mouth
    };
    Side SideOf(int side) const {
        Side s;
        for (auto* c : eng::Scene::CurrentOrThrow().FindObjectsOfType<BulletsCounter>()) {
            const bool right = c->gameObject().name() == "insideBoxCollider_R";
            if (right != (side > 0)) continue;
            s.counter = c;
            s.check = (right ? c->OpenCheckObjectR : c->OpenCheckObjectL)->GetComponent<BulletOpenCheck>();
            s.mouthX = s.check ? s.check->transform().position().x : c->transform().position().x;
        }
        return s;
    }
    static bool Full(const Side& s) { return !s.counter || (s.check && s.check->isEnough); }

    std::optional<eng::Vec2> Fill(const BulletEvents& events, const eng::Transform& stick) {
        const eng::Vec3 p = stick.position();
        if (!have_home_) {
            home_ = p;
            have_home_ = true;
        }
        int side = first_side_;
        Side s = SideOf(side);
        if (Full(s)) {
            side = -first_side_;
            s = SideOf(side);
        }
        if (Full(s)) return eng::Vec2{0, 0};
        (void)events;
        // A sweep: back to the middle in the current lane, across to the lane,
        // then all the way towards the mouth; next lane.
        static constexpr float kLanes[] = {0.0f, 0.42f, -0.42f, 0.2f, -0.2f};
        const float lane = home_.z + kLanes[lane_ % std::size(kLanes)];
        const float farX = side > 0 ? 0.51f : -2.38f;
        switch (phase_) {
            case Phase::Back: {
                // Stay in the old lane while moving back, so the pushed pieces are left alone.
                if (std::fabs(p.x - home_.x) < 0.08f) phase_ = Phase::Lane;
                return Towards(p, home_.x, p.z);
            }
            case Phase::Lane: {
                if (std::fabs(p.z - lane) < 0.05f) {
                    phase_ = Phase::Push;
                    push_frames_ = 0;
                }
                return Towards(p, home_.x, lane);
            }
            case Phase::Push: {
                ++push_frames_;
                const bool there = std::fabs(p.x - farX) < 0.02f;
                if (there) ++at_end_;
                if (at_end_ > 25 || push_frames_ > 240) {
                    at_end_ = 0;
                    ++lane_;
                    phase_ = Phase::Back;
                }
                return Towards(p, farX + (side > 0 ? 0.2f : -0.2f), lane, 0.3f);
            }
        }
        return eng::Vec2{0, 0};
    }

    // --- the boxes ---
    static DrugBoxControler* ActiveBox() {
        for (auto* box : eng::Scene::CurrentOrThrow().FindObjectsOfType<DrugBoxControler>())
            if (box->enabled() && !box->docked()) return box;
        return nullptr;
    }
    // The plug nearest the box's docking point.
    static const eng::GameObject* PlugFor(const DrugBoxControler& box) {
        const eng::Transform* dock = box.BulletBoxTransform.get();
        if (!dock) return nullptr;
        const eng::GameObject* best = nullptr;
        float bestD = 1e9f;
        for (eng::GameObject* go : eng::Scene::CurrentOrThrow().objects()) {
            if (go->destroying() || go->name() != kAvoiderName || !go->activeInHierarchy()) continue;
            const float d = glm::length(go->transform().position() - dock->position());
            if (d < bestD) {
                bestD = d;
                best = go;
            }
        }
        return best;
    }
    std::optional<eng::Vec2> Steer(const DrugBoxControler& box) {
        const eng::GameObject* plug = PlugFor(box);
        if (!plug) return eng::Vec2{0, 0};
        const eng::Vec3 b = box.transform().position();
        const eng::Vec3 g = plug->transform().position();
        // Line up under the plug first, then rise into it.
        eng::Vec2 d{g.x - b.x, 0};
        d.y = std::fabs(d.x) < 0.15f ? g.y - b.y : std::min(g.y - 0.9f - b.y, 0.f);
        const float len = glm::length(d);
        if (len < 1e-4f) return eng::Vec2{0, 1};
        return d / len * std::clamp(len / 0.25f, 0.3f, 1.f);
    }

    enum class Phase { Back, Lane, Push };
    eng::Ref<eng::VirtualJoystick> stick_;
    int first_side_ = 0;
    int since_tap_ = -1;
    bool held_ = false;
    bool have_home_ = false;
    eng::Vec3 home_{0, 0, 0};
    Phase phase_ = Phase::Lane;
    int lane_ = 0;
    int push_frames_ = 0;
    int at_end_ = 0;
};

}  // namespace

TA_LEVEL_BOT("pillbox", PillboxBot);

#endif  // TA_HAVE_PILLBOX
