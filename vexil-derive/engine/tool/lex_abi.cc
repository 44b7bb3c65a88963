/*
 * Turns source text into one flat byte string, either its token trees or a single lex error, and
 * hands it to a C caller. The lexer fills a side table of source ranges, and the writer looks
 * spans up there while it walks the trees depth first. Bytes gather in a vector and are copied out
 * at the end, so a throw on the way leaves the caller's output empty.
 */
#include "tool/lex_abi.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lexer.h"

namespace vexil {
namespace {

class LexWriter {
 public:
  explicit LexWriter(const std::vector<SourceRange>& ranges) : ranges_(ranges) {}

  void trees(TokenRange range) {
    for (const TokenTree* t = range.begin; t != range.end; t = t->next()) tree(*t);
  }

  void error(const Error& e) {
    range(e.start());
    text(e.message());
  }

  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  void tree(const TokenTree& t) {
    switch (t.kind) {
      case TokenKind::Ident:
        u8(VEXIL_TAG_IDENT);
        u8(t.raw);
        range(t.span);
        text(t.text);
        break;
      case TokenKind::Punct:
        u8(VEXIL_TAG_PUNCT);
        u8(static_cast<uint8_t>(t.ch));
        u8(t.spacing == Spacing::Joint);
        range(t.span);
        break;
      case TokenKind::Literal:
        u8(VEXIL_TAG_LITERAL);
        range(t.span);
        text(t.text);
        break;
      case TokenKind::Group:
        u8(VEXIL_TAG_OPEN);
        u8(static_cast<uint8_t>(t.delimiter));
        range(t.open);
        trees(TokenRange::inside(t));
        // Groups carry no length: a reader finds the end of the contents by this tag.
        u8(VEXIL_TAG_CLOSE);
        range(t.close);
        break;
    }
  }

  void u8(uint8_t v) { bytes_.push_back(v); }
  void u32(uint32_t v) {
    // Low byte first whatever the host's order: 0x01020304 goes out as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(v >> shift));
  }
  // Every span the lexer hands out has a range; a missing one is nowhere.
  void range(Span s) {
    SourceRange r = s.a < ranges_.size() ? ranges_[s.a] : SourceRange{};
    u32(r.begin);
    u32(r.end);
  }
  void text(std::string_view t) {
    u32(static_cast<uint32_t>(t.size()));
    bytes_.insert(bytes_.end(), t.begin(), t.end());
  }

  const std::vector<SourceRange>& ranges_;
  std::vector<uint8_t> bytes_;
};

// Relies on the caller having cleared `*out`: with no bytes, or when malloc fails, the length is
// left at zero.
int hand_over(const std::vector<uint8_t>& bytes, vexil_output* out) {
  if (bytes.empty()) return VEXIL_OK;
  out->data = static_cast<uint8_t*>(std::malloc(bytes.size()));
  if (!out->data) return VEXIL_INTERNAL;
  std::memcpy(out->data, bytes.data(), bytes.size());
  out->len = bytes.size();
  return VEXIL_OK;
}

}  // namespace
}  // namespace vexil

extern "C" int vexil_lex(const uint8_t* source, size_t len, vexil_output* out) {
  *out = {nullptr, 0};
  if (len > UINT32_MAX) return VEXIL_BAD_INPUT;  // ranges are u32
  // No exception may cross into a C caller, so each one ends as a status.
  try {
    std::vector<vexil::SourceRange> ranges;
    std::string_view text(reinterpret_cast<const char*>(source), len);
    vexil::Result<vexil::TokenStream> lexed = vexil::lex_with_ranges(text, ranges);
    vexil::LexWriter writer(ranges);
    if (lexed)
      writer.trees(lexed->range());
    else
      writer.error(lexed.error());
    int status = vexil::hand_over(writer.take(), out);
    // A failed copy outranks the lexer's verdict, since there is then no message to read.
    if (status != VEXIL_OK) return status;
    return lexed ? int{VEXIL_OK} : int{VEXIL_LEX_ERROR};
  } catch (...) {
    // Out of memory is the only failure that can reach here.
    return VEXIL_INTERNAL;
  }
}
