// Plain-text log lines at three levels, with pluggable sinks.
//
// Cheap enough to call every frame: a line is formatted once and handed to
// each sink. The console sink is installed by default; tests add a capture
// sink to read what was written.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };
const char* ToString(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace log {

void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

using Sink = std::function<void(const LogLine&)>;
// Adds a sink; returns an id for RemoveSink.
int AddSink(Sink sink);
void RemoveSink(int id);
// The console sink prints info lines to stdout and warnings/errors to stderr.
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
