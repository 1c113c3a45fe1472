/*
 * Binds the cartridge level's component to strings: each field and scene operation is reached by
 * the name given here, so a member renamed in C++ must keep its string for the level template to
 * find it.
 */
#include "minigames/cartridge/register.h"

#include "minigames/cartridge/y_player.h"
#include "platform/core/registry.h"

void RegisterCartridgeComponents(eng::Registry& r) {
    // Kol through Butun are private; YPlayer's friend declaration lets this function take their
    // addresses.
    r.Add<YPlayer>("YPlayer")
        .Field("i", &YPlayer::i)
        .Field("count", &YPlayer::count)
        .Field("canControl", &YPlayer::canControl)
        .Field("clicked0", &YPlayer::clicked0)
        .Field("clicked1", &YPlayer::clicked1)
        .Field("Kol", &YPlayer::Kol)
        .Field("UstParca", &YPlayer::UstParca)
        .Field("Barut", &YPlayer::Barut)
        .Field("Kutu", &YPlayer::Kutu)
        .Field("AltParca", &YPlayer::AltParca)
        .Field("ttxt1", &YPlayer::ttxt1)
        .Field("ttxt2", &YPlayer::ttxt2)
        .Field("ttxt3", &YPlayer::ttxt3)
        .Field("TPSCam", &YPlayer::TPSCam)
        .Field("Mermi", &YPlayer::Mermi)
        .Field("Kovan", &YPlayer::Kovan)
        .Field("Butun", &YPlayer::Butun)
        .Op("IncreaseI", &YPlayer::IncreaseI)
        .Op("CloseAndOpen", &YPlayer::CloseAndOpen)
        .Op("tutorialtext", &YPlayer::tutorialtext)
        .Op("Control", &YPlayer::Control);
}
