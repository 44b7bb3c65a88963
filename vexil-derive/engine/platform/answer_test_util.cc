/*
 * Reads an engine answer byte by byte and reports the first thing that would stop it from
 * rebuilding into tokens. `answer_fault` decodes the input first, because `numbering` derives from
 * it how many spans and trees an answer may refer to. It then walks the tagged records, passing
 * each span to `span_fault` and each text back through the lexer. `input_is_lexable` applies the
 * same token checks to an input. An empty string means no fault throughout.
 */
#include "platform/answer_test_util.h"

#include <string_view>

#include "abi.h"
#include "platform/byte_reader.h"
#include "platform/lexer.h"
#include "platform/wire.h"

namespace vexil {
namespace {

// Includes the `'` that begins a lifetime, which `ascii::is_punct` leaves out.
constexpr std::string_view kPuncts = "=<>!~+-*/%^&|@.,;:#$?'";

// Whether `text` lexes as one tree of `kind` spelled `text`.
bool lexes_as(std::string_view text, TokenKind kind) {
  // Comparing the spelling refuses text with more around the token, such as spaces. A raw
  // identifier is refused because rawness travels as a separate flag, so `r#` must not appear in
  // the text.
  Result<TokenStream> tokens = lex(text);
  if (!tokens.ok() || tokens->trees().size() != 1) return false;
  const TokenTree& t = tokens->trees()[0];
  return t.kind == kind && !t.raw && t.text == text;
}

bool valid_ident(std::string_view name, bool raw) {
  // Rust has no raw form of these names: `r#self`, for one, is an error.
  if (raw &&
      (name == "_" || name == "self" || name == "super" || name == "crate" || name == "Self"))
    return false;
  return lexes_as(name, TokenKind::Ident);
}

// Source text the bridge parses: identifiers, punctuation and groups.
bool valid_source(std::string_view text) {
  Result<TokenStream> tokens = lex(text);
  if (!tokens.ok()) return false;
  for (const TokenTree& t : tokens->trees())
    if (t.kind == TokenKind::Literal) return false;
  return true;
}

struct Numbering {
  uint32_t spans = 1;  // the call site, then every input span
  uint32_t trees = 0;
  bool can_join = false;
};

// Counts what the input lets an answer refer to. A group takes three spans and any other tree one,
// so `struct S;` gives four spans with the call site, and three trees.
Numbering numbering(const WireInput& in) {
  Numbering n;
  n.can_join = in.can_join;
  for (const TokenTree& t : in.tokens.trees()) {
    n.spans += t.is_group() ? 3 : 1;
    ++n.trees;
  }
  return n;
}

// Consumes one span of nine bytes. Operation 2 joins two spans and is accepted only when the input
// says joining is possible. Both numbers must be in range whatever the operation.
std::string span_fault(ByteReader& r, const Numbering& n) {
  uint8_t op;
  uint32_t a, b;
  if (!r.u8(op) || !r.u32(a) || !r.u32(b)) return "the answer ends inside a span";
  if (op > 2 || (op == 2 && !n.can_join)) return "span operation " + std::to_string(op);
  if (a >= n.spans || b >= n.spans) return "span " + std::to_string(a) + "/" + std::to_string(b);
  return {};
}

}  // namespace

std::string answer_fault(const uint8_t* input, size_t input_len, const uint8_t* answer,
                         size_t answer_len) {
  std::optional<WireInput> in = decode_input(input, input_len);
  if (!in) return "the input is malformed";
  Numbering n = numbering(*in);
  ByteReader r(answer, answer_len);
  uint32_t depth = 0;
  while (!r.done()) {
    uint8_t tag, b, joint;
    std::string_view text;
    std::string fault;
    // The result needs no check: the loop condition guarantees at least one byte.
    r.u8(tag);
    switch (tag) {
      case VEXIL_TAG_IDENT:
        if (!r.u8(b)) return "the answer ends inside an identifier";
        // The order of reads is the wire layout: flag, span, then text. Reading them in another
        // order would take span bytes for a length.
        if (fault = span_fault(r, n); !fault.empty()) return fault;
        if (!r.text(text)) return "the answer ends inside an identifier";
        if (!valid_ident(text, b != 0)) return "identifier `" + std::string(text) + "`";
        break;
      case VEXIL_TAG_PUNCT:
        if (!r.u8(b) || !r.u8(joint)) return "the answer ends inside punctuation";
        if (b == 0 || kPuncts.find(char(b)) == std::string_view::npos)
          return "punctuation " + std::to_string(b);
        if (fault = span_fault(r, n); !fault.empty()) return fault;
        break;
      case VEXIL_TAG_LITERAL:
        if (fault = span_fault(r, n); !fault.empty()) return fault;
        if (!r.text(text)) return "the answer ends inside a literal";
        if (!lexes_as(text, TokenKind::Literal)) return "literal `" + std::string(text) + "`";
        break;
      case VEXIL_TAG_OPEN:
        if (!r.u8(b) || b > VEXIL_NONE) return "delimiter";
        if (fault = span_fault(r, n); !fault.empty()) return fault;
        ++depth;
        break;
      case VEXIL_TAG_CLOSE:
        // Tested before the decrement, since `depth` is unsigned and would wrap around at zero.
        if (depth == 0) return "a group closes that is not open";
        --depth;
        break;
      case VEXIL_TAG_REEMIT: {
        uint32_t k;
        if (!r.u32(k)) return "the answer ends inside a reemitted tree";
        // Trees are numbered from zero, so `n.trees` itself is already out of range.
        if (k >= n.trees) return "input tree " + std::to_string(k);
        break;
      }
      case VEXIL_TAG_SOURCE:
        if (!r.text(text)) return "the answer ends inside source text";
        if (!valid_source(text)) return "source text `" + std::string(text) + "`";
        break;
      default:
        return "tag " + std::to_string(tag);
    }
  }
  // Catches an answer that ends with a group still open, which no single record shows.
  if (depth != 0) return "groups left open";
  return {};
}

// Input that does not decode counts as not lexable. Groups carry no text, so there is nothing to
// check on them.
bool input_is_lexable(const uint8_t* input, size_t len) {
  std::optional<WireInput> in = decode_input(input, len);
  if (!in) return false;
  for (const TokenTree& t : in->tokens.trees()) {
    switch (t.kind) {
      case TokenKind::Ident:
        if (!valid_ident(t.text, t.raw)) return false;
        break;
      case TokenKind::Punct:
        if (t.ch == 0 || kPuncts.find(t.ch) == std::string_view::npos) return false;
        break;
      case TokenKind::Literal:
        if (!lexes_as(t.text, TokenKind::Literal)) return false;
        break;
      case TokenKind::Group:
        break;
    }
  }
  return true;
}

}  // namespace vexil
