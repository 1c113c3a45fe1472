#pragma once

namespace eng {
class Registry;
}

// Toolkit types that scene data can name: the VibrationIntensity enum, Rotator, CameraManager.
// Call once after eng::RegisterPlatformComponents().
void RegisterToolkitComponents(eng::Registry& r);
