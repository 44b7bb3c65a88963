// Timing calls to the engine through its C interface, for the benchmark's
// timers: each item's batch of calls takes about two milliseconds, a round
// times every item's batch in turn, and the first round warms up.
#ifndef VEXIL_BENCH_TIMING_H_
#define VEXIL_BENCH_TIMING_H_

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "abi.h"

namespace timing {

using Clock = std::chrono::steady_clock;

struct Timed {
  std::vector<uint8_t> input;  // as the bridge sends it
  long batch = 1;
  std::vector<double> per_call_ns;  // one per round
};

// Calls the engine `count` times on `input`; false if a call fails.
inline bool call(const std::vector<uint8_t>& input, long count) {
  for (long i = 0; i < count; ++i) {
    vexil_output out{};
    if (vexil_derive(input.data(), input.size(), &out) != VEXIL_OK) return false;
    vexil_free(&out);
  }
  return true;
}

inline double elapsed_ns(Clock::time_point since) {
  return std::chrono::duration<double, std::nano>(Clock::now() - since).count();
}

// Sets the batch from calls run for about 2 ms; false if a call fails.
inline bool calibrate(Timed& item) {
  Clock::time_point start = Clock::now();
  long calls = 0;
  while (elapsed_ns(start) < 2e6 || calls < 1) {
    if (!call(item.input, 1)) return false;
    ++calls;
  }
  item.batch = calls;
  return true;
}

inline void time_rounds(std::vector<Timed>& items, int rounds) {
  for (int round = 0; round <= rounds; ++round) {
    for (Timed& item : items) {
      Clock::time_point start = Clock::now();
      call(item.input, item.batch);
      double ns = elapsed_ns(start) / static_cast<double>(item.batch);
      if (round > 0) item.per_call_ns.push_back(ns);
    }
  }
}

struct Spread {
  double median, min, max;
};

// Of at least one value.
inline Spread spread(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  size_t n = t.size();
  return {n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2, t.front(), t.back()};
}

}  // namespace timing

#endif  // VEXIL_BENCH_TIMING_H_
