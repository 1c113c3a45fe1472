/*
 * Binds the level's component classes, their public fields and the sequencer's operations to text
 * names in the registry. The names are plain strings that the compiler does not check against the
 * members, so renaming a member leaves its registered name as it was. Operation names matter most
 * to the running level, because the box counters schedule steps through Invoke with the same
 * strings.
 */
#include "minigames/pillbox/register.h"

#include "minigames/pillbox/bullet_events.h"
#include "minigames/pillbox/counting.h"
#include "minigames/pillbox/presentation.h"
#include "minigames/pillbox/steering.h"
#include "platform/core/registry.h"

void RegisterPillboxComponents(eng::Registry& r) {
    // "CorrectEventLtoR", "CorrectEventRtoL" and "IlacShow" must stay spelled as in
    // TrueBulletCounter, which invokes them by name. "CorrectDrugsOut" and "UnnecessaryDrugsOut"
    // are bound to the Start variants, since the methods with those names only return a routine
    // that the caller has to start.
    r.Add<BulletEvents>("BulletEvents")
        .Field("PillDrugger", &BulletEvents::PillDrugger)
        .Field("BulletTable", &BulletEvents::BulletTable)
        .Field("PillOutCollider", &BulletEvents::PillOutCollider)
        .Field("BulletBox1", &BulletEvents::BulletBox1)
        .Field("BulletBox2", &BulletEvents::BulletBox2)
        .Field("PillboxGesture", &BulletEvents::PillboxGesture)
        .Field("PillboxGesture2", &BulletEvents::PillboxGesture2)
        .Field("glow1", &BulletEvents::glow1)
        .Field("glow2", &BulletEvents::glow2)
        .Field("Cubuk", &BulletEvents::Cubuk)
        .Field("CanvasGameplay", &BulletEvents::CanvasGameplay)
        .Field("CamStartPos", &BulletEvents::CamStartPos)
        .Field("CamFillinPos", &BulletEvents::CamFillinPos)
        .Field("CamEndPos", &BulletEvents::CamEndPos)
        .Field("CamFillin2Pos", &BulletEvents::CamFillin2Pos)
        .Field("targetBulletCount", &BulletEvents::targetBulletCount)
        .Field("currentBulletCount", &BulletEvents::currentBulletCount)
        .Field("eventCounter", &BulletEvents::eventCounter)
        .Op("CorrectEventRtoL", &BulletEvents::CorrectEventRtoL)
        .Op("CorrectEventLtoR", &BulletEvents::CorrectEventLtoR)
        .Op("IlacKutuCome1", &BulletEvents::IlacKutuCome1)
        .Op("IlacKutuCome2", &BulletEvents::IlacKutuCome2)
        .Op("IlacShow", &BulletEvents::IlacShow)
        .Op("CorrectDrugsOut", &BulletEvents::StartCorrectDrugsOut)
        .Op("UnnecessaryDrugsOut", &BulletEvents::StartUnnecessaryDrugsOut);

    // A value given to pistolBullet does not last: Start overwrites it with the opposite of
    // assulRiffleBullet.
    r.Add<BulletScript>("BulletScript")
        .Field("pistolBullet", &BulletScript::pistolBullet)
        .Field("assulRiffleBullet", &BulletScript::assulRiffleBullet)
        .Field("isCounted", &BulletScript::isCounted);

    // Only the two text references are exposed. The running shake and the saved rest scale stay
    // private to ShakeCurrentText.
    r.Add<ScreenManager>("ScreenManager")
        .Field("TargetTex", &ScreenManager::TargetTex)
        .Field("CurrentText", &ScreenManager::CurrentText);

    // Scene references and running state are registered side by side. bulletScript and
    // BulletOpenCheck are replaced during play, and insideBulletCount is changed by this counter
    // and by the box counter.
    r.Add<BulletsCounter>("BulletsCounter")
        .Field("bulletScript", &BulletsCounter::bulletScript)
        .Field("screenManager", &BulletsCounter::screenManager)
        .Field("BulletEvents", &BulletsCounter::BulletEvents)
        .Field("BulletOpenCheck", &BulletsCounter::BulletOpenCheck)
        .Field("OpenCheckObjectL", &BulletsCounter::OpenCheckObjectL)
        .Field("OpenCheckObjectR", &BulletsCounter::OpenCheckObjectR)
        .Field("insideBulletCount", &BulletsCounter::insideBulletCount);

    // Starting with isEnough true would keep the lid from ever opening, as nothing in the counting
    // code sets it back to false.
    r.Add<BulletOpenCheck>("BulletOpenCheck")
        .Field("kapakL", &BulletOpenCheck::kapakL)
        .Field("kapakR", &BulletOpenCheck::kapakR)
        .Field("KapakAvoiderL", &BulletOpenCheck::KapakAvoiderL)
        .Field("KapakAvoiderR", &BulletOpenCheck::KapakAvoiderR)
        .Field("isEnough", &BulletOpenCheck::isEnough);

    // pillCounter decides which compartment's count this box lowers, so it has to pair the box
    // with the compartment that empties into it.
    r.Add<TrueBulletCounter>("TrueBulletCounter")
        .Field("pillCounter", &TrueBulletCounter::pillCounter)
        .Field("BulletEvents", &TrueBulletCounter::BulletEvents);

    r.Add<ShownInPlay>("ShownInPlay").Field("target", &ShownInPlay::target);

    // posX and posZ are results, recomputed from the joystick on each held step; mouseSensivity is
    // the value that tunes the speed.
    r.Add<CubukControlller>("CubukControlller")
        .Field("ProcessedMouseControl", &CubukControlller::ProcessedMouseControl)
        .Field("posX", &CubukControlller::posX)
        .Field("posZ", &CubukControlller::posZ)
        .Field("mouseSensivity", &CubukControlller::mouseSensivity)
        .Field("virtualStick", &CubukControlller::virtualStick)
        .Field("TutorialText", &CubukControlller::TutorialText);

    // BulletBoxTransform is the place the box snaps to when it docks. posX and posY are
    // overwritten on each fixed step while the box is steered.
    r.Add<DrugBoxControler>("DrugBoxControler")
        .Field("BulletEvents", &DrugBoxControler::BulletEvents)
        .Field("ProcessedMouseControl", &DrugBoxControler::ProcessedMouseControl)
        .Field("BulletBoxTransform", &DrugBoxControler::BulletBoxTransform)
        .Field("posY", &DrugBoxControler::posY)
        .Field("posX", &DrugBoxControler::posX)
        .Field("mouseSensivity", &DrugBoxControler::mouseSensivity)
        .Field("VirtualStick", &DrugBoxControler::VirtualStick);
}
