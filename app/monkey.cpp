/*
 * Drives the game with seeded random gestures and keeps a tally of what happened. Each frame is
 * bracketed by two calls: BeforeFrame lets the Hand continue its gesture or start the next, and
 * AfterFrame counts the frame and watches the game state for wins and losses. Independently of the
 * frames, a log sink set up in the constructor counts lines containing "failed". Report turns the
 * counters, the first failure lines and the state at that moment into text.
 */
#include "app/monkey.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "app/bots/bot_controls.h"
#include "app/bots/level_bot.h"
#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "frame/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/ui/joystick.h"
#include "platform/ui/widgets.h"

namespace {
// Caps the stored lines so that a failure repeating on each frame can't fill memory or the report;
// the total goes on counting.
constexpr size_t kKeptFailureLines = 5;
// Begin picks from this table with Int(0, 7), so that range must change along with the eight
// entries.
constexpr eng::Key kMoveKeys[] = {eng::Key::Left, eng::Key::Right, eng::Key::Up, eng::Key::Down,
                                  eng::Key::W,    eng::Key::A,     eng::Key::S,  eng::Key::D};
}  // namespace

// The monkey's fingers: a BotContext (pointer and keys through the real
// input path, scene look-ups) plus the gesture in progress.
class Monkey::Hand final : public BotContext {
  public:
    // The XOR gives this generator a different seed from the one passed to BotContext, while both
    // still follow from the same --seed.
    explicit Hand(uint64_t seed) : BotContext(false, seed), rng_(seed ^ 0x6d6f6e6b6579ULL) {}

    // The position is remembered because PointerUp gets none and releases at the last point used.
    void PointerDown(eng::Vec2 p) override {
        last_ = p;
        eng::InputSystem::Get().SetPointer(true, p);
    }
    void PointerMove(eng::Vec2 p) override {
        last_ = p;
        eng::InputSystem::Get().SetPointer(true, p);
    }
    void PointerUp() override { eng::InputSystem::Get().SetPointer(false, last_); }
    void KeyDown(eng::Key k) override { eng::InputSystem::Get().SetKey(k, true); }
    void KeyUp(eng::Key k) override { eng::InputSystem::Get().SetKey(k, false); }

    // Runs once per frame. With left_ at 8 after Begin, the next eight steps call Continue, and
    // the ninth ends the gesture and begins another. End must come before Begin, which overwrites
    // kind_ and the held keys that End needs for the release.
    void Step(int frame) {
        BeginStep(frame);
        if (left_ > 0) {
            Continue();
            return;
        }
        End();
        Begin();
    }

    // Gestures begun, by kind.
    int taps = 0, holds = 0, drags = 0, sweeps = 0, keys = 0, idles = 0;

