#pragma once
namespace eng {
class Registry;
// Canvas, UIRect, Image, Text, Button, Text3D, VirtualJoystick and their enum names.
void RegisterUiComponents(Registry& r);
}  // namespace eng
