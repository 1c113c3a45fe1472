/*
 * Tells the registry how scene data becomes this mini-game's components: field names are bound to
 * members, and op names to methods that can be called by name. Most values go straight into a
 * member of matching type. The steering component's layer mask instead passes through
 * ReadLayerMask, which accepts several spellings and reports bad data as text, where an empty
 * string means success.
 */
#include "minigames/guncleaning/register.h"

#include <nlohmann/json.hpp>

#include "minigames/guncleaning/cleaning_progress.h"
#include "minigames/guncleaning/gun_clean_controller.h"
#include "minigames/guncleaning/skin_making_game_controller.h"
#include "minigames/guncleaning/tool_feedback.h"
#include "minigames/guncleaning/weapon_detail.h"
#include "platform/core/layers.h"
#include "platform/core/registry.h"
#include "weapons/looks.h"

namespace {

// A layer mask in data: a number (bits), a layer name, or a list of names.
std::string ReadLayerMask(const eng::Json& j, uint32_t& out) {
    // Turns one name into one bit and ORs it into the mask, so a layer with index 3 adds 8. The
    // negative index is rejected before the shift, because shifting by a negative count is
    // undefined in C++.
    auto layer = [](const eng::Json& name, uint32_t& mask) -> std::string {
        if (!name.is_string()) return "expected a layer name, got " + eng::codec::Describe(name);
        const int i = eng::Layers::Index(name.get<std::string>());
        if (i < 0) return "unknown layer '" + name.get<std::string>() + "'";
        mask |= 1u << i;
        return {};
    };
    // The JSON library's integer test is also true for unsigned values, so the unsigned kind is
    // asked for separately to pick the type to read. A fraction such as 2.5 matches neither test
    // and ends in the "expected a layer mask" error.
    if (j.is_number_integer() || j.is_number_unsigned()) {
        // 32 bits, written as unsigned or as a signed int (-1: every layer).
        const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= 0xffffffffull
                                                 : j.get<int64_t>() >= -2147483648ll && j.get<int64_t>() <= 0xffffffffll;
        if (!fits) return "a layer mask has 32 bits, got " + eng::codec::Describe(j);
        // Widening to 64 bits and cutting back to 32 keeps the low bits of a negative number: -1
        // becomes 0xffffffff and -2147483648 becomes 0x80000000.
        out = static_cast<uint32_t>(j.is_number_unsigned() ? j.get<uint64_t>() : static_cast<uint64_t>(j.get<int64_t>()));
        return {};
    }
    // Names are gathered in a local mask, so a bad name leaves the caller's value untouched.
    uint32_t mask = 0;
    if (j.is_string()) {
        std::string err = layer(j, mask);
        if (err.empty()) out = mask;
        return err;
    }
    if (!j.is_array()) return "expected a layer mask (a number, a layer name or a list of names), got " +
                               eng::codec::Describe(j);
    // The first bad entry ends the read with its error. Repeated names do no harm under OR, and an
    // empty list gives mask 0. Names with indices 0 and 3 give 1 | 8 = 9.
    for (const auto& n : j) {
        std::string err = layer(n, mask);
        if (!err.empty()) return err;
    }
    out = mask;
    return {};
}

}  // namespace

void RegisterGunCleaningComponents(eng::Registry& r) {
    weapons::RegisterWeaponAssets();

    using SMGC = SkinMakingGameController;
    eng::EnumNames::Register<SMGC::State>({{"start", 0}, {"CleanGamePlay", 1}});

    r.Add<WeaponDetail>("WeaponDetail")
        .Field("colliderParentGO", &WeaponDetail::colliderParentGO)
        .Field("colliderList", &WeaponDetail::colliderList)
        .Field("maxVector", &WeaponDetail::maxVector)
        .Field("MinVector", &WeaponDetail::MinVector)
        .Field("cleanTexture", &WeaponDetail::cleanTexture)
        .Field("skinTexture", &WeaponDetail::skinTexture)
        .Op("ColliderSetup", &WeaponDetail::ColliderSetup)
        .Op("OpenAllCollider", &WeaponDetail::OpenAllCollider);
    r.Add<WeaponPaint>("WeaponPaint");

    r.Add<GunCleanController>("GunCleanController")
        .FieldFn("mask", [](GunCleanController& c, const eng::Json& j,
                            eng::LoadContext&) { return ReadLayerMask(j, c.mask); })
        .Field("target", &GunCleanController::target)
        .Field("mZCoord", &GunCleanController::mZCoord)
        .Field("joyStick", &GunCleanController::joyStick)
        .Field("currentX", &GunCleanController::currentX)
        .Field("currentY", &GunCleanController::currentY)
        .Field("force", &GunCleanController::force);

    // Several of these members are private; naming them here compiles only because the class
    // declares this function a friend.
    r.Add<SMGC>("SkinMakingGameController")
        .Field("weaponDetail", &SMGC::weaponDetail)
        .Field("spongeGO", &SMGC::spongeGO)
        .Field("sprayGO", &SMGC::sprayGO)
        .Field("weaponPtTex", &SMGC::weaponPtTex)
        .Field("gunCleanController", &SMGC::gunCleanController)
        .Field("gameplayState", &SMGC::gameplayState)
        .Field("colliderCount", &SMGC::colliderCount)
        .Field("sprayTexture", &SMGC::sprayTexture)
        .Field("stage1", &SMGC::stage1)
        .Field("stage2", &SMGC::stage2)
        .Op("SetupData", &SMGC::SetupData)
        .Op("DoneClean", &SMGC::DoneClean)
        .Op("SaveTexture", &SMGC::SaveTexture)
        .Op("LoadTexture", &SMGC::LoadTexture);

    r.Add<CleaningProgress>("CleaningProgress")
        .Field("controller", &CleaningProgress::controller)
        .Field("fill", &CleaningProgress::fill)
        .Field("bar", &CleaningProgress::bar);

    r.Add<ToolFeedback>("ToolFeedback")
        .Field("effect", &ToolFeedback::effect)
        .Field("controller", &ToolFeedback::controller)
        .Field("painter", &ToolFeedback::painter);
}
