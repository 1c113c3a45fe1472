/*
 * Makes a hologram flicker by running an endless coroutine on the renderer's own material. Awake
 * must have stored that material before Start, which starts no loop without it, so the loop can
 * use it unchecked.
 */
#include "minigames/workshop/glitch_control.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/random.h"

void GlitchControl::Awake() {
    if (auto* mr = GetComponent<eng::MeshRenderer>())
        hologramMaterial = mr->materialInstance();
    else
        eng::log::Error("GlitchControl on '" + gameObject().name() + "': there is no MeshRenderer; nothing glitches");
}

void GlitchControl::Start() {
    if (hologramMaterial) StartRoutine(GlitchLoop());
}

eng::Routine GlitchControl::GlitchLoop() {
    // The routine owns a reference, so the material outlives a replacement on the renderer.
    const std::shared_ptr<eng::Material> m = hologramMaterial;
    for (;;) {
        if (eng::Random::Range(0.f, 1.f) <= glitchChance) {
            const float originalGlowIntensity = m->GetFloat("_GlowIntensity");
            m->SetFloat("_GlitchIntensity", eng::Random::Range(0.07f, 0.1f));
            m->SetFloat("_GlowIntensity", originalGlowIntensity * eng::Random::Range(0.14f, 0.44f));
            ++glitches_;
            co_await eng::WaitForSeconds{eng::Random::Range(0.05f, 0.1f)};
            m->SetFloat("_GlitchIntensity", 0);
            // Writing back the saved value, instead of undoing the factor, keeps the glow from
            // drifting over many glitches.
            m->SetFloat("_GlowIntensity", originalGlowIntensity);
        }
        // Also waited after a glitch, so the next roll then comes 0.15 to 0.2 s after the last.
        co_await glitchLoopWait;
    }
}
