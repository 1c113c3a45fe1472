/*
 * Keeps the table of bot factories by level name and the parts of BotContext that don't depend on
 * where input goes. Taps and key presses go down at once and are noted here; the next BeginStep
 * releases them.
 */
#include "app/bots/level_bot.h"

#include <algorithm>
#include <map>

#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"

namespace {
std::map<std::string, LevelBotFactory>& Bots() {
    // Built on first use, because bots register during static initialisation, whose order across
    // source files is not fixed.
    static std::map<std::string, LevelBotFactory> bots;
    return bots;
}
}  // namespace

bool RegisterLevelBot(const std::string& level_short_name, LevelBotFactory factory) {
    // A second registration under the same name replaces the first.
    Bots()[level_short_name] = std::move(factory);
    return true;
}

std::unique_ptr<LevelBot> MakeLevelBot(const std::string& level_short_name) {
    auto it = Bots().find(level_short_name);
    return it == Bots().end() ? nullptr : it->second();
}

std::vector<std::string> LevelBotNames() {
    std::vector<std::string> names;
    for (auto& [name, f] : Bots()) names.push_back(name);
    return names;
}

void BotContext::BeginStep(int frame) {
    frame_ = frame;
    // A tap given in step 5 is released at the start of step 6, so the press lasts one frame.
    if (release_pointer_) {
        release_pointer_ = false;
        PointerUp();
    }
    for (eng::Key k : release_keys_) KeyUp(k);
    release_keys_.clear();
}

void BotContext::Tap(eng::Vec2 screen) {
    PointerDown(screen);
    release_pointer_ = true;
}

void BotContext::PressKey(eng::Key key) {
    KeyDown(key);
    release_keys_.push_back(key);
}

eng::GameObject* BotContext::Find(std::string_view name) const {
    eng::Scene* scene = eng::Scene::Current();
    return scene ? scene->Find(name) : nullptr;
}

eng::Vec2 BotContext::screenSize() const {
    return {static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height())};
}

std::optional<eng::Vec2> BotContext::ScreenPointOf(const eng::GameObject& object) const {
    // A UI rectangle is checked first, as it needs no camera.
    if (const eng::UIRect* rect = object.GetComponent<eng::UIRect>()) return rect->screenRect().center();
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return std::nullopt;
    eng::Vec3 p = cam->WorldToScreenPoint(object.transform().position());
    if (p.z <= 0) return std::nullopt;  // behind the camera
    return eng::Vec2{p.x, p.y};
}
