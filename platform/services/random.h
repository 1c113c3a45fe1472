// The engine-wide random source (xoshiro256**, seeded through splitmix64).
//
// The same seed gives the same sequence on every platform and library
// version (no std:: distributions). Seeded from the clock and the OS at first
// use unless Seed is called. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Random {
  public:
    Random() = delete;
    static void Seed(uint64_t seed);
    // Integer in [a, b); returns a when b <= a.
    static int Range(int a, int b);
    // Float in the closed range [a, b] (either order: between the two).
    // Returns a when either bound is not finite.
    static float Range(float a, float b);
    // Float in [0, 1], both ends included.
    static float value();
    // Raw 64 random bits.
    static uint64_t Next();

    // Tests: the next float draws (value() and Range(float, float)) use these
    // unit values, in order (each clamped to 0..1; Range maps u to
    // a + (b - a) * u, so 0 gives exactly a), before the generator is used
    // again. Replaces anything still queued; an empty list clears the queue.
    static void QueueUnitValues(std::vector<float> values);
    static std::size_t queuedUnitValues();
};

}  // namespace eng
