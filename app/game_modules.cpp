// The one place where the executable names its game modules. Each is a
// library game_<name> whose register.h declares its Register...Components;
// app/CMakeLists.txt defines TA_HAVE_<NAME> for each library that exists, so
// the game builds while a mini-game is still missing.
#include "app/game_modules.h"

#include "frame/register.h"
#include "platform/core/registry.h"
#include "platform/runtime/runtime.h"
#include "toolkit/register.h"

#ifdef TA_HAVE_WEAPONS
#include "weapons/looks.h"
#endif
#ifdef TA_HAVE_PILLBOX
#include "minigames/pillbox/register.h"
#endif
#ifdef TA_HAVE_CARTRIDGE
#include "minigames/cartridge/register.h"
#endif
#ifdef TA_HAVE_CARDCHECK
#include "minigames/cardcheck/register.h"
#endif
#ifdef TA_HAVE_SHOOTER
#include "minigames/shooter/register.h"
#endif
#ifdef TA_HAVE_WORKSHOP
#include "minigames/workshop/register.h"
#endif
#ifdef TA_HAVE_GUNCLEANING
#include "minigames/guncleaning/register.h"
#endif
#ifdef TA_HAVE_INDENT
#include "indent/register.h"
#endif
#ifdef TA_HAVE_SHOP
#include "shop/register.h"
#endif

void RegisterGameModules() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::RegisterPlatformComponents();
    eng::Registry& r = eng::Registry::Get();
    RegisterToolkitComponents(r);
    RegisterFrameComponents(r);
#ifdef TA_HAVE_WEAPONS
    weapons::RegisterWeaponAssets();
#endif
#ifdef TA_HAVE_PILLBOX
    RegisterPillboxComponents(r);
#endif
#ifdef TA_HAVE_CARTRIDGE
    RegisterCartridgeComponents(r);
#endif
#ifdef TA_HAVE_CARDCHECK
    RegisterCardCheckComponents(r);
#endif
#ifdef TA_HAVE_SHOOTER
    RegisterShooterComponents(r);
#endif
#ifdef TA_HAVE_WORKSHOP
    RegisterWorkshopComponents(r);
#endif
#ifdef TA_HAVE_GUNCLEANING
    RegisterGunCleaningComponents(r);
#endif
#ifdef TA_HAVE_INDENT
    RegisterIndentComponents(r);
#endif
#ifdef TA_HAVE_SHOP
    RegisterShopComponents(r);
#endif
}