  private:
    enum class Kind { Idle, Hold, Drag, Sweep, Keys };

    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }

    // The last pixel is size minus one. std::clamp needs its low bound not above the high one, so
    // the screen must be at least one pixel each way.
    eng::Vec2 Clamp(eng::Vec2 p) const {
        eng::Vec2 s = screenSize();
        return {std::clamp(p.x, 0.f, s.x - 1), std::clamp(p.y, 0.f, s.y - 1)};
    }
    eng::Vec2 Anywhere() {
        eng::Vec2 s = screenSize();
        return {Uniform(0, s.x - 1), Uniform(0, s.y - 1)};
    }
    // A point worth pressing: a usable button, an object that takes pointer
    // events, or anywhere on the screen.
    eng::Vec2 Target() {
        eng::Scene* scene = eng::Scene::Current();
        // Of ten equally likely picks, 0 to 4 try a button, 5 to 7 a collider, and 8 and 9 go
        // anywhere. A button pick that finds no usable button or no screen point falls through to
        // the colliders, and from there to Anywhere, so a point is returned even without a scene.
        const int pick = Int(0, 9);
        if (scene && pick < 5) {
            std::vector<eng::Button*> buttons;
            for (eng::Button* b : scene->FindObjectsOfType<eng::Button>())
                if (b->usable()) buttons.push_back(b);
            if (!buttons.empty())
                if (auto p = ScreenPointOf(buttons[Int(0, static_cast<int>(buttons.size()) - 1)]->gameObject()))
                    return Clamp(*p + eng::Vec2{Uniform(-12, 12), Uniform(-12, 12)});
        }
        if (scene && pick < 8) {
            std::vector<eng::Collider*> colliders = scene->FindObjectsOfType<eng::Collider>();
            if (!colliders.empty())
                if (auto p = ScreenPointOf(colliders[Int(0, static_cast<int>(colliders.size()) - 1)]->gameObject()))
                    return Clamp(*p);
        }
        return Anywhere();
    }
    // Returns the first active joystick or null. Begin uses the pointer within the same step and
    // stores just numbers from it, so nothing dangles if the scene changes during the sweep.
    const eng::VirtualJoystick* ShownJoystick() const {
        eng::Scene* scene = eng::Scene::Current();
        if (!scene) return nullptr;
        for (eng::VirtualJoystick* j : scene->FindObjectsOfType<eng::VirtualJoystick>())
            if (j->isActiveAndEnabled()) return j;
        return nullptr;
    }

    void Begin() {
        // The thresholds are running sums out of 100: 30 tap, 12 hold, 20 drag, 18 sweep, 12 keys
        // and 8 idle.
        const int roll = Int(0, 99);
        if (roll < 30) {  // tap
            ++taps;
            Tap(Target());
            // The inherited Tap is given the whole press, so the kind is Idle and End sends no
            // release of its own; left_ is the pause before the next gesture.
            kind_ = Kind::Idle;
            left_ = Int(1, 12);
        } else if (roll < 42) {  // hold
            ++holds;
            kind_ = Kind::Hold;
            PointerDown(Target());
            left_ = Int(8, 60);
        } else if (roll < 62) {  // drag from a target to somewhere near or far
            ++drags;
            kind_ = Kind::Drag;
            from_ = Target();
            // Half of the drags end anywhere on the screen, the others within 400 pixels of the
            // start on each axis.
            to_ = Int(0, 1) ? Anywhere() : Clamp(from_ + eng::Vec2{Uniform(-400, 400), Uniform(-400, 400)});
            total_ = left_ = Int(6, 60);
            PointerDown(from_);
        } else if (roll < 80) {  // joystick sweep
            ++sweeps;
            kind_ = Kind::Sweep;
            const eng::VirtualJoystick* stick = ShownJoystick();
            std::optional<eng::Vec2> c = stick ? JoystickHand::Centre(*this, *stick) : std::nullopt;
            eng::Vec2 s = screenSize();
            from_ = c ? *c : eng::Vec2{s.x * 0.5f, s.y * Uniform(0.1f, 0.4f)};
            // With a joystick the circle is 0.3 to 1.6 times its radius, so sweeps run both inside
            // the stick's radius and beyond it.
            radius_ = stick && stick->radius() > 0 ? stick->radius() * Uniform(0.3f, 1.6f) : Uniform(60, 300);
            phase_ = Uniform(0, 6.2831853f);
            // The sign sets the direction of turning and the size the number of turns.
            turns_ = Uniform(-3, 3);
            total_ = left_ = Int(20, 100);
            PointerDown(from_);
        } else if (roll < 92) {  // movement keys held
            ++keys;
            kind_ = Kind::Keys;
            held_keys_.clear();
            held_keys_.push_back(kMoveKeys[Int(0, 7)]);
            if (Int(0, 2) == 0) held_keys_.push_back(kMoveKeys[Int(0, 7)]);
            for (eng::Key k : held_keys_) KeyDown(k);
            left_ = Int(5, 60);
        } else {
            ++idles;
            kind_ = Kind::Idle;
            left_ = Int(1, 30);
        }
    }

    void Continue() {
        --left_;
        // Progress from 0 to 1. With total_ at 20 the first call has left_ at 19 and gives 0.05,
        // the last gives 1, so a drag reaches to_ before End releases it. total_ is 0 until the
        // first drag or sweep, hence the guard against dividing by zero.
        const float t = total_ > 0 ? 1.f - static_cast<float>(left_) / static_cast<float>(total_) : 1.f;
        switch (kind_) {
            case Kind::Drag:
                PointerMove(Clamp(from_ + (to_ - from_) * t));
                break;
            case Kind::Sweep: {
                const float a = phase_ + turns_ * 6.2831853f * t;
                PointerMove(Clamp(from_ + eng::Vec2{std::cos(a), std::sin(a)} * radius_));
                break;
            }
            default:
                break;
        }
    }

    // Undoes whatever Begin left pressed, so a gesture starts with no key or pointer held over
    // from the one before.
    void End() {
        switch (kind_) {
            case Kind::Hold:
            case Kind::Drag:
            case Kind::Sweep:
                PointerUp();
                break;
            case Kind::Keys:
                for (eng::Key k : held_keys_) KeyUp(k);
                held_keys_.clear();
                break;
            case Kind::Idle:
                break;
        }
        kind_ = Kind::Idle;
    }

    std::mt19937_64 rng_;
    Kind kind_ = Kind::Idle;
    int left_ = 0, total_ = 0;
    eng::Vec2 from_{0, 0}, to_{0, 0}, last_{0, 0};
    float radius_ = 0, phase_ = 0, turns_ = 0;
    std::vector<eng::Key> held_keys_;
};

