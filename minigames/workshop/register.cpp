/*
 * Makes the workshop's components known to the registry under the names that data uses, and binds
 * each data field to a member. It also installs the loader for Weapon assets and the shared
 * meshes. The strings are the contract with the data files, so renaming a C++ member is harmless
 * there while changing a string is not. ReadMask serves the one field that accepts two forms.
 */
#include "minigames/workshop/register.h"

#include "minigames/workshop/glitch_control.h"
#include "minigames/workshop/mod_fitting.h"
#include "minigames/workshop/range_props.h"
#include "minigames/workshop/weapon_asset.h"
#include "minigames/workshop/weapon_control.h"
#include "platform/core/assets.h"
#include "platform/core/layers.h"
#include "platform/core/registry.h"
#include "platform/anim/animator.h"
#include "platform/ui/widgets.h"
#include "minigames/workshop/mod_meshes.h"
#include "weapons/looks.h"

namespace {

// A ray mask in data: a number (bits) or a list of layer names.
std::string ReadMask(const eng::Json& j, uint32_t& out) {
    // The number itself is the mask: 5 selects layers 0 and 2. A negative number fails this test
    // and is reported below as a wrong type.
    if (j.is_number_unsigned() || (j.is_number_integer() && j.get<int64_t>() >= 0)) {
        out = static_cast<uint32_t>(j.get<uint64_t>());
        return {};
    }
    // The returned text is the error; an empty string means success.
    if (!j.is_array()) return "expected a layer mask (a number or a list of layer names), got " + eng::codec::Describe(j);
    // Bits gather in a local, so a bad name halfway through the list leaves out unchanged. An
    // empty list gives a mask of 0.
    uint32_t mask = 0;
    for (const auto& n : j) {
        // An entry that is not a string gets -1 and so shares the error for unknown names.
        const int i = n.is_string() ? eng::Layers::Index(n.get<std::string>()) : -1;
        if (i < 0) return "unknown layer " + eng::codec::Describe(n);
        // Layers 0 and 3 give 1 + 8 = 9; naming a layer twice changes nothing.
        mask |= 1u << i;
    }
    out = mask;
    return {};
}

}  // namespace

void RegisterWorkshopComponents(eng::Registry& r) {
    weapons::RegisterWeaponAssets();
    workshop::RegisterModMeshes();
    // Requests for a Weapon by id are answered by LoadWeaponAsset, which also checks the file's
    // keys.
    eng::Assets::SetResolver<Weapon>(LoadWeaponAsset);

    // LoadTexture is bound as an operation, not a field, so it can be invoked by name besides the
    // call in Start.
    r.Add<WeaponControl>("WeaponControl")
        .Field("_bulletTransform", &WeaponControl::_bulletTransform)
        .Field("bullet", &WeaponControl::bullet)
        .Field("powerBar", &WeaponControl::powerBar)
        .Field("powerBarGameobj", &WeaponControl::powerBarGameobj)
        .Field("smokeEffect", &WeaponControl::smokeEffect)
        .Field("weaponRPM", &WeaponControl::weaponRPM)
        .Field("timeCounterText", &WeaponControl::timeCounterText)
        .Field("timerGameobj", &WeaponControl::timerGameobj)
        .Field("weaponId", &WeaponControl::weaponId)
        .Field("weaponParts", &WeaponControl::weaponParts)
        .Field("tutorial", &WeaponControl::tutorial)
        .Op("LoadTexture", &WeaponControl::LoadTexture);

    // Awake consumes velocity, spread and lifetime, so they must be filled before it runs;
    // changing them later does not alter the flight. The mask is read again on each cast and goes
    // through ReadMask for its two forms.
    r.Add<ShotTracer>("ShotTracer")
        .Field("velocity", &ShotTracer::velocity)
        .Field("spread", &ShotTracer::spread)
        .Field("lifetime", &ShotTracer::lifetime)
        .FieldFn("mask", [](ShotTracer& c, const eng::Json& j, eng::LoadContext&) { return ReadMask(j, c.mask); });
    // Only the settings are bound; the hit counts, the holes and the fallen state stay private to
    // the running target.
    r.Add<RangeTarget>("RangeTarget")
        .Field("hitsToFall", &RangeTarget::hitsToFall)
        .Field("pivot", &RangeTarget::pivot)
        .Field("fallEuler", &RangeTarget::fallEuler)
        .Field("fallTime", &RangeTarget::fallTime)
        .Field("riseDelay", &RangeTarget::riseDelay)
        .Field("hole", &RangeTarget::hole)
        .Field("impact", &RangeTarget::impact)
        .Field("maxHoles", &RangeTarget::maxHoles);
    r.Add<HeatGlow>("HeatGlow")
        .Field("source", &HeatGlow::source)
        .Field("color", &HeatGlow::color)
        .Field("embers", &HeatGlow::embers)
        .Field("embersAt", &HeatGlow::embersAt);
    r.Add<TimedDestroy>("TimedDestroy").Field("seconds", &TimedDestroy::seconds);
    // Both fields must be in place before Awake, where the choice is made once.
    r.Add<WeaponPicker>("WeaponPicker")
        .Field("weapons", &WeaponPicker::weapons)
        .Field("pick", &WeaponPicker::pick);

    r.Add<GamePlay>("GamePlay")
        .Field("_weaponSO", &GamePlay::_weaponSO)
        .Field("weaponStage", &GamePlay::weaponStage);
    // Registered by name alone, with no fields for data to set.
    r.Add<WeaponModControl>("WeaponModControl");
    r.Add<MatchControl>("MatchControl")
        .Field("_weaponSO", &MatchControl::_weaponSO)
        .Field("isPressed", &MatchControl::isPressed)
        .Field("_newMaterial", &MatchControl::_newMaterial)
        .Field("_gamePlay", &MatchControl::_gamePlay);
    r.Add<DragHint>("DragHint")
        .Field("part", &DragHint::part)
        .Field("slot", &DragHint::slot)
        .Field("gamePlay", &DragHint::gamePlay)
        .Field("label", &DragHint::label)
        .Field("travelTime", &DragHint::travelTime)
        .Field("pause", &DragHint::pause);

    r.Add<GlitchControl>("GlitchControl").Field("glitchChance", &GlitchControl::glitchChance);
}
