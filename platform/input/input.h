// Input as game code reads it: the primary pointer, keys and named axes.
// State changes only between frames (InputSystem::BeginFrame), so every hook
// of one frame sees the same pressed/released flags.
#pragma once

#include <string_view>

#include "platform/core/math.h"

namespace eng {

enum class Key { Space, Backspace, Escape, Return, Left, Right, Up, Down, W, A, S, D, F1, Count };

class Input {
public:
    // Button 0 is the primary pointer (left mouse or first finger).
    static bool GetMouseButton(int button = 0);      // held (true in the press frame, false in the release frame)
    static bool GetMouseButtonDown(int button = 0);  // pressed this frame
    static bool GetMouseButtonUp(int button = 0);    // released this frame
    static Vec2 mousePosition();                     // pixels, origin bottom-left
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    // "Horizontal" and "Vertical", -1..1, ramped from the keys.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
};

class InputSystem {
public:
    static InputSystem& Get();
    // Applies the input events of this frame from the active source.
    void BeginFrame(float dt);
};

}  // namespace eng
