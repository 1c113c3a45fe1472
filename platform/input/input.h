// Input as game code reads it: the primary pointer, keys and named axes.
// State changes only between frames (InputSystem::BeginFrame), so every hook
// of one frame sees the same pressed/released flags. A press the UI captured
// (InputSystem::CapturePointer) reads as no press at all.
#pragma once

#include <cstdio>
#include <deque>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace eng {

// New keys are added at the end (names are stored in scripts and recordings).
enum class Key { Space, Backspace, Escape, Return, Left, Right, Up, Down, W, A, S, D, F1, Count };
// "Space", "Left", "W"...; nullptr for Count.
const char* KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);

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
    // "Horizontal" (Left/A -1, Right/D +1) and "Vertical" (Down/S -1, Up/W +1),
    // -1..1: GetAxis ramps towards the keys at `sensitivity` units/s and back to
    // 0 at `gravity` units/s (snapping to 0 when reversed); GetAxisRaw is -1, 0 or 1.
    // An unknown name reads 0 (and logs one error).
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
};

// One input event as it is queued, scripted, recorded and replayed.
struct InputEvent {
    enum class Type { Down, Move, Up, Key };
    Type type = Type::Move;
    Vec2 position{0, 0};  // pointer events: pixels, origin bottom-left
    Key key = Key::Space; // key events
    bool down = false;    // key events
};

// Feeds Input. Sources, all merged into one queue of events:
//   - live events (the window: SdlInputSource, or tests): PushPointer/PushKey;
//   - programmatic state for bots: SetPointer/SetKey, turned into events;
//   - a script or replay file of events by frame number (StartReplay).
// Each frame takes events from the queue in order, but at most one press or
// release of the pointer and of each key: a tap that begins and ends between
// two frames is held for one frame and released in the next. Events already
// applied are what a recording writes, so a replay is frame-exact.
class InputSystem {
public:
    static InputSystem& Get();

    // Frame step 0: applies this frame's events, then ramps the axes by `dt` seconds.
    void BeginFrame(float dt);
    // Frames begun since the last Reset (the first frame is 1). Script and
    // recording frame numbers count from StartReplay / StartRecording instead.
    int frame() const { return frame_; }

    // --- live events ---
    void PushPointer(InputEvent::Type type, Vec2 pixels);  // Down, Move or Up
    void PushKey(Key key, bool down);
    void Push(const InputEvent& e);

    // --- on-screen controls ---
    // Adds `value` to the named axis for the rest of this frame (GetAxis and
    // GetAxisRaw then read keys + fed values, clamped to -1..1). A joystick that
    // feeds the axes calls it during Update; every frame starts with nothing fed.
    void FeedAxis(std::string_view name, float value);
    // The device's tilt where it has an accelerometer (SdlInputSource sets it):
    // x leaning right, y leaning away from the player, each -1..1. From the next
    // frame on it is fed to "Horizontal" and "Vertical" every frame, like a
    // held joystick, until set back to (0, 0).
    void SetTilt(Vec2 tilt);

    // --- programmatic state (bots): the wanted state at the next frame ---
    void SetPointer(bool held, Vec2 pixels);
    void SetKey(Key key, bool down);

    // --- scripts and replays ---
    // Plays the events of `doc` (format in ARCHITECTURE.md "Physics and input")
    // by frame number, counting from the next BeginFrame as frame 1. False with `error` (naming `source`,
    // the event and the field) on bad data; nothing changes then.
    bool StartScript(const nlohmann::json& doc, const std::string& source, std::string& error);
    // Reads a script or recording file (a command-line path). A recording cut
    // short by a crash plays up to its last complete line.
    bool StartReplay(const std::string& path, std::string& error);
    void StopReplay();
    // True from StartScript/StartReplay until every scripted event has been
    // applied (live input is ignored meanwhile; the state stays as left).
    bool replaying() const { return script_active_; }
    // The frame time recorded for the next frame, when the replay has one
    // (the game loop runs that frame with it, so replays match).
    std::optional<float> ReplayDeltaTime() const;
    // Screen size the script was written at ([w, h] in the file); pointer
    // positions are scaled from it to the current screen.
    std::optional<Vec2> scriptScreen() const { return script_screen_; }

    // --- recording ---
    // Writes every applied event, and the frame times, to `path` as it goes
    // (flushed each frame: a crash loses nothing already played).
    bool StartRecording(const std::string& path, std::string& error);
    void StopRecording();
    bool recording() const { return record_ != nullptr; }

    // --- the UI's share of the pointer ---
    // Gives this frame's press to the UI: Input's pointer reads (held, pressed,
    // released) and the pointer events over colliders see nothing of it, from
    // the press to its release; the UI still reads state(). Only a press of
    // this frame can be captured (call it after BeginFrame); the next press is
    // the game's again. The runtime calls it for presses on modal panels.
    void CapturePointer();
    bool pointerCaptured() const { return state_.captured; }

    // --- configuration ---
    // Reads "axes": {"Horizontal": {"sensitivity": 3, "gravity": 3, "snap": true}, ...}.
    // Without a call, eng::data::Project() is read at the first frame.
    void Configure(const nlohmann::json& project);
    // Back to nothing held, an empty queue, no script or recording, frame 0.
    void Reset();

    // --- state read by Input ---
    struct State {
        bool held = false, pressed = false, released = false;
        bool captured = false;  // the current (or last) press belongs to the UI
        Vec2 position{0, 0};
        bool keys[static_cast<int>(Key::Count)] = {};
        bool keysDown[static_cast<int>(Key::Count)] = {};
        bool keysUp[static_cast<int>(Key::Count)] = {};
    };
    const State& state() const { return state_; }
    float axis(std::string_view name, bool raw) const;

private:
    InputSystem() = default;
    struct Axis {
        std::string name;
        Key negative[2], positive[2];
        float sensitivity = 3, gravity = 3;
        bool snap = true;
        float value = 0;
        float fed = 0;  // FeedAxis this frame
    };
    Vec2 tilt_{0, 0};
    struct Timed {
        int frame;
        InputEvent event;
        bool isDelta = false;  // a frame time entry, not an event
        float dt = 0;
    };
    void EnsureAxes();
    void Record(const InputEvent& e);
    void RecordLine(const std::string& line);

    State state_;
    std::deque<InputEvent> queue_;
    int frame_ = 0;
    // what the queue leads to, for SetPointer/SetKey
    bool want_held_ = false;
    Vec2 want_pos_{0, 0};
    bool want_keys_[static_cast<int>(Key::Count)] = {};
    // script
    std::vector<Timed> script_;
    size_t script_next_ = 0;
    int script_frame_ = 0;
    bool script_active_ = false;
    std::optional<Vec2> script_screen_;
    // ReplayDeltaTime's place in the script and the frame time found so far.
    mutable size_t dt_scan_ = 0;
    mutable std::optional<float> dt_value_;
    // recording
    std::FILE* record_ = nullptr;
    int record_frame_ = 0;
    bool record_first_ = true;
    float record_dt_ = -1;
    // axes
    std::vector<Axis> axes_;
    bool configured_ = false;
    mutable std::vector<std::string> unknown_axes_;
};

}  // namespace eng
