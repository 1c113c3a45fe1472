// The gun-cleaning level's bot: taps the start button, then steers the
// sponge and afterwards the spray over every cell of the weapon's grid with
// the on-screen joystick only (pointer drags on it), nearest cell first.
#if defined(TA_HAVE_GUNCLEANING)

#include <cmath>
#include <limits>

#include "app/bots/bot_controls.h"
#include "app/bots/level_bot.h"
#include "frame/ui_manager.h"
#include "minigames/guncleaning/gun_clean_controller.h"
#include "minigames/guncleaning/skin_making_game_controller.h"
#include "minigames/guncleaning/weapon_detail.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace {

class GunCleaningBot : public LevelBot {
public:
    void Step(BotContext& bot) override {
        UIManager* ui = UIManager::Instance.get();
        if (!ui) return;
        if (start_.Step(bot, *ui)) return;  // the tap on the start button is also the first press
        auto* smc = eng::FindObjectOfType<SkinMakingGameController>();
        auto* gc = eng::FindObjectOfType<GunCleanController>();
        eng::VirtualJoystick* stick = ui->joyStick.get();
        if (!smc || !gc || !stick || !stick->isActiveAndEnabled()) return;
        if (!JoystickHand::Centre(bot, *stick)) return;
        if (!smc->playBegun()) {  // the sponge is rising (or nobody pressed yet)
            hand_.Release(bot);
            return;
        }
        eng::GameObject* tool = gc->target.get();
        const eng::Vec3* goal = tool ? NextCell(*smc, tool->transform().position(), bot.seed()) : nullptr;
        if (!goal || smc->gameplayState != SkinMakingGameController::State::CleanGamePlay) {
            hand_.Release(bot);
            return;
        }
        const eng::Vec3 from = tool->transform().position();
        eng::Vec2 d{goal->x - from.x, goal->y - from.y};
        const float len = glm::length(d);
        // Full deflection while far; gentler close by so the tool stops on the cell.
        eng::Vec2 axes = len > 1e-6f ? d / len * std::clamp(len / 0.12f, 0.35f, 1.f) : eng::Vec2(0.35f, 0);
        // A horizontal axis of exactly 0 moves nothing at all.
        if (std::fabs(axes.x) < 0.02f) axes.x = axes.x < 0 ? -0.02f : 0.02f;
        hand_.Drive(bot, *stick, axes);
    }

private:
    // The uncleared cell to steer to. Once chosen it is kept until it is
    // cleared (or, should it never be, for a while), so the tool does not
    // dither between two cells at the same distance. The next is the nearest,
    // rows weighing more than columns, so the tool sweeps along rows. The
    // seed picks where each phase starts (the left or the right end, the
    // upper or the lower cells), so seeds play different runs.
    const eng::Vec3* NextCell(const SkinMakingGameController& smc, const eng::Vec3& from, uint64_t seed) {
        const WeaponDetail* wd = smc.weaponDetail.get();
        if (!wd) return nullptr;
        auto open = [](const eng::BoxCollider* box) {
            return box && box->enabled() && box->gameObject().activeInHierarchy();
        };
        if (open(goal_cell_.get()) && ++goal_frames_ < 120) return &goal_;
        float best = std::numeric_limits<float>::infinity();
        const eng::BoxCollider* skip = goal_cell_.get();
        goal_cell_.reset();
        // First goal of a phase: far to one side, so the sweep runs from there.
        const bool first = phase_ != smc.stateCount();
        phase_ = smc.stateCount();
        const eng::Vec3 aim = first ? eng::Vec3(seed % 2 ? 9.f : -9.f, (seed / 2) % 2 ? -9.f : 9.f, from.z) : from;
        for (const auto& ref : wd->colliderList) {
            eng::BoxCollider* box = ref.get();
            if (!open(box) || (box == skip && wd->colliderList.size() > 1)) continue;
            const eng::Vec3 p = box->transform().position();
            const float cost = std::fabs(p.x - aim.x) + 2.5f * std::fabs(p.y - aim.y);
            if (cost < best) {
                best = cost;
                goal_ = p;
                goal_cell_ = box;
            }
        }
        goal_frames_ = 0;
        return goal_cell_ ? &goal_ : nullptr;
    }

    StartTapper start_;
    JoystickHand hand_;
    eng::Vec3 goal_{0, 0, 0};
    eng::Ref<eng::BoxCollider> goal_cell_;
    int goal_frames_ = 0;
    int phase_ = -1;  // the phase the last goal was chosen in
};

}  // namespace

TA_LEVEL_BOT("guncleaning", GunCleaningBot);

#endif  // TA_HAVE_GUNCLEANING
