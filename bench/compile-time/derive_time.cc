// Times the engine's whole call behind the C interface (decoding, the
// expansion, the answer's encoding and its release) on items read from a
// file, and measures what each expands to. Linked with the engine as the
// build script compiled it, so the figures are those of users' builds.
//
// usage: derive_time FILE [ROUNDS]
// FILE holds items cut at lines `//~ item`, each as the compiler hands it
// to the derive (without the derive attribute). For each item, one line:
//   index tokens printed_bytes median_ns min_ns max_ns
// where a round times a batch of calls to each item in turn, the batch
// sized to take about two milliseconds, and the figures are per call.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "abi.h"
#include "lib.h"
#include "platform/lexer.h"
#include "platform/print.h"
#include "platform/wire.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Item {
  std::vector<uint8_t> wire;
  size_t tokens = 0;
  size_t printed = 0;
  long batch = 1;
  std::vector<double> per_call_ns;
};

// Calls the engine `count` times on `item`; false if a call fails.
bool call(const Item& item, long count) {
  for (long i = 0; i < count; ++i) {
    vexil_output out{};
    if (vexil_derive(item.wire.data(), item.wire.size(), &out) != VEXIL_OK) return false;
    vexil_free(&out);
  }
  return true;
}

double elapsed_ns(Clock::time_point since) {
  return std::chrono::duration<double, std::nano>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: derive_time FILE [ROUNDS]\n";
    return 2;
  }
  int rounds = argc > 2 ? std::stoi(argv[2]) : 15;
  std::ifstream file(argv[1]);
  std::string text(std::istreambuf_iterator<char>(file), {});
  constexpr std::string_view kMarker = "//~ item\n";

  std::vector<std::string> sources;
  for (size_t at = 0; at <= text.size();) {
    size_t next = text.find(kMarker, at);
    std::string chunk = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (chunk.find_first_not_of(" \n") != std::string::npos) sources.push_back(chunk);
    if (next == std::string::npos) break;
    at = next + kMarker.size();
  }

  std::vector<Item> items;
  for (const std::string& source : sources) {
    vexil::Result<vexil::TokenStream> lexed = vexil::lex(source);
    if (!lexed) {
      std::cerr << "derive_time: an item does not lex: " << lexed.error().message() << "\n";
      return 1;
    }
    Item item;
    item.tokens = lexed->trees().size();
    item.printed = vexil::print(vexil::derive_error(*lexed, {})).size();
    item.wire = vexil::encode_input(*lexed, false);
    // The batch that takes about 2 ms, from a first timed call run.
    Clock::time_point start = Clock::now();
    long calls = 0;
    while (elapsed_ns(start) < 2e6 || calls < 1) {
      if (!call(item, 1)) {
        std::cerr << "derive_time: the engine fails on an item\n";
        return 1;
      }
      ++calls;
    }
    item.batch = std::max(1L, calls);
    items.push_back(std::move(item));
  }

  for (int round = 0; round <= rounds; ++round) {
    for (Item& item : items) {
      Clock::time_point start = Clock::now();
      call(item, item.batch);
      double ns = elapsed_ns(start) / static_cast<double>(item.batch);
      if (round > 0) item.per_call_ns.push_back(ns);  // round 0 warms up
    }
  }

  for (size_t i = 0; i < items.size(); ++i) {
    std::vector<double>& t = items[i].per_call_ns;
    std::sort(t.begin(), t.end());
    double median = t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
    std::cout << i << ' ' << items[i].tokens << ' ' << items[i].printed << ' ' << median << ' '
              << t.front() << ' ' << t.back() << '\n';
  }
  return 0;
}
