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

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "lib.h"
#include "platform/lexer.h"
#include "platform/print.h"
#include "platform/wire.h"
#include "timing.h"

namespace {

struct Item {
  size_t tokens = 0;
  size_t printed = 0;
};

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
  std::vector<timing::Timed> timed;
  for (const std::string& source : sources) {
    vexil::Result<vexil::TokenStream> lexed = vexil::lex(source);
    if (!lexed) {
      std::cerr << "derive_time: an item does not lex: " << lexed.error().message() << "\n";
      return 1;
    }
    Item item;
    item.tokens = lexed->trees().size();
    item.printed = vexil::print(vexil::derive_error(*lexed, {})).size();
    items.push_back(item);
    timed.emplace_back();
    timed.back().input = vexil::encode_input(*lexed, false);
    if (!timing::calibrate(timed.back())) {
      std::cerr << "derive_time: the engine fails on an item\n";
      return 1;
    }
  }

  timing::time_rounds(timed, rounds);
  for (size_t i = 0; i < items.size(); ++i) {
    timing::Spread s = timing::spread(timed[i].per_call_ns);
    std::cout << i << ' ' << items[i].tokens << ' ' << items[i].printed << ' ' << s.median << ' '
              << s.min << ' ' << s.max << '\n';
  }
  return 0;
}
