/*
 * Connects the animation components to stored data: which JSON keys an Animator or ParticleEffect
 * accepts, how each is read, and which particle operations can be called by name. A field reader
 * returns an empty string on success and a message on failure, which the object builder turns into
 * a load error. The resolver installed here lets Assets turn an id into a parsed
 * AnimatorController on first use, after which the cached one is shared.
 */
#include "platform/anim/register.h"

#include "platform/anim/animator.h"
#include "platform/anim/particle_effect.h"
#include "platform/core/assets.h"
#include "platform/core/registry.h"
#include "platform/data/asset_db.h"

namespace eng {

namespace {

// A particle setting read from data: marked, so a preset leaves it alone.
template <class M>
std::function<std::string(ParticleEffect&, const Json&, LoadContext&)> Setting(std::string name, M ParticleEffect::*m) {
    // Name and member pointer are captured by value because the registry keeps this reader long
    // after Setting has returned.
    return [name, m](ParticleEffect& p, const Json& j, LoadContext& ctx) {
        std::string err = FieldCodec<M>::Read(j, ctx, p.*m);
        // Keys arrive in the JSON object's sorted order, so "burst" is read before "preset" and
        // "rate" after it. Without the mark, the preset would overwrite the burst just read. A
        // failed read sets no mark.
        if (err.empty()) p.MarkSet(name);
        return err;
    };
}

std::function<std::string(Animator&, const Json&, LoadContext&)> InlineKey(std::string key) {
    return [key](Animator& a, const Json& j, LoadContext&) -> std::string {
        // This and the check in the "controller" reader cover both orders. In sorted order "clips"
        // comes before "controller", so that pair is refused there, while "controller" followed by
        // "states" is refused here.
        if (a.controller() && !a.hasInlineController())
            return "give either \"controller\" or inline states and clips, not both";
        return a.InlineController().ReadKey(key, j);
    };
}

}  // namespace

void RegisterAnimComponents(Registry& r) {
    Assets::SetResolver<AnimatorController>(
        [](const std::string& id, std::string& err) -> std::shared_ptr<AnimatorController> {
            auto doc = data::ReadJson(id, err);
            if (!doc) return nullptr;
            // The parser's message goes into its own string so that the id can be put in front of
            // it. When ReadJson fails, its message in err is passed on as it is.
            std::string e;
            auto c = AnimatorController::FromJson(*doc, e);
            if (!c) err = "animator '" + id + "': " + e;
            return c;
        });

    r.Add<Animator>("Animator")
        .Field("speed", &Animator::speed)
        .FieldFn("controller",
                 [](Animator& a, const Json& j, LoadContext& ctx) -> std::string {
                     if (a.hasInlineController()) return "give either \"controller\" or inline states and clips, not both";
                     // Read into a local first, so a failed read leaves the animator's present
                     // controller in place.
                     std::shared_ptr<AnimatorController> c;
                     std::string err = FieldCodec<std::shared_ptr<AnimatorController>>::Read(j, ctx, c);
                     if (err.empty()) a.SetController(c);
                     return err;
                 })
        .FieldFn("parameters", InlineKey("parameters"))
        .FieldFn("crossfade", InlineKey("crossfade"))
        .FieldFn("states", InlineKey("states"))
        .FieldFn("clips", InlineKey("clips"));

    using P = ParticleEffect;
    r.Add<ParticleEffect>("ParticleEffect")
        .FieldFn("preset",
                 [](P& p, const Json& j, LoadContext&) -> std::string {
                     if (!j.is_string()) return "expected a preset name, got " + codec::Describe(j);
                     if (p.ApplyPreset(j.get<std::string>())) return {};
                     // Joins the names with a comma before each but the first, so the error shows
                     // the author of the data what can be chosen.
                     std::string all;
                     for (auto& n : P::PresetNames()) all += (all.empty() ? "" : ", ") + n;
                     return "unknown preset '" + j.get<std::string>() + "' (one of: " + all + ")";
                 })
        .FieldFn("playOnAwake", Setting("playOnAwake", &P::playOnAwake))
        .FieldFn("loop", Setting("loop", &P::loop))
        .FieldFn("duration", Setting("duration", &P::duration))
        .FieldFn("rate", Setting("rate", &P::rate))
        .FieldFn("burst", Setting("burst", &P::burst))
        .FieldFn("maxParticles", Setting("maxParticles", &P::maxParticles))
        .FieldFn("lifetime", Setting("lifetime", &P::lifetime))
        .FieldFn("lifetimeVariance", Setting("lifetimeVariance", &P::lifetimeVariance))
        .FieldFn("speed", Setting("speed", &P::speed))
        .FieldFn("speedVariance", Setting("speedVariance", &P::speedVariance))
        .FieldFn("spread", Setting("spread", &P::spread))
        .FieldFn("direction", Setting("direction", &P::direction))
        .FieldFn("shapeRadius", Setting("shapeRadius", &P::shapeRadius))
        .FieldFn("gravity", Setting("gravity", &P::gravity))
        .FieldFn("drag", Setting("drag", &P::drag))
        .FieldFn("startSize", Setting("startSize", &P::startSize))
        .FieldFn("endSize", Setting("endSize", &P::endSize))
        .FieldFn("startColor", Setting("startColor", &P::startColor))
        .FieldFn("endColor", Setting("endColor", &P::endColor))
        .FieldFn("palette", Setting("palette", &P::palette))
        .FieldFn("additive", Setting("additive", &P::additive))
        .FieldFn("worldSpace", Setting("worldSpace", &P::worldSpace))
        .FieldFn("seed", Setting("seed", &P::seed))
        .Op("Play", &P::Play)
        .Op("Stop", &P::StopOp)
        .Op("Clear", &P::Clear)
        .Op("Emit", &P::Emit);
}

}  // namespace eng
