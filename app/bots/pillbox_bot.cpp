// The pill-box level's bot: taps the start button, then plays with the
// level's own on-screen joystick only (pointer drags on it). It pushes the
// cartridge nearest the mouth from behind into the compartment being filled,
// five into each (which side first follows the seed, so both box orders are
// played), then steers each box that comes up into its outlet's plug, and
// waits for the closing show.
#if defined(TA_HAVE_PILLBOX)

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "app/bots/bot_controls.h"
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
        if (start_.Step(bot, *ui)) return;
        auto* events = eng::FindObjectOfType<BulletEvents>();
        if (!events) return hand_.Release(bot);
        if (!stick_) stick_ = FindStick();
        eng::VirtualJoystick* joy = stick_.get();
        if (!joy || !joy->isActiveAndEnabled()) return hand_.Release(bot);
        if (first_side_ == 0) first_side_ = bot.seed() % 2 ? 1 : -1;
        // A seed-dependent pause before the first move, so each seed plays its own game.
        if (wait_ < static_cast<int>(bot.seed() % 5) * 7) {
            ++wait_;
            return hand_.Release(bot);
        }

        std::optional<eng::Vec2> axes;
        if (eng::GameObject* cubuk = events->Cubuk.get())
            axes = Fill(*events, cubuk->transform());
        else if (DrugBoxControler* box = ActiveBox())
            axes = Steer(*box);
        if (!axes) return hand_.Release(bot);
        hand_.Drive(bot, *joy, *axes);
    }

private:
    static eng::Ref<eng::VirtualJoystick> FindStick() {
        auto* c = eng::FindObjectOfType<CubukControlller>();
        if (c && c->virtualStick) return c->virtualStick;
        for (auto* box : eng::Scene::CurrentOrThrow().FindObjectsOfType<DrugBoxControler>())
            if (box->VirtualStick) return box->VirtualStick;
        return {};
    }
    // --- filling: one piece at a time, pushed from behind into the mouth ---
    // Axes (x: world X, y: world Z) that move the stick towards (gx, gz).
    static eng::Vec2 Towards(const eng::Vec3& from, float gx, float gz, float gain = 0.15f) {
        eng::Vec2 d{gx - from.x, gz - from.z};
        const float len = glm::length(d);
        if (len < 1e-4f) return {0.01f, 0};
        return d / len * std::clamp(len / gain, 0.3f, 1.f);
    }

    struct Side {
        BulletsCounter* counter = nullptr;
        BulletOpenCheck* check = nullptr;
    };
    static Side SideOf(int side) {
        Side s;
        for (auto* c : eng::Scene::CurrentOrThrow().FindObjectsOfType<BulletsCounter>()) {
            const bool right = c->gameObject().name() == "insideBoxCollider_R";
            if (right != (side > 0)) continue;
            s.counter = c;
            eng::GameObject* check = (right ? c->OpenCheckObjectR : c->OpenCheckObjectL).get();
            s.check = check ? check->GetComponent<BulletOpenCheck>() : nullptr;
        }
        return s;
    }
    static bool Full(const Side& s) { return !s.counter || (s.check && s.check->isEnough); }

    // The uncounted piece on the table nearest the mouth, skipping those
    // given up on for now.
    eng::GameObject* PickPiece(int side, const eng::Vec3& home) {
        eng::GameObject* best = nullptr;
        float bestD = 1e9f;
        for (auto* flags : eng::Scene::CurrentOrThrow().FindObjectsOfType<BulletScript>()) {
            if (flags->isCounted) continue;
            eng::GameObject& go = flags->gameObject();
            const eng::Vec3 p = go.transform().position();
            if (std::fabs(p.y - home.y) > 0.3f || std::fabs(p.z - home.z) > 0.95f) continue;  // not on the table
            if (std::fabs(p.x - home.x) > 1.75f) continue;                                   // at a mouth already
            auto skip = skipped_until_.find(go.id().index);
            if (skip != skipped_until_.end() && skip->second > frame_) continue;
            const float d = side * (home.x + side * 1.6f - p.x);  // distance to the mouth
            if (d < bestD) {
                bestD = d;
                best = &go;
            }
        }
        return best;
    }

    std::optional<eng::Vec2> Fill(const BulletEvents&, const eng::Transform& stick) {
        ++frame_;
        const eng::Vec3 p = stick.position();
        if (!have_home_) {
            home_ = p;
            have_home_ = true;
        }
        int side = first_side_;
        if (Full(SideOf(side))) side = -first_side_;
        if (Full(SideOf(side))) return eng::Vec2{0, 0};

        eng::GameObject* piece = target_.get();
        if (!piece || piece->GetComponent<BulletScript>()->isCounted || frame_ - target_since_ > 420 || side != target_side_) {
            if (piece && frame_ - target_since_ > 420) skipped_until_[piece->id().index] = frame_ + 900;
            piece = PickPiece(side, home_);
            target_ = piece;
            target_since_ = frame_;
            target_side_ = side;
            if (!piece) return eng::Vec2{0, 0};
        }
        const eng::Vec3 q = piece->transform().position();
        // The stick's centre can reach about 0.5 either side of the middle;
        // beyond that its end does the pushing.
        const float reach = 0.5f;
        const float laneZ = home_.z + std::clamp(q.z - home_.z, -reach, reach);
        const float behindX = q.x - side * 0.26f;
        const bool behind = side * (q.x - p.x) > 0.12f;
        const bool aligned = std::fabs(p.z - laneZ) < 0.12f;
        if (behind && aligned) {
            // Push through to the mouth, following the piece sideways.
            const float farX = side > 0 ? 0.51f + 0.3f : -2.38f - 0.3f;
            return Towards(p, farX, laneZ, 0.4f);
        }
        if (behind) return Towards(p, behindX, laneZ);
        // On the wrong side: step aside into a free lane, go round, come back.
        const float aside = home_.z + ((q.z - home_.z) > 0 ? -0.5f : 0.5f);
        if (std::fabs(p.z - aside) > 0.1f && std::fabs(p.z - q.z) < 0.55f) return Towards(p, p.x, aside);
        return Towards(p, behindX, p.z);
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

    eng::Ref<eng::VirtualJoystick> stick_;
    int first_side_ = 0;
    StartTapper start_;
    JoystickHand hand_;
    bool have_home_ = false;
    eng::Vec3 home_{0, 0, 0};
    eng::Ref<eng::GameObject> target_;
    int target_since_ = 0;
    int target_side_ = 0;
    int frame_ = 0;
    int wait_ = 0;
    std::map<uint32_t, int> skipped_until_;
};

}  // namespace

TA_LEVEL_BOT("pillbox", PillboxBot);

#endif  // TA_HAVE_PILLBOX
