/*
 * Draws integers, floats and raw bits from one lazily created generator, with a queue of preset
 * unit values in front of the float draws. Integer ranges go through Below, which rejects and
 * redraws; float ranges scale the result of value(), which empties the queue first. Integer and
 * raw draws bypass the queue, and reseeding leaves it untouched.
 */
#include "platform/services/random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace eng {
namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// k must stay within 1..63: a shift by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

struct Xoshiro256 {
    uint64_t s[4];
    void Seed(uint64_t seed) {
        // Each call advances the local seed, so the four words differ; an all-zero state would
        // yield zeros forever.
        for (auto& w : s) w = SplitMix64(seed);  // never all zero
    }
    uint64_t Next() {
        uint64_t result = Rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};

Xoshiro256& Gen() {
    static Xoshiro256 g = [] {
        Xoshiro256 x;
        uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        try {
            std::random_device rd;
            seed ^= (static_cast<uint64_t>(rd()) << 32) ^ rd();
        } catch (...) {
            // The clock alone is enough for a game.
        }
        x.Seed(seed);
        return x;
    }();
    return g;
}

std::vector<float>& Queued() {
    static std::vector<float> q;  // front = next, stored reversed
    return q;
}

// Uniform in [0, span) without modulo bias; span >= 1.
uint64_t Below(uint64_t span) {
    // Largest multiple of span not above UINT64_MAX. For span 10 the remainder is 5, so the top
    // six raw values are redrawn and each digit stays equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t x;
    do x = Gen().Next();
    while (x >= limit);
    return x % span;
}

}  // namespace

void Random::Seed(uint64_t seed) {
    Gen().Seed(seed);
}

uint64_t Random::Next() {
    return Gen().Next();
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Widened first, since b - a can exceed int: the full range spans 4294967295.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(Below(span)));
}

void Random::QueueUnitValues(std::vector<float> values) {
    std::reverse(values.begin(), values.end());
    Queued() = std::move(values);
}

size_t Random::queuedUnitValues() {
    return Queued().size();
}

float Random::value() {
    if (auto& q = Queued(); !q.empty()) {
        const float u = q.back();
        q.pop_back();
        return std::isfinite(u) ? std::clamp(u, 0.f, 1.f) : 0.f;
    }
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches 1.
    return static_cast<float>(Gen().Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float a, float b) {
    // Returns before value(), so a queued value is not used up.
    if (!std::isfinite(a) || !std::isfinite(b)) return a;
    double t = value();
    // In double so that wide ranges do not overflow; rounding is clamped back inside.
    float r = static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - a) * t);
    // std::clamp needs its low bound first, and a may be above b.
    return std::clamp(r, std::min(a, b), std::max(a, b));
}

}  // namespace eng
