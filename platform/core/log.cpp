/*
 * Sends each log line to the console and to the registered sinks. The four level functions all go
 * through Write, which applies the console switch and threshold to stderr output only, then calls
 * the sinks in the order they were added. Capture is a sink tied to an object's lifetime: it
 * registers itself on construction and unregisters by id on destruction.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace eng {

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

std::optional<LogLevel> LogLevelFromName(std::string_view name) {
    if (name == "debug") return LogLevel::Debug;
    if (name == "info") return LogLevel::Info;
    if (name == "warning" || name == "warn") return LogLevel::Warning;
    if (name == "error") return LogLevel::Error;
    return std::nullopt;
}

namespace log {
namespace {
struct SinkEntry {
    int id;
    Sink sink;
};
// A function-local static is built on first use, so a sink can be added even during another file's
// static initialisation.
std::vector<SinkEntry>& Sinks() {
    static std::vector<SinkEntry> sinks;
    return sinks;
}
// Ids count up and are not handed out again after a removal, so an old id cannot remove a newer
// sink.
int g_next_id = 1;
bool g_console = true;
LogLevel g_console_level = LogLevel::Warning;
}  // namespace

void Write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    if (g_console && level >= g_console_level) {
        // This comparison and the threshold test above rely on LogLevel being declared from least
        // to most severe.
        if (level <= LogLevel::Info) {
            std::fwrite(line.text.data(), 1, line.text.size(), stderr);
            std::fputc('\n', stderr);
        } else {
            std::fprintf(stderr, "%s: %s\n", ToString(level), line.text.c_str());
        }
    }
    // Copy: a sink may add or remove sinks.
    auto sinks = Sinks();
    // Because the loop runs over the copy, a sink added during delivery first sees the next line.
    for (auto& s : sinks) s.sink(line);
}

void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

int AddSink(Sink sink) {
    int id = g_next_id++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void RemoveSink(int id) {
    auto& s = Sinks();
    // An id that is not registered removes nothing.
    s.erase(std::remove_if(s.begin(), s.end(), [id](const SinkEntry& e) { return e.id == id; }), s.end());
}

void SetConsoleLevel(LogLevel lowest) { g_console_level = lowest; }
LogLevel ConsoleLevel() { return g_console_level; }
void SetConsoleEnabled(bool enabled) { g_console = enabled; }
bool ConsoleEnabled() { return g_console; }

Capture::Capture() {
    // The sink holds this, so the object must stay at its address until the destructor removes it.
    id_ = AddSink([this](const LogLine& l) { lines_.push_back(l); });
}
Capture::~Capture() { RemoveSink(id_); }

int Capture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](auto& l) { return l.text == text; }));
}
int Capture::Count(LogLevel level, std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](auto& l) { return l.level == level && l.text == text; }));
}
bool Capture::Contains(LogLevel level, std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](auto& l) {
        // An empty fragment matches any line of the level.
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}

}  // namespace log
}  // namespace eng
