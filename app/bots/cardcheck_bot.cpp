// The card-check level's bot: taps "Tap to play", then, each time a person
// stands at the counter and the level takes an answer, reads their card (the
// judged character's Police flag is what its card face shows) and taps the
// matching button: "True" for police, "False" otherwise. With --bot=lose it
// answers wrong on purpose. Input goes through the pointer only; the scene is
// read to know where the buttons show and when an answer is taken. The seed
// sets how long the bot looks at each card, so runs differ by seed (and the
// level's queue order follows the seed too).
#ifdef TA_HAVE_CARDCHECK

#include <optional>

#include "app/bots/bot_controls.h"
#include "app/bots/level_bot.h"
#include "frame/ui_manager.h"
#include "minigames/cardcheck/yc_npc.h"
#include "minigames/cardcheck/yc_player.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"

namespace {

class CardCheckBot : public LevelBot {
  public:
    void Step(BotContext& bot) override {
        if (UIManager* ui = UIManager::Instance.get(); ui && starter_.Step(bot, *ui)) return;
        YCPlayer* player = eng::FindObjectOfType<YCPlayer>();
        if (!player) return;
        if (!player->canControl) {
            looking_ = -1;
            return;
        }
        // A person has just arrived: look at the card for a moment first.
        if (looking_ < 0) looking_ = ReadingFrames(bot, player->i);
        if (looking_-- > 0) return;
        const YCNPC* npc = player->CharacterAt(player->i);
        if (!npc) return;
        const bool police = npc->Police;
        const bool sayPolice = bot.wantsLoss() ? !police : police;
        if (auto p = ButtonPoint(sayPolice ? "True" : "False")) bot.Tap(*p);
        looking_ = kRetryFrames;  // if the tap was not taken, try again after a while
    }
    bool CanLose() const override { return true; }

  private:
    static constexpr int kRetryFrames = 30;

    // Frames spent reading a card: 12 to 40, by seed and by person.
    static int ReadingFrames(const BotContext& bot, int person) {
        const uint64_t h = (bot.seed() * 2654435761u + static_cast<uint64_t>(person) * 40503u) >> 7;
        return 12 + static_cast<int>(h % 29);
    }

    // Where a button's collider centre shows through the main camera (the level's).
    static std::optional<eng::Vec2> ButtonPoint(const char* name) {
        eng::Scene* scene = eng::Scene::Current();
        eng::GameObject* button = scene ? scene->Find(name) : nullptr;
        eng::Camera* cam = eng::Camera::main();
        if (!button || !cam) return std::nullopt;
        eng::Vec3 centre = button->transform().position();
        if (auto* c = button->GetComponent<eng::Collider>()) centre = button->transform().TransformPoint(c->center);
        const eng::Vec3 s = cam->WorldToScreenPoint(centre);
        if (s.z <= 0) return std::nullopt;
        return eng::Vec2{s.x, s.y};
    }

    StartTapper starter_;
    int looking_ = -1;
};

}  // namespace

TA_LEVEL_BOT("cardcheck", CardCheckBot);

#endif  // TA_HAVE_CARDCHECK
