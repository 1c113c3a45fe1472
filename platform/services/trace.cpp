/*
 * Writes events to one global file as lines of JSON. Open creates the file, then hooks in a log
 * sink and the scene observer; both hooks and Event feed WriteLine, which does the writing. The
 * file pointer doubles as the open flag, and Close detaches the hooks before it closes the file.
 */
#include "platform/services/trace.h"

#include <cstdio>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace eng {
namespace {

std::FILE* g_file = nullptr;
int g_log_sink = 0;
bool g_writing = false;  // a log line raised while writing a line is not traced again

std::string PathOf(const GameObject& go) {
    std::string path = go.name();
    // Climbs to the root, putting each parent's name in front, so an object without a parent gives
    // just its own name.
    for (Transform* p = go.transform().parent(); p; p = p->parent())
        path = p->gameObject().name() + "/" + path;
    return path;
}

void WriteLine(const std::string& kind, const nlohmann::json& fields) {
    if (!g_file || g_writing) return;
    g_writing = true;
    // Ordered, so frame and kind stay first; plain json would sort the keys.
    nlohmann::ordered_json line;
    line["frame"] = Time::frameCount();
    line["kind"] = kind;
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (it.key() != "frame" && it.key() != "kind") line[it.key()] = it.value();
    } else if (!fields.is_null()) {
        line["value"] = fields;
    }
    // Text from outside (log lines, names) may not be UTF-8: replace, never throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text += '\n';
    bool ok = std::fwrite(text.data(), 1, text.size(), g_file) == text.size() && std::fflush(g_file) == 0;
    // Close comes first: it removes the sink and clears g_file, so the error line below cannot
    // lead to another write.
    if (!ok) {
        Trace::Close();
        log::Error("trace: writing the trace file failed; the trace is closed");
    }
    g_writing = false;
}

}  // namespace

bool Trace::Open(const std::filesystem::path& path) {
    Close();
    g_file = std::fopen(path.c_str(), "w");
    if (!g_file) {
        log::Error("trace: cannot create '" + path.string() + "'; no trace is written");
        return false;
    }
    g_log_sink = log::AddSink([](const LogLine& l) {
        WriteLine("log", {{"level", ToString(l.level)}, {"text", l.text}});
    });
    Scene::SetObserver([](const GameObject& go, const char* event) {
        WriteLine("object", {{"event", event}, {"name", go.name()}, {"path", PathOf(go)}});
    });
    return true;
}

void Trace::Close() {
    // With no trace open, stop before SetObserver, which would drop an observer set by other code.
    if (!g_file) return;
    Scene::SetObserver(nullptr);
    log::RemoveSink(g_log_sink);
    g_log_sink = 0;
    std::fclose(g_file);
    g_file = nullptr;
}

bool Trace::IsOpen() {
    return g_file != nullptr;
}

void Trace::Event(const std::string& kind, const nlohmann::json& fields) {
    WriteLine(kind, fields);
}

}  // namespace eng
