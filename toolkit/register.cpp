#include "toolkit/register.h"

#include "platform/core/registry.h"
#include "toolkit/vibration.h"

void RegisterToolkitComponents(eng::Registry&) {
    using TarquelVibration::VibrationIntensity;
    eng::EnumNames::Register<VibrationIntensity>(
        {{"Default", 0}, {"Soft", 1}, {"Normal", 2}, {"Hard", 3}, {"None", 4}});
}
