/*
 * Keeps a table of named backend factories and one current backend, to which Vibrate forwards; a
 * null backend turns it into a no-op.
 */
#include "platform/services/vibration.h"

#include <map>

#include "platform/core/log.h"

namespace eng {
namespace {

struct State {
    std::map<std::string, Vibration::Factory> factories{
        {"headless", [] { return std::make_shared<HeadlessVibration>(); }},
        {"desktop", [] { return MakeDesktopVibration(); }},
    };
    std::shared_ptr<VibrationBackend> backend = std::make_shared<HeadlessVibration>();
};
// Built on first use, so other static initialisers can register a backend.
State& S() {
    static State s;
    return s;
}
}  // namespace

void Vibration::Vibrate() {
    // The local shared_ptr keeps the backend alive if it is replaced during the call.
    if (auto b = S().backend) b->Vibrate();
}

void Vibration::RegisterBackend(const std::string& name, Factory factory) {
    S().factories[name] = std::move(factory);
}

bool Vibration::UseBackend(const std::string& name) {
    auto it = S().factories.find(name);
    if (it == S().factories.end()) {
        log::Warning("vibration: no backend named '" + name + "'; keeping the current one");
        return false;
    }
    // An empty factory counts as found: it clears the backend and still returns true.
    S().backend = it->second ? it->second() : nullptr;
    return true;
}

void Vibration::SetBackend(std::shared_ptr<VibrationBackend> backend) {
    S().backend = std::move(backend);
}
std::shared_ptr<VibrationBackend> Vibration::backend() {
    return S().backend;
}

int Vibration::headlessCount() {
    // Null for another backend type and for no backend at all.
    auto* h = dynamic_cast<HeadlessVibration*>(S().backend.get());
    return h ? h->count() : 0;
}

void Vibration::Shutdown() {
    S().backend.reset();
}

}  // namespace eng
