// Rewrites a Rust file as the compiler sees it once vexil's derive has run:
// each derived item keeps `#[derive(Debug)]`, loses the derive's helper
// attributes and is followed by the derive's output, both printed as
// source. The compile-time benchmark checks both files.
//
// Reads standard input and writes standard output. The file is cut into
// chunks at lines `//~ item`; a chunk whose first line is the derive line
// below is one item, expanded, and any other chunk is copied unchanged.
// Fails on an item that does not lex or that the derive rejects.

#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "lib.h"
#include "platform/lexer.h"
#include "platform/print.h"

namespace {

constexpr std::string_view kMarkerLine = "//~ item\n";
constexpr std::string_view kDeriveLine = "#[derive(vexil::Error, Debug)]\n";

// Whether `t`, a `#`, starts one of the derive's helper attributes, which
// the compiler accepts only on an item that the derive is applied to.
bool starts_helper_attribute(const vexil::TokenTree& t, const vexil::TokenTree* end) {
  static constexpr std::string_view kHelpers[] = {"error", "source", "from", "backtrace"};
  const vexil::TokenTree* brackets = t.next();
  if (!t.is_punct('#') || brackets == end || !brackets->is_group(vexil::Delimiter::Bracket))
    return false;
  vexil::TokenRange inside = vexil::TokenRange::inside(*brackets);
  if (inside.empty()) return false;
  const vexil::TokenTree* after = inside.begin->next();
  if (after != inside.end && after->is_punct(':')) return false;  // a longer path
  for (std::string_view helper : kHelpers)
    if (inside.begin->is_word(helper)) return true;
  return false;
}

// Copies `range` into `out` without the helper attributes, at any depth.
void strip_helper_attributes(vexil::TokenRange range, vexil::TokenStream& out) {
  for (const vexil::TokenTree* t = range.begin; t != range.end; t = t->next()) {
    if (starts_helper_attribute(*t, range.end)) {
      t = t->next();  // the brackets; the loop steps over them
    } else if (t->is_group()) {
      out.open_group(t->delimiter, t->span);
      strip_helper_attributes(vexil::TokenRange::inside(*t), out);
      out.close_group();
    } else {
      out.append(*t);
    }
  }
}

// Appends `chunk` to `out`, expanded when it is a derived item; false, with
// the reason on standard error, when it cannot be. `index` counts chunks
// from 0, for the message.
bool rewrite(std::string_view chunk, int index, std::string& out) {
  if (!chunk.starts_with(kDeriveLine)) {
    out += chunk;
    return true;
  }
  // The compiler hands a derive the item without the derive attribute.
  vexil::Result<vexil::TokenStream> item = vexil::lex(chunk.substr(kDeriveLine.size()));
  if (!item) {
    std::cerr << "expand: chunk " << index << " does not lex: " << item.error().message() << "\n";
    return false;
  }
  std::string expansion = vexil::print(vexil::derive_error(*item, {}));
  if (expansion.find("compile_error") != std::string::npos) {
    std::cerr << "expand: the derive rejects chunk " << index << ": " << expansion << "\n";
    return false;
  }
  vexil::TokenStream plain;
  strip_helper_attributes(item->range(), plain);
  out += "#[derive(Debug)]\n";
  out += vexil::print(plain);
  out += "\n";
  out += expansion;
  out += "\n";
  return true;
}

// Where the first marker line of `text` starts; npos if there is none.
size_t find_marker(std::string_view text) {
  for (size_t at = text.find(kMarkerLine); at != std::string_view::npos;
       at = text.find(kMarkerLine, at + 1))
    if (at == 0 || text[at - 1] == '\n') return at;
  return std::string_view::npos;
}

}  // namespace

int main() {
  std::string source(std::istreambuf_iterator<char>(std::cin), {});
  std::string out;
  out.reserve(source.size() * 4);
  std::string_view rest = source;
  for (int index = 0;; ++index) {
    size_t marker = find_marker(rest);
    if (!rewrite(rest.substr(0, marker), index, out)) return 1;
    if (marker == std::string_view::npos) break;
    out += kMarkerLine;
    rest.remove_prefix(marker + kMarkerLine.size());
  }
  std::cout << out;
  return std::cout.flush() ? 0 : 1;
}
