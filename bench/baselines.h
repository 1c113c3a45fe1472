// Baselines the benchmarks report their figures against, measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

// Best of 20 copies of a 1024x1024 RGBA texture's bytes, in microseconds.
inline double MemcpyMicros() {
    std::vector<uint8_t> a(1024 * 1024 * 4, 1), b(a.size());
    double best = 1e30;
    for (int i = 0; i < 20; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        best = std::min(best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace bench
