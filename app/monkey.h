// Monkey mode (--monkey SECONDS): random but plausible input for whatever is
// playing, through the real input path (InputSystem::SetPointer / SetKey,
// as the level bots give it), reproducible from one seed. Gestures: taps
// and holds on buttons, on objects with colliders and anywhere, drags,
// sweeps of a shown joystick (or circles where one would be), and the
// movement keys held; never the debug keys (Space wins, Backspace loses),
// Escape or F1.
//
// It watches the run: frames, wins, losses and reloads, and every log line
// containing "failed" (a hook that threw, an operation that failed), read
// through a log sink so the console's log level does not matter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Monkey {
  public:
    explicit Monkey(uint64_t seed);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Before each frame: this frame's input.
    void BeforeFrame();
    // After each frame: notes what the game did.
    void AfterFrame();

    int frames() const { return frames_; }
    int failures() const { return static_cast<int>(failures_total_); }
    // The first "failed" lines seen (at most a few).
    const std::vector<std::string>& failureLines() const { return failure_lines_; }
    // The report printed at the end of the run: seed, frames, gestures,
    // outcomes, hook errors and the end state, one line each.
    std::string Report(int reloads) const;

  private:
    class Hand;
    uint64_t seed_;
    std::unique_ptr<Hand> hand_;
    int sink_ = -1;
    int frames_ = 0, wins_ = 0, losses_ = 0;
    int last_state_ = -1;
    size_t failures_total_ = 0;
    std::vector<std::string> failure_lines_;
};
