/*
 * Turns pointer, key and axis input into per-frame state, and records or replays it. Push queues
 * live events, and BeginFrame, run once a frame, moves them into state_, which the static Input
 * queries read. A running script fills the same queue by frame number while Push refuses live
 * events, so both take one path through BeginFrame. Recording happens where events are applied, so
 * a file holds the frame in which each one took effect. The want_ fields follow what was pushed,
 * ahead of state_, and let SetPointer and SetKey send changes only.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/data/asset_db.h"
#include "platform/render/camera.h"

namespace eng {

namespace {

// Indexed by the numeric value of Key, so the order must follow the enum; the assert checks the
// length alone. Recordings store these names, so renaming one makes files that use the old name
// fail in StartScript.
constexpr const char* kKeyNames[] = {"Space", "Backspace", "Escape", "Return", "Left", "Right", "Up",
                                     "Down",  "W",         "A",      "S",      "D",    "F1"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count), "one name per key");

// Written into the header of each recording; StartReplay looks for it before it tries to rescue a
// file that does not parse.
constexpr const char* kFormat = "tiny-armory-input";

int K(Key k) { return static_cast<int>(k); }

// These words are the event types StartScript accepts, so the two must change together.
const char* TypeName(InputEvent::Type t) {
    switch (t) {
        case InputEvent::Type::Down: return "down";
        case InputEvent::Type::Move: return "move";
        case InputEvent::Type::Up: return "up";
        case InputEvent::Type::Key: return "key";
    }
    return "?";
}

}  // namespace

const char* KeyName(Key key) {
    int i = K(key);
    return i >= 0 && i < K(Key::Count) ? kKeyNames[i] : nullptr;
}

// The match is exact, including case: "Space" is found, "space" is not.
std::optional<Key> KeyFromName(std::string_view name) {
    for (int i = 0; i < K(Key::Count); ++i)
        if (name == kKeyNames[i]) return static_cast<Key>(i);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Input

// A press the UI captured is not the game's: none of its frames read as held.
bool Input::GetMouseButton(int button) {
    // Button 0 is the only one tracked; other indices read as false.
    const auto& s = InputSystem::Get().state();
    return button == 0 && s.held && !s.captured;
}
bool Input::GetMouseButtonDown(int button) {
    const auto& s = InputSystem::Get().state();
    return button == 0 && s.pressed && !s.captured;
}
bool Input::GetMouseButtonUp(int button) {
    const auto& s = InputSystem::Get().state();
    return button == 0 && s.released && !s.captured;
}
// Capture does not hide the position, only the button state.
Vec2 Input::mousePosition() { return InputSystem::Get().state().position; }
// The range test comes first because the key is used directly as an array index.
bool Input::GetKey(Key key) { return key < Key::Count && InputSystem::Get().state().keys[K(key)]; }
bool Input::GetKeyDown(Key key) { return key < Key::Count && InputSystem::Get().state().keysDown[K(key)]; }
bool Input::GetKeyUp(Key key) { return key < Key::Count && InputSystem::Get().state().keysUp[K(key)]; }
float Input::GetAxis(std::string_view name) { return InputSystem::Get().axis(name, false); }
float Input::GetAxisRaw(std::string_view name) { return InputSystem::Get().axis(name, true); }

// ---------------------------------------------------------------------------
// InputSystem

InputSystem& InputSystem::Get() {
    static InputSystem s;
    return s;
}

// Recording is stopped before the queue is cleared, because StopRecording still writes the keys
// waiting there. Axis settings survive a reset; only the ramped values return to 0.
void InputSystem::Reset() {
    StopReplay();
    StopRecording();
    tilt_ = {0, 0};
    state_ = State{};
    queue_.clear();
    frame_ = 0;
    want_held_ = false;
    want_pos_ = {0, 0};
    std::fill(std::begin(want_keys_), std::end(want_keys_), false);
    for (Axis& a : axes_) a.value = 0;
}

void InputSystem::Configure(const nlohmann::json& project) {
    // Set before any early return, so a project without usable axes counts as configured and
    // EnsureAxes does not load it and warn again. The axes are rebuilt from the defaults, so
    // settings from an earlier call do not linger.
    configured_ = true;
    axes_.clear();
    axes_.push_back({"Horizontal", {Key::Left, Key::A}, {Key::Right, Key::D}});
    axes_.push_back({"Vertical", {Key::Down, Key::S}, {Key::Up, Key::W}});
    if (!project.is_object() || !project.contains("axes")) return;
    const auto& axes = project["axes"];
    if (!axes.is_object()) {
        log::Warning("project.json: \"axes\" must be an object of axis names; using the defaults");
        return;
    }
    for (auto& [name, v] : axes.items()) {
        const std::string& key = name;  // lambdas cannot capture a structured binding on every compiler
        auto it = std::find_if(axes_.begin(), axes_.end(), [&](const Axis& a) { return a.name == key; });
        if (it == axes_.end()) {
            log::Warning("project.json: axes." + name + ": unknown axis (known: Horizontal, Vertical)");
            continue;
        }
        if (!v.is_object()) {
            log::Warning("project.json: axes." + name + ": expected {\"sensitivity\": s, \"gravity\": g}");
            continue;
        }
        for (const char* field : {"sensitivity", "gravity"}) {
            if (!v.contains(field)) continue;
            const auto& f = v[field];
            float value = 0;
            // ReadFloat returns an error text, empty on success. Each field is judged alone: a bad
            // gravity is skipped while a good sensitivity of the same axis still applies.
            if (!codec::ReadFloat(f, value).empty() || value < 0) {
                log::Warning("project.json: axes." + name + "." + field + ": expected a number >= 0");
                continue;
            }
            (std::string(field) == "sensitivity" ? it->sensitivity : it->gravity) = value;
        }
        if (v.contains("snap")) {
            if (v["snap"].is_boolean()) it->snap = v["snap"].get<bool>();
            else log::Warning("project.json: axes." + name + ".snap: expected true or false");
        }
    }
}

// Loads the project settings on first use, unless Configure was called before.
void InputSystem::EnsureAxes() {
    if (!configured_) Configure(data::Project());
}

// Smoothed reads add the ramped key value and the fed value: 0.75 + 0.5 is clamped to 1. Raw reads
// use only the sign of the fed value, so Right held with -0.2 fed gives 1 - 1 = 0, and two
// opposite keys cancel out as well.
float InputSystem::axis(std::string_view name, bool raw) const {
    const_cast<InputSystem*>(this)->EnsureAxes();
    for (const Axis& a : axes_) {
        if (a.name != name) continue;
        if (!raw) return Clamp(a.value + a.fed, -1.f, 1.f);
        auto held = [&](const Key (&ks)[2]) { return state_.keys[K(ks[0])] || state_.keys[K(ks[1])]; };
        const float fed = a.fed > 0 ? 1.f : (a.fed < 0 ? -1.f : 0.f);
        return Clamp((held(a.positive) ? 1.f : 0.f) - (held(a.negative) ? 1.f : 0.f) + fed, -1.f, 1.f);
    }
    std::string n(name);
    // Axis reads tend to repeat every frame, so each unknown name is logged once and then just
    // reads as 0.
    if (std::find(unknown_axes_.begin(), unknown_axes_.end(), n) == unknown_axes_.end()) {
        unknown_axes_.push_back(n);
        log::Error("GetAxis: no input axis named '" + n + "' (known: Horizontal, Vertical)");
    }
    return 0;
}

// The want_ fields change at once while state_ waits for BeginFrame. A press and release between
// two frames therefore both count as changes for SetPointer and SetKey, and both are queued.
void InputSystem::Push(const InputEvent& e) {
    if (script_active_) return;  // a replay owns the input
    // Keeps out-of-range keys from indexing want_keys_ here and state_.keys in BeginFrame.
    if (e.type == InputEvent::Type::Key && e.key >= Key::Count) return;
    queue_.push_back(e);
    switch (e.type) {
        case InputEvent::Type::Down: want_held_ = true; want_pos_ = e.position; break;
        case InputEvent::Type::Up: want_held_ = false; want_pos_ = e.position; break;
        case InputEvent::Type::Move: want_pos_ = e.position; break;
        case InputEvent::Type::Key: want_keys_[K(e.key)] = e.down; break;
    }
}

void InputSystem::PushPointer(InputEvent::Type type, Vec2 pixels) {
    if (type == InputEvent::Type::Key) return;
    InputEvent e;
    e.type = type;
    e.position = pixels;
    Push(e);
}

void InputSystem::PushKey(Key key, bool down) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.key = key;
    e.down = down;
    Push(e);
}

// Turns a polled pointer state into events by comparing it with what was last pushed. A press or
// release carries its own position, so no extra move is sent, and an unchanged state sends
// nothing.
void InputSystem::SetPointer(bool held, Vec2 pixels) {
    if (held && !want_held_) PushPointer(InputEvent::Type::Down, pixels);
    else if (!held && want_held_) PushPointer(InputEvent::Type::Up, pixels);
    else if (pixels != want_pos_) PushPointer(InputEvent::Type::Move, pixels);
}

void InputSystem::SetKey(Key key, bool down) {
    if (key >= Key::Count || want_keys_[K(key)] == down) return;
    PushKey(key, down);
}

// Feeds add up within a frame. BeginFrame overwrites them, so a feed must come after it and be
// repeated each frame. Non-finite values are dropped, since one NaN would spoil the sum.
void InputSystem::FeedAxis(std::string_view name, float value) {
    EnsureAxes();
    for (Axis& a : axes_)
        if (a.name == name && std::isfinite(value)) a.fed += value;
}

// Works only in the frame of the press. The flag then stays until the next press is applied, so it
// covers the whole hold and the release.
void InputSystem::CapturePointer() {
    if (state_.pressed) state_.captured = true;
}

// NaN and infinity become 0 and the rest is clamped: 2.5 becomes 1.
void InputSystem::SetTilt(Vec2 tilt) {
    auto clean = [](float v) { return std::isfinite(v) ? Clamp(v, -1.f, 1.f) : 0.f; };
    tilt_ = {clean(tilt.x), clean(tilt.y)};
}

void InputSystem::BeginFrame(float dt) {
    EnsureAxes();
    ++frame_;
    // Cleared before the ramps are computed, so the raw axis reads below see the keys alone.
    for (Axis& a : axes_) a.fed = 0;
    if (record_) {
        ++record_frame_;
        // The frame time is written only when it changes. StartRecording sets record_dt_ to -1, so
        // the first frame gets its line too.
        if (dt != record_dt_) {
            record_dt_ = dt;
            nlohmann::json j = {{"frame", record_frame_}, {"type", "dt"}, {"dt", dt}};
            RecordLine(j.dump());
        }
    }
    if (script_active_) {
        // Counted up before the comparison, so the first BeginFrame after StartScript plays frame
        // 1, the lowest number a script may use. Frame-time entries are passed over here because
        // ReplayDeltaTime reads them.
        ++script_frame_;
        while (script_next_ < script_.size() && script_[script_next_].frame <= script_frame_) {
            const Timed& t = script_[script_next_++];
            if (!t.isDelta) queue_.push_back(t.event);
        }
    }

    // The pressed, released, keysDown and keysUp flags last for one frame only.
    state_.pressed = state_.released = false;
    std::fill(std::begin(state_.keysDown), std::end(state_.keysDown), false);
    std::fill(std::begin(state_.keysUp), std::end(state_.keysUp), false);
    bool pointerDone = false;
    bool keyDone[static_cast<int>(Key::Count)] = {};
    // Applies events in order until one would change the same button or key twice in this frame.
    // That one and all behind it wait: a quick tap queued before frame 5 reads as pressed in frame
    // 5 and released in frame 6, instead of vanishing between them.
    while (!queue_.empty()) {
        InputEvent e = queue_.front();
        bool apply = true;
        switch (e.type) {
            case InputEvent::Type::Down:
            case InputEvent::Type::Up: {
                bool down = e.type == InputEvent::Type::Down;
                if (state_.held == down) {
                    e.type = InputEvent::Type::Move;  // already so: only the position counts
                } else if (pointerDone) {
                    apply = false;  // one press or release per frame: the rest waits
                } else {
                    state_.held = down;
                    (down ? state_.pressed : state_.released) = true;
                    if (down) state_.captured = false;  // a new press is the game's until captured
                    pointerDone = true;
                }
                break;
            }
            case InputEvent::Type::Move: break;
            case InputEvent::Type::Key: {
                int k = K(e.key);
                // A key event that changes nothing is dropped unrecorded, so repeats neither raise
                // keysDown nor use up the key's one change per frame.
                if (state_.keys[k] == e.down) {
                    queue_.pop_front();
                    continue;  // no change
                }
                if (keyDone[k]) {
                    apply = false;
                } else {
                    state_.keys[k] = e.down;
                    (e.down ? state_.keysDown : state_.keysUp)[k] = true;
                    keyDone[k] = true;
                }
                break;
            }
        }
        // Leaves the loop with the event still at the front of the queue, so the next frame starts
        // with it.
        if (!apply) break;
        if (e.type != InputEvent::Type::Key) {
            if (e.type == InputEvent::Type::Move && e.position == state_.position) {
                queue_.pop_front();
                continue;
            }
            state_.position = e.position;
        }
        // Records the event as it was applied, so a press that arrived while already held is
        // written as a move.
        Record(e);
        queue_.pop_front();
    }

    // A negative frame time cannot run the ramps backwards, and a long stall counts as one second
    // at most.
    float step = std::clamp(dt, 0.f, 1.f);
    for (Axis& a : axes_) {
        float target = axis(a.name, true);
        if (target != 0) {
            // With snap, a reversal starts from 0 instead of first working off the old direction:
            // at 0.6 with target -1 the product is negative, so the value drops to 0 before the
            // step.
            if (a.snap && a.value * target < 0) a.value = 0;
            float d = a.sensitivity * step;
            // Moves towards the target without passing it: at sensitivity 3 and a 0.1 s step, 0.5
            // becomes 0.8 and then 1.
            a.value = target > a.value ? std::min(target, a.value + d) : std::max(target, a.value - d);
        } else {
            // With no direction held, the value returns to 0 at the gravity rate and stops there,
            // so 0.2 less a step of 0.3 gives 0 and not -0.1.
            float d = a.gravity * step;
            a.value = a.value > 0 ? std::max(0.f, a.value - d) : std::min(0.f, a.value + d);
        }
    }
    // The tilt is fed like a held stick (the keys alone ramp above).
    for (Axis& a : axes_) a.fed = a.name == "Horizontal" ? tilt_.x : a.name == "Vertical" ? tilt_.y : 0.f;
    // Flushed every frame so that a killed process leaves complete lines for StartReplay to
    // rescue.
    if (record_) std::fflush(record_);
    // Events held back by the one-change-per-frame rule may outlast the script's last entry, so
    // the queue must be empty as well.
    if (script_active_ && script_next_ >= script_.size() && queue_.empty()) {
        // Keep the state as the script left it; live input takes over again.
        script_active_ = false;
        // Live input is compared with what the script left behind. A key the script left down is
        // released as soon as SetKey reports it up.
        want_held_ = state_.held;
        want_pos_ = state_.position;
        std::copy(std::begin(state_.keys), std::end(state_.keys), std::begin(want_keys_));
    }
}

// ---------------------------------------------------------------------------
// Scripts and replays

bool InputSystem::StartScript(const nlohmann::json& doc, const std::string& source, std::string& error) {
    auto fail = [&](const std::string& where, const std::string& msg) {
        error = source + ": " + where + (where.empty() ? "" : ": ") + msg;
        return false;
    };
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
        return fail("", "an input script is {\"events\": [ {\"frame\": n, \"type\": ...}, ... ]}");
    std::optional<Vec2> screen;
    if (doc.contains("screen")) {
        const auto& s = doc["screen"];
        // A recording's screen is a real one: 1..16384 pixels a side (a tiny
        // one would scale positions towards infinity).
        Vec2 size;
        // The size test is written as a negated condition so that NaN, which fails every
        // comparison, is rejected too.
        if (!codec::ReadFloats(s, &size.x, 2).empty() || !(size.x >= 1 && size.y >= 1) || size.x > 16384 ||
            size.y > 16384)
            return fail("screen", "expected [width, height] in pixels (1..16384), got " + codec::Describe(s));
        screen = size;
    }
    // Positions are stretched from the recorded screen to the present one: with 540x960 recorded
    // and 1080x1920 now, x = 100 becomes 200. Without a "screen" entry they are taken as present
    // pixels. The factor is fixed at the start, so a later resize does not change it.
    Vec2 scale{1, 1};
    if (screen) scale = Vec2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())} / *screen;

    // Built apart from script_, which is replaced only once every event has parsed, so a bad file
    // leaves a running script untouched.
    std::vector<Timed> timed;
    const auto& events = doc["events"];
    // The previous pointer position in file order, already scaled. An "up" without coordinates
    // reuses it, which is why `p` is scaled only when it was read from the file.
    Vec2 last{0, 0};
    for (size_t i = 0; i < events.size(); ++i) {
        const auto& e = events[i];
        std::string where = "events[" + std::to_string(i) + "]";
        if (!e.is_object()) return fail(where, "expected an object");
        int frame = 0;
        if (!e.contains("frame") || !e["frame"].is_number_integer() || !codec::ReadInt(e["frame"], frame).empty() ||
            frame < 1)
            return fail(where + ".frame", "expected a frame number 1.." + std::to_string(std::numeric_limits<int>::max()) +
                                              (e.contains("frame") ? ", got " + codec::Describe(e["frame"]) : std::string()));
        if (!e.contains("type") || !e["type"].is_string())
            return fail(where + ".type", "expected \"down\", \"move\", \"up\", \"key\" or \"dt\"");
        Timed t{frame, {}};
        std::string type = e["type"].get<std::string>();
        auto number = [&](const char* k, float& out, bool required) -> std::string {
            if (!e.contains(k)) return required ? "missing" : "";
            return codec::ReadFloat(e[k], out);
        };
        if (type == "down" || type == "move" || type == "up") {
            t.event.type = type == "down" ? InputEvent::Type::Down
                           : type == "up" ? InputEvent::Type::Up
                                          : InputEvent::Type::Move;
            bool required = type != "up";
            Vec2 p = last;
            // An "up" may leave out both coordinates but not just one, since either one makes both
            // required.
            bool has = e.contains("x") || e.contains("y") || required;
            if (has) {
                if (std::string err = number("x", p.x, true); !err.empty()) return fail(where + ".x", err);
                if (std::string err = number("y", p.y, true); !err.empty()) return fail(where + ".y", err);
                p *= scale;
            }
            last = p;
            t.event.position = p;
        } else if (type == "key") {
            if (!e.contains("key") || !e["key"].is_string() || !KeyFromName(e["key"].get<std::string>())) {
                std::string known;
                for (const char* n : kKeyNames) known += (known.empty() ? "" : ", ") + std::string(n);
                return fail(where + ".key", "expected a key name (" + known + ")");
            }
            t.event.type = InputEvent::Type::Key;
            t.event.key = *KeyFromName(e["key"].get<std::string>());
            // A key entry is a press unless it says otherwise; a release needs "down": false.
            t.event.down = true;
            if (e.contains("down")) {
                if (!e["down"].is_boolean()) return fail(where + ".down", "expected true or false");
                t.event.down = e["down"].get<bool>();
            }
        } else if (type == "dt") {
            t.isDelta = true;
            if (std::string err = number("dt", t.dt, true); !err.empty()) return fail(where + ".dt", err);
            // Negated so that NaN is refused along with negative times.
            if (!(t.dt >= 0)) return fail(where + ".dt", "expected a frame time >= 0");
        } else {
            return fail(where + ".type", "unknown type \"" + type + "\" (down, move, up, key, dt)");
        }
        timed.push_back(t);
    }
    // BeginFrame and ReplayDeltaTime walk the list with forward-only cursors, so it must be sorted
    // by frame. A stable sort keeps the file order within a frame, so a down listed before an up
    // stays before it.
    std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) { return a.frame < b.frame; });
    script_ = std::move(timed);
    script_next_ = 0;
    dt_scan_ = 0;
    dt_value_.reset();
    script_frame_ = 0;
    script_screen_ = screen;
    script_active_ = true;
    // Live events still waiting must not mix with the script's. state_ is kept, so what was held
    // before the script is still held at its first frame.
    queue_.clear();
    return true;
}

bool InputSystem::StartReplay(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the input file";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::string why;
    JsonTextOptions comments;
    // Comments are allowed so that scripts can be written by hand; the rescue attempt below parses
    // without them.
    comments.comments = true;
    auto parsed = ParseJsonText(text, why, comments);
    nlohmann::json doc = parsed ? std::move(*parsed) : nlohmann::json(nlohmann::json::value_t::discarded);
    if (doc.is_discarded()) {
        // A recording cut short (crash, kill): keep every complete line.
        bool ours = text.find(kFormat) != std::string::npos && text.find("\"events\"") != std::string::npos;
        size_t cut = text.rfind('\n');
        // RecordLine puts the line break before each entry, so whatever follows the last one may
        // be half written and is dropped. A file ending in two whole entries and part of a third
        // keeps the two, and the appended "]}" closes the array and the object.
        if (ours && cut != std::string::npos) {
            std::string head = text.substr(0, cut);
            while (!head.empty() && (head.back() == ',' || std::isspace(static_cast<unsigned char>(head.back()))))
                head.pop_back();
            std::string ignored;
            if (auto cut_doc = ParseJsonText(head + "\n]}", ignored)) doc = std::move(*cut_doc);
        }
        if (doc.is_discarded()) {
            error = path + ": not valid JSON: " + why;
            return false;
        }
        log::Warning(path + ": the recording was cut short; replaying " + std::to_string(doc["events"].size()) +
                     " events");
    }
    return StartScript(doc, path, error);
}

void InputSystem::StopReplay() {
    script_active_ = false;
    script_.clear();
    script_next_ = 0;
    dt_scan_ = 0;
    dt_value_.reset();
    script_frame_ = 0;
    script_screen_.reset();
}

// Looks one frame past script_frame_, so it is meant to be called before BeginFrame, to choose the
// time passed to it. With entries at frames 1 and 10, frames 1 to 9 get the first value and later
// ones the second. If one frame has several, the last wins; before the first entry the result is
// empty.
std::optional<float> InputSystem::ReplayDeltaTime() const {
    // A script's frame time holds "from that frame on", also once its last
    // event has been applied (until StopReplay or Reset).
    if (!script_active_) return dt_value_;
    // The script is sorted by frame and frames only go forward, so the scan
    // goes on from where the last call stopped.
    const int next = script_frame_ + 1;
    while (dt_scan_ < script_.size() && script_[dt_scan_].frame <= next) {
        if (script_[dt_scan_].isDelta) dt_value_ = script_[dt_scan_].dt;
        ++dt_scan_;
    }
    return dt_value_;
}

// ---------------------------------------------------------------------------
// Recording

bool InputSystem::StartRecording(const std::string& path, std::string& error) {
    // Closes a recording already in progress, so its file gets its ending before record_ is
    // replaced.
    StopRecording();
    record_ = std::fopen(path.c_str(), "wb");
    if (!record_) {
        error = path + ": cannot write the recording";
        return false;
    }
    record_frame_ = 0;
    record_first_ = true;
    record_dt_ = -1;
    nlohmann::json head = {{"format", kFormat}, {"version", 1}, {"screen", {Screen::width(), Screen::height()}}};
    std::string h = head.dump();
    h.pop_back();  // the closing brace: events follow
    std::fputs((h + ",\"events\":[").c_str(), record_);
    // Where the pointer is at the start, so a replay begins from the same place.
    if (state_.position != Vec2(0, 0)) {
        Vec2 p = state_.position;
        RecordLine(nlohmann::json{{"frame", 1}, {"type", "move"}, {"x", p.x}, {"y", p.y}}.dump());
    }
    std::fflush(record_);
    return true;
}

void InputSystem::StopRecording() {
    // Without an open recording this does nothing, so StartRecording and Reset call it
    // unconditionally.
    if (!record_) return;
    // Keys that came after the last frame (the Escape that closed a windowed
    // run) go in as the next frame's, so a replay ends where the run did.
    ++record_frame_;
    // Pointer events still waiting are left out. The queue itself is only read, so the next
    // BeginFrame still applies these keys.
    for (const InputEvent& e : queue_)
        if (e.type == InputEvent::Type::Key) Record(e);
    std::fputs("\n]}\n", record_);
    std::fclose(record_);
    record_ = nullptr;
}

void InputSystem::RecordLine(const std::string& line) {
    if (!record_) return;
    // The comma goes before an entry, not after the previous one, so the file can be closed after
    // any entry without a trailing comma.
    std::fputs(record_first_ ? "\n" : "\n,", record_);
    std::fputs(line.c_str(), record_);
    record_first_ = false;
}

// Frames count from StartRecording, the first BeginFrame after it being 1, which matches how
// script_frame_ counts in a replay. Positions are written in present pixels, and the screen size
// in the header lets StartScript rescale them.
void InputSystem::Record(const InputEvent& e) {
    if (!record_) return;
    nlohmann::json j = {{"frame", record_frame_}, {"type", TypeName(e.type)}};
    if (e.type == InputEvent::Type::Key) {
        j["key"] = KeyName(e.key);
        j["down"] = e.down;
    } else {
        j["x"] = e.position.x;
        j["y"] = e.position.y;
    }
    RecordLine(j.dump());
}

}  // namespace eng