Monkey::Monkey(uint64_t seed) : seed_(seed), hand_(std::make_unique<Hand>(seed)) {
    // The sink captures this, so the Monkey must stay at its address, and the destructor has to
    // remove the sink before the members go away.
    sink_ = eng::log::AddSink([this](const eng::LogLine& line) {
        if (line.text.find("failed") == std::string::npos) return;
        ++failures_total_;
        if (failure_lines_.size() < kKeptFailureLines) failure_lines_.push_back(line.text);
    });
}

Monkey::~Monkey() { eng::log::RemoveSink(sink_); }

void Monkey::BeforeFrame() { hand_->Step(frames_); }

void Monkey::AfterFrame() {
    ++frames_;
    GameManager* gm = GameManager::Instance.get();
    const int state = gm ? static_cast<int>(gm->state) : -1;
    // Counts on a change of state, so a win that stays on screen for 100 frames is one win.
    // Without a GameManager the state is -1, and a later Win counts anew.
    if (state != last_state_ && gm) {
        if (gm->state == GameManager::GameState::Win) ++wins_;
        if (gm->state == GameManager::GameState::Dead) ++losses_;
    }
    last_state_ = state;
}

std::string Monkey::Report(int reloads) const {
    const Hand& h = *hand_;
    std::string level = "none";
    if (LevelManager* lm = LevelManager::Instance.get())
        if (const Level* l = lm->playing()) level = "'" + l->shortName() + "'";
    std::string state = "no GameManager";
    std::string panels;
    if (GameManager* gm = GameManager::Instance.get()) state = ToString(gm->state);
    if (UIManager* ui = UIManager::Instance.get()) {
        if (ui->ShowStartPanel()) panels += " start";
        if (ui->ShowWinPanel()) panels += " win";
        if (ui->ShowLosePanel()) panels += " lose";
        if (ui->ShowStorePanel()) panels += " store";
    }
    std::string out;
    out += "monkey: seed " + std::to_string(seed_) + ", " + std::to_string(frames_) + " frames, " +
           std::to_string(failures_total_) + " hook errors\n";
    out += "monkey: gestures: " + std::to_string(h.taps) + " taps, " + std::to_string(h.holds) + " holds, " +
           std::to_string(h.drags) + " drags, " + std::to_string(h.sweeps) + " sweeps, " +
           std::to_string(h.keys) + " key holds, " + std::to_string(h.idles) + " pauses\n";
    out += "monkey: outcomes: " + std::to_string(wins_) + " wins, " + std::to_string(losses_) + " losses, " +
           std::to_string(reloads) + " reloads\n";
    out += "monkey: end state: level " + level + ", state " + state + ", panels:" +
           (panels.empty() ? std::string(" none") : panels) + "\n";
    for (const std::string& line : failure_lines_) out += "monkey: failed: " + line + "\n";
    return out;
}
