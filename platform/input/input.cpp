#include "platform/input/input.h"

namespace eng {
bool Input::GetMouseButton(int) { return false; }
bool Input::GetMouseButtonDown(int) { return false; }
bool Input::GetMouseButtonUp(int) { return false; }
Vec2 Input::mousePosition() { return {0, 0}; }
bool Input::GetKey(Key) { return false; }
bool Input::GetKeyDown(Key) { return false; }
bool Input::GetKeyUp(Key) { return false; }
float Input::GetAxis(std::string_view) { return 0; }
float Input::GetAxisRaw(std::string_view) { return 0; }
InputSystem& InputSystem::Get() {
    static InputSystem s;
    return s;
}
void InputSystem::BeginFrame(float) {}
}  // namespace eng
