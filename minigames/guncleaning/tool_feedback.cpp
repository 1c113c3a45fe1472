/*
 * Compares, after each frame's updates, whether this object is the steered tool with whether its
 * effect is emitting, and starts or stops the effect only when the two differ.
 */
#include "minigames/guncleaning/tool_feedback.h"

#include "minigames/guncleaning/gun_clean_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

void ToolFeedback::LateUpdate() {
    eng::ParticleEffect* fx = effect.get();
    if (!fx) return;
    // The search repeats each frame until a steering component is found, then the reference is
    // kept.
    if (!controller) controller = gameObject().scene().FindObjectOfType<GunCleanController>();
    GunCleanController* gc = controller.get();
    const bool active = gc && gc->target.get() == &gameObject() && gc->steering();
    if (active && !fx->isEmitting()) {
        // The tint is taken only at a start, so a texture changed while the effect plays shows at
        // the next start.
        Tint(*fx);
        fx->loop = true;
        fx->Play();
    } else if (!active && fx->isEmitting()) {
        fx->Stop();
    }
}

void ToolFeedback::OnDisable() {
    if (eng::ParticleEffect* fx = effect.get()) fx->Stop();
}

void ToolFeedback::Tint(eng::ParticleEffect& fx) const {
    const eng::SpherePainter* p = painter.get();
    if (!p) return;
    eng::Color avg(0, 0, 0, 1);
    if (const eng::Texture2D* tex = p->blend.texture.get()) {
        // Averages an 8 by 8 grid sampled at cell centres: coordinates run from 0.5/8 = 0.0625 to
        // 7.5/8 = 0.9375, and each sample weighs 1/64.
        constexpr int kSteps = 8;
        for (int y = 0; y < kSteps; ++y)
            for (int x = 0; x < kSteps; ++x) {
                const eng::Color c = tex->Sample({(x + 0.5f) / kSteps, (y + 0.5f) / kSteps});
                avg.r += c.r / (kSteps * kSteps);
                avg.g += c.g / (kSteps * kSteps);
                avg.b += c.b / (kSteps * kSteps);
            }
    } else {
        avg = eng::Color::White();
    }
    const eng::Color& k = p->blend.color;
    fx.startColor = eng::Color(avg.r * k.r, avg.g * k.g, avg.b * k.b, fx.startColor.a);
    fx.endColor = eng::Color(avg.r * k.r, avg.g * k.g, avg.b * k.b, fx.endColor.a);
}
