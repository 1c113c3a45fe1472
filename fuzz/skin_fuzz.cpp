// The stored weapon skin ("WeaponTexture"): the record reader and the
// resolver behind it, also read back through the preference store as the
// levels that wear the skin do.
#include "fuzz/fuzz_support.h"
#include "platform/services/preferences.h"
#include "weapons/stored_skin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    weapons::ReadSkinRecord(text, &why);
    weapons::ResolveSkinRecord(text, &why);
    eng::Preferences::Get().SetString(weapons::kWeaponTextureKey, text);
    weapons::LoadStoredSkin(&why);
    return 0;
}
