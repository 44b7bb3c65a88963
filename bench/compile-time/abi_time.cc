// Times the engine through its C interface alone (abi.h), so that one
// source times engines of different commits: linked with the archive a
// commit's build script compiled, on inputs encoded by bench/wire.py.
//
// usage: abi_time FILE [ROUNDS]
// FILE: a u32 count, then per item a u32 length and the input bytes. For
// each item, one line:
//   index input_bytes output_bytes output_hash median_ns min_ns max_ns
// with the figures per call (timing.h). The hash (FNV-1a of the answer)
// tells whether two engines answer alike.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "timing.h"

namespace {

bool read_u32(FILE* f, uint32_t& v) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: abi_time FILE [ROUNDS]\n");
    return 2;
  }
  int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 15);
  FILE* f = std::fopen(argv[1], "rb");
  uint32_t count = 0;
  if (!f || !read_u32(f, count)) {
    std::fprintf(stderr, "abi_time: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<timing::Timed> items(count);
  std::vector<size_t> output_bytes(count);
  std::vector<uint64_t> hashes(count, 14695981039346656037ull);
  for (size_t k = 0; k < items.size(); ++k) {
    timing::Timed& item = items[k];
    uint32_t len = 0;
    if (!read_u32(f, len)) return 1;
    item.input.resize(len);
    if (std::fread(item.input.data(), 1, len, f) != len) return 1;
    vexil_output out{};
    if (vexil_derive(item.input.data(), item.input.size(), &out) != VEXIL_OK ||
        !timing::calibrate(item)) {
      std::fprintf(stderr, "abi_time: the engine fails on item %zu\n", k);
      return 1;
    }
    output_bytes[k] = out.len;
    for (size_t i = 0; i < out.len; ++i) hashes[k] = (hashes[k] ^ out.data[i]) * 1099511628211ull;
    vexil_free(&out);
  }
  std::fclose(f);

  timing::time_rounds(items, rounds);
  for (size_t i = 0; i < items.size(); ++i) {
    timing::Spread s = timing::spread(items[i].per_call_ns);
    std::printf("%zu %zu %zu %016" PRIx64 " %.1f %.1f %.1f\n", i, items[i].input.size(),
                output_bytes[i], hashes[i], s.median, s.min, s.max);
  }
  return 0;
}
