// The trace file (--trace FILE): one JSON object per line for each thing that
// happened, written and flushed at once so a crash loses nothing before it.
//
// Every line has "frame" (Time::frameCount()) and "kind", then the event's
// own fields. While open, the trace records by itself:
//   log lines          {"kind":"log","level":"warning","text":...}
//   preference writes  {"kind":"pref","op":"set","key":...,"type":"int","value":3}
//   analytics events   {"kind":"analytics","event":"start","name":"Level 1"}
//   objects {"kind":"object","event":"activated|deactivated|destroyed","name":...,"path":"Root/Child"}
// and other modules add theirs with Event (game states, panels, level loads).
// Opening the trace takes the scene observer (Scene::SetObserver).
// Main thread only.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class Trace {
  public:
    // Starts a fresh trace file (truncating it). False, with an error line,
    // when the file cannot be created. Closes any trace already open.
    static bool Open(const std::filesystem::path& path);
    static void Close();
    static bool IsOpen();

    // One line {"frame":N,"kind":kind, ...fields}. `fields` is an object
    // (members "frame" and "kind" in it are ignored); any other value is
    // written as "value". Does nothing when no trace is open.
    static void Event(const std::string& kind, const nlohmann::json& fields = nlohmann::json::object());
};

}  // namespace eng
