// The engine-wide random source (xoshiro256**, seeded through splitmix64).
//
// The same seed gives the same sequence on every platform and library
// version (no std:: distributions). Seeded from the clock and the OS at first
// use unless Seed is called. Main thread only.
#pragma once

#include <cstdint>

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
};

}  // namespace eng
