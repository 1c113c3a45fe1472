// Plain-text log lines at four levels, with pluggable sinks.
//
// Cheap enough to call every frame: a line is formatted once and handed to
// each sink. Every sink (traces, tests' captures) gets every line, whatever
// its level; the console is one more reader with a threshold of its own
// (warnings and errors by default), so a quiet console loses nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Debug: engine chatter (window set-up, contact logs). Info: what the game
// reports as it plays (a vibration, a stored skin). Warning and Error: data
// or use that needs a maker's attention.
enum class LogLevel { Debug, Info, Warning, Error };
const char* ToString(LogLevel level);
// "debug", "info", "warning", "error" (also "warn"); nullopt for anything else.
std::optional<LogLevel> LogLevelFromName(std::string_view name);

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace log {

void Debug(std::string_view text);
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

using Sink = std::function<void(const LogLine&)>;
// Adds a sink; returns an id for RemoveSink.
int AddSink(Sink sink);
void RemoveSink(int id);
// The console prints lines at `ConsoleLevel()` or above to stderr (never to
// stdout, which belongs to what a command is asked to print): debug and info
// lines as they are, warnings and errors after "warning: " / "error: ".
// The threshold is Warning until changed (the app's --log-level).
void SetConsoleLevel(LogLevel lowest);
LogLevel ConsoleLevel();
// Off: the console prints nothing (sinks still get every line).
void SetConsoleEnabled(bool enabled);
bool ConsoleEnabled();

// Captures every line while alive (tests and traces).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<LogLine>& lines() const { return lines_; }
    // Number of captured lines whose text equals `text` exactly (any level when level is null).
    int Count(std::string_view text) const;
    int Count(LogLevel level, std::string_view text) const;
    // True if some line of this level contains `fragment`.
    bool Contains(LogLevel level, std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    int id_;
    std::vector<LogLine> lines_;
};

}  // namespace log
}  // namespace eng
