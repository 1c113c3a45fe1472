#include "platform/runtime/runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/anim/animation_system.h"
#include "platform/anim/register.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/paint/register.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register.h"
#include "platform/render/register.h"
#include "platform/runtime/pointer_events.h"
#include "platform/tween/register.h"
#include "platform/tween/tween.h"
#include "platform/ui/register.h"
#include "platform/ui/ui.h"

namespace eng {

namespace {
constexpr int kMaxFixedStepsPerFrame = 1000;
}  // namespace

void RegisterPlatformComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::Get();
    RegisterRenderComponents(r);
    RegisterPhysicsComponents(r);
    RegisterTweenComponents(r);
    RegisterAnimComponents(r);
    RegisterUiComponents(r);
    RegisterPaintComponents(r);
}

Runtime::Runtime(std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {
    RegisterPlatformComponents();
    scene_ = std::make_unique<Scene>("empty");
    Scene::SetCurrent(scene_.get());
}

Runtime::~Runtime() {
    ResetScene();
    scene_.reset();
    Scene::SetCurrent(nullptr);
}

void Runtime::ResetScene() {
    // Nothing of the old scene may act on the next one.
    TweenEngine::Get().KillAll();
    ResetPointerEvents();
    scene_.reset();
    PhysicsWorld::Get().Clear();
    Scene::SetCurrent(nullptr);
}

Scene& Runtime::NewEmptyScene(const std::string& name) {
    ResetScene();
    scene_ = std::make_unique<Scene>(name);
    Scene::SetCurrent(scene_.get());
    scene_id_.clear();
    return *scene_;
}

bool Runtime::LoadScene(const std::string& id, std::string& error) {
    // Validate first so a broken file leaves the running scene alone.
    std::string err;
    auto doc = data::ReadJson(id, err);
    if (!doc) {
        error = err;
        return false;
    }
    auto problems = ValidateObjects(*doc, data::AssetRoot() + "/" + id + ".json");
    if (!problems.empty()) {
        error.clear();
        for (auto& p : problems) error += p.ToString() + "\n";
        return false;
    }
    ResetScene();
    scene_ = std::make_unique<Scene>(id);
    Scene::SetCurrent(scene_.get());
    scene_id_ = id;
    BuildResult r = data::LoadScene(*scene_, id);
    if (!r.ok()) {
        error = r.Message();
        return false;
    }
    if (onSceneLoaded) onSceneLoaded(*scene_);
    return true;
}

void Runtime::Reload() {
    ++reloads_;
    // A copy: the scene (and the id it holds) goes away first.
    std::string id = scene_->requestedScene().empty() ? scene_id_ : scene_->requestedScene();
    std::string err;
    if (id.empty()) {
        const std::string name = scene_->name();  // a copy: the scene goes away first
        NewEmptyScene(name);
        return;
    }
    if (!LoadScene(id, err)) {
        // The running scene stays; asking again every frame would only repeat the error.
        scene_->CancelReload();
        log::Error("scene reload failed:\n" + err);
    }
}

void Runtime::Frame(float dt) {
    Clock& clock = Clock::Get();
    Scene& scene = *scene_;
    Scene::SetCurrent(&scene);

    // 0. Input of this frame (pressed/released flags hold for the whole frame).
    //    A press the UI keeps to itself (a modal panel is up, or a capturing
    //    button is under it) is captured before any hook can read it.
    InputSystem& input = InputSystem::Get();
    input.BeginFrame(dt);
    if (input.state().pressed && Ui::CapturesPress(scene, input.state().position)) input.CapturePointer();
    // 1. Clock.
    clock.BeginFrame(dt);
    // 2. Start, for every component that has not started (and those created meanwhile).
    scene.RunStartPass();
    // 3. Physics: as many fixed steps as the accumulated time holds.
    clock.fixedAccumulator += clock.deltaTime;
    const double step = clock.fixedDeltaTime;
    std::chrono::steady_clock::duration physics_time{};
    // No more steps than maxFixedTimePerFrame holds (and never more than
    // kMaxFixedStepsPerFrame, whatever the settings): the rest is dropped.
    const double most = std::max(step, static_cast<double>(clock.maxFixedTimePerFrame));
    const int max_steps =
        step > 0 ? static_cast<int>(std::min(std::floor(most / step + 1e-4), static_cast<double>(kMaxFixedStepsPerFrame)))
                 : 0;
    int steps = 0;
    while (step > 0 && steps < max_steps && clock.fixedAccumulator + 1e-9 >= step) {
        ++steps;
        clock.fixedAccumulator -= step;
        clock.inFixedStep = true;
        scene.RunFixedUpdate();
        auto physics_start = std::chrono::steady_clock::now();
        PhysicsWorld::Get().Step(static_cast<float>(step));  // simulate, then trigger/collision callbacks
        physics_time += std::chrono::steady_clock::now() - physics_start;
        clock.inFixedStep = false;
    }
    if (step > 0 && clock.fixedAccumulator >= step) clock.fixedAccumulator = std::fmod(clock.fixedAccumulator, step);
    renderer_->SetPhysicsStepMs(std::chrono::duration<float, std::milli>(physics_time).count());
    // 4. Pointer events over colliders.
    DispatchPointerEvents(scene);
    // 5. Update.
    scene.RunUpdate();
    // 6. Delayed calls and routines waiting for seconds or the next frame.
    scene.scheduler().RunDue();
    // 7. Tweens.
    TweenEngine::Get().Update(clock.deltaTime);
    // 8. Animators pose, particles simulate.
    AnimationStep(scene, clock.deltaTime);
    // 9. LateUpdate.
    scene.RunLateUpdate();
    // 10. Render.
    renderer_->Render(scene);
    // 11. Routines waiting for the end of the frame.
    scene.scheduler().RunEndOfFrame();
    // 12. Deferred destruction; then a reload (or another scene) asked for during the frame.
    scene.FlushDestroyed();
    if (scene.reloadRequested()) Reload();
}

}  // namespace eng
