/*
 * Tells the registry which toolkit types scene data can name, and which of their fields and
 * operations it can reach. The strings are the names used in that data, so renaming one here
 * breaks scenes that use it, while a member can be renamed freely if its string stays.
 */
#include "toolkit/register.h"

#include "platform/core/registry.h"
#include "toolkit/bobbing.h"
#include "toolkit/camera_mover.h"
#include "toolkit/follow_active.h"
#include "toolkit/intro_glide.h"
#include "toolkit/rotation.h"
#include "toolkit/scene_loader.h"
#include "toolkit/vibration.h"

void RegisterToolkitComponents(eng::Registry& r) {
    using TarquelVibration::VibrationIntensity;
    // The numbers are written out by hand, so a change to the enum's values has to be repeated
    // here.
    eng::EnumNames::Register<VibrationIntensity>(
        {{"Default", 0}, {"Soft", 1}, {"Normal", 2}, {"Hard", 3}, {"None", 4}});
    using TarquellUtility::Rotator;
    r.Add<Rotator>("Rotator")
        .Field("infiteRotation", &Rotator::infiteRotation)
        .Field("direction", &Rotator::direction)
        .Field("rotationSpeed", &Rotator::rotationSpeed)
        .Field("timeSpeed", &Rotator::timeSpeed)
        .Field("rotationTime", &Rotator::rotationTime)
        .Op("Start", &Rotator::Start)
        .Op("StopRotation", &Rotator::StopRotation);
    // Registered without fields or operations: its routines take their poses as arguments from
    // code.
    r.Add<TarquellUtility::CameraManager>("CameraManager");
    r.Add<Bobbing>("Bobbing")
        .Field("distance", &Bobbing::distance)
        .Field("speed", &Bobbing::speed)
        .Field("slowMultiplierInTime", &Bobbing::slowMultiplierInTime);
    r.Add<FollowActive>("FollowActive")
        .Field("source", &FollowActive::source)
        .Field("targets", &FollowActive::targets);
    r.Add<IntroGlide>("IntroGlide")
        .Field("wideOffset", &IntroGlide::wideOffset)
        .Field("wideTilt", &IntroGlide::wideTilt)
        .Field("arc", &IntroGlide::arc);
    r.Add<SceneLoader>("SceneLoader").Op("LoadScene", &SceneLoader::LoadScene);
}
