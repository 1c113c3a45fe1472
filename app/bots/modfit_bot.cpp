// The mod fitting's bot: taps the start button, then takes each loose part
// that has not been fitted yet, drags it onto the slot with its tag (steering
// the finger until the part sits on the slot's height), lifts the finger and
// waits for the slot to take it. The level cannot be lost.
#if defined(TA_HAVE_WORKSHOP)

#include <cmath>

#include "app/bots/bot_controls.h"
#include "app/bots/level_bot.h"
#include "frame/ui_manager.h"
#include "minigames/workshop/mod_fitting.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"

namespace {

class ModFitBot : public LevelBot {
public:
    void Step(BotContext& bot) override {
        UIManager* ui = UIManager::Instance.get();
        eng::Camera* cam = eng::Camera::main();
        if (!ui || !cam) return;
        if (start_.Step(bot, *ui)) return;
        switch (phase_) {
            case Phase::Choose: Choose(bot); break;
            case Phase::Drag: Drag(bot, *cam); break;
            case Phase::Wait:
                // The slide back takes 0.2 s; the fit comes in the first physics step after the release.
                if (++frames_ > 30) phase_ = Phase::Choose;
                break;
        }
    }

private:
    enum class Phase { Choose, Drag, Wait };

    static bool Fitted(const eng::GameObject& part) {
        const auto* mr = part.GetComponent<eng::MeshRenderer>();
        return !mr || !mr->enabled();
    }

    void Choose(BotContext& bot) {
        for (auto* mod : eng::Scene::CurrentOrThrow().FindObjectsOfType<WeaponModControl>()) {
            eng::GameObject& part = mod->gameObject();
            if (Fitted(part)) continue;
            for (auto* slot : eng::Scene::CurrentOrThrow().FindObjectsOfType<MatchControl>()) {
                if (slot->fitted() || slot->gameObject().tag() != part.tag()) continue;
                auto at = bot.ScreenPointOf(part);
                if (!at) continue;
                part_ = part;
                slot_ = slot->gameObject();
                finger_ = *at;
                bot.PointerDown(finger_);
                phase_ = Phase::Drag;
                frames_ = 0;
                return;
            }
        }
    }

    void Drag(BotContext& bot, const eng::Camera& cam) {
        eng::GameObject* part = part_.get();
        eng::GameObject* slot = slot_.get();
        if (!part || !slot) {
            bot.PointerUp();
            phase_ = Phase::Choose;
            return;
        }
        // Steer the finger by the part's miss on screen; the drag follows it one frame later.
        const eng::Vec3 want = cam.WorldToScreenPoint(slot->transform().position());
        const eng::Vec3 have = cam.WorldToScreenPoint(part->transform().position());
        const eng::Vec2 miss{want.x - have.x, want.y - have.y};
        const float dy = std::fabs(part->transform().position().y - slot->transform().position().y);
        const float dx = std::fabs(part->transform().position().x - slot->transform().position().x);
        if (++frames_ > 8 && dy < 0.02f && dx < 0.03f) {
            bot.PointerUp();
            phase_ = Phase::Wait;
            frames_ = 0;
            return;
        }
        // A hand moves at most about a fifth of the screen height per frame.
        const float step = bot.screenSize().y * 0.05f;
        const float len = std::hypot(miss.x, miss.y);
        finger_ += len > step ? miss * (step / len) : miss;
        bot.PointerMove(finger_);
        if (frames_ > 240) {  // never got there: let go and start over
            bot.PointerUp();
            phase_ = Phase::Wait;
            frames_ = 0;
        }
    }

    StartTapper start_;
    Phase phase_ = Phase::Choose;
    eng::Ref<eng::GameObject> part_;
    eng::Ref<eng::GameObject> slot_;
    eng::Vec2 finger_{0, 0};
    int frames_ = 0;
};

}  // namespace

TA_LEVEL_BOT("modfit", ModFitBot);

#endif  // TA_HAVE_WORKSHOP
