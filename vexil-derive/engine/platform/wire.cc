#include "platform/wire.h"

#include <cstring>

#include "abi.h"
#include "platform/byte_reader.h"
#include "platform/print.h"

namespace vexil {
namespace {

bool delimiter_of(uint8_t code, Delimiter& d) {
  if (code > VEXIL_NONE) return false;
  d = static_cast<Delimiter>(code);
  return true;
}

// Writes into a buffer that grows by doubling. The answer asks for room once
// per record, as it runs to thousands of records and a request per field
// costs more than the writing.
class Writer {
 public:
  explicit Writer(size_t reserve) : bytes_(reserve) {}
  void u8(uint8_t v) { *room(1) = v; }
  void u32(uint32_t v) { put_u32(room(4), v); }
  void text(std::string_view t) { put_text(room(4 + t.size()), t); }
  /// The trees' source text, printed in place after its length.
  void source(TokenRange range) {
    size_t n = printed_size(range);
    uint8_t* p = room(4 + n);
    put_u32(p, static_cast<uint32_t>(n));
    print_into(range, reinterpret_cast<char*>(p + 4));
  }
  /// Room for the next `n` bytes, which the caller writes.
  uint8_t* room(size_t n) {
    if (bytes_.size() - len_ < n) grow(n);
    uint8_t* p = bytes_.data() + len_;
    len_ += n;
    return p;
  }
  std::vector<uint8_t> take() {
    bytes_.resize(len_);
    return std::move(bytes_);
  }

  // Each writes at `p` and returns where it ended.
  static uint8_t* put_u32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
    return p + 4;
  }
  static uint8_t* put_span(uint8_t* p, Span s) {
    p[0] = static_cast<uint8_t>(s.op);
    put_u32(p + 1, s.a);
    put_u32(p + 5, s.b);
    return p + 9;
  }
  static uint8_t* put_text(uint8_t* p, std::string_view t) {
    put_u32(p, static_cast<uint32_t>(t.size()));
    if (!t.empty()) std::memcpy(p + 4, t.data(), t.size());
    return p + 4 + t.size();
  }

 private:
  void grow(size_t n) {
    size_t doubled = 2 * bytes_.size();
    bytes_.resize(len_ + n > doubled ? len_ + n : doubled);
  }

  std::vector<uint8_t> bytes_;
  size_t len_ = 0;
};

}  // namespace

std::optional<WireInput> decode_input(const uint8_t* data, size_t len) {
  ByteReader r(data, len);
  WireInput in;
  uint32_t flags, count;
  if (!r.u32(flags) || !r.u32(count)) return std::nullopt;
  in.can_join = flags & VEXIL_CAN_JOIN;
  // Every tree takes two bytes or more, so a count past that is a lie.
  in.tokens.reserve_more(count < len / 2 ? count : len / 2);
  uint32_t next_span = 1, next_origin = 0, depth = 0;
  while (!r.done()) {
    uint8_t tag, b, joint;
    std::string_view text;
    r.u8(tag);
    switch (tag) {
      case VEXIL_TAG_IDENT: {
        if (!r.u8(b) || !r.text(text)) return std::nullopt;
        TokenTree& t = in.tokens.push_blank(TokenKind::Ident);
        t.raw = b != 0;
        t.text = text;
        t.span = Span::input(next_span++);
        t.origin = next_origin++;
        break;
      }
      case VEXIL_TAG_PUNCT: {
        if (!r.u8(b) || !r.u8(joint)) return std::nullopt;
        TokenTree& t = in.tokens.push_blank(TokenKind::Punct);
        t.ch = static_cast<char>(b);
        t.spacing = joint ? Spacing::Joint : Spacing::Alone;
        t.span = Span::input(next_span++);
        t.origin = next_origin++;
        break;
      }
      case VEXIL_TAG_LITERAL: {
        if (!r.text(text)) return std::nullopt;
        TokenTree& t = in.tokens.push_blank(TokenKind::Literal);
        t.text = text;
        t.span = Span::input(next_span++);
        t.origin = next_origin++;
        break;
      }
      case VEXIL_TAG_OPEN: {
        Delimiter delimiter;
        if (!r.u8(b) || !delimiter_of(b, delimiter)) return std::nullopt;
        TokenTree& t = in.tokens.push_blank(TokenKind::Group);
        t.delimiter = delimiter;
        t.span = Span::input(next_span++);
        t.open = Span::input(next_span++);
        t.close = Span::input(next_span++);
        t.origin = next_origin++;
        ++depth;
        break;
      }
      case VEXIL_TAG_CLOSE:
        if (depth == 0) return std::nullopt;
        --depth;
        in.tokens.close_group();
        break;
      default:
        return std::nullopt;
    }
  }
  if (depth != 0) return std::nullopt;
  return in;
}

std::vector<uint8_t> encode_input(const TokenStream& tokens, bool can_join) {
  const std::vector<TokenTree>& trees = tokens.trees();
  Writer w(8 + trees.size() * 8);
  w.u32(can_join ? VEXIL_CAN_JOIN : 0);
  w.u32(static_cast<uint32_t>(trees.size()));
  std::vector<uint32_t> open;  // the groups whose CLOSE is still due, by index
  for (const TokenTree& t : trees) {
    for (; !open.empty() && &t == trees[open.back()].next(); open.pop_back()) w.u8(VEXIL_TAG_CLOSE);
    switch (t.kind) {
      case TokenKind::Ident:
        w.u8(VEXIL_TAG_IDENT);
        w.u8(t.raw);
        w.text(t.text);
        break;
      case TokenKind::Punct:
        w.u8(VEXIL_TAG_PUNCT);
        w.u8(static_cast<uint8_t>(t.ch));
        w.u8(t.spacing == Spacing::Joint);
        break;
      case TokenKind::Literal:
        w.u8(VEXIL_TAG_LITERAL);
        w.text(t.text);
        break;
      case TokenKind::Group:
        w.u8(VEXIL_TAG_OPEN);
        w.u8(static_cast<uint8_t>(t.delimiter));
        open.push_back(static_cast<uint32_t>(&t - trees.data()));
        break;
    }
  }
  for (; !open.empty(); open.pop_back()) w.u8(VEXIL_TAG_CLOSE);
  return w.take();
}

namespace {

// Trees the bridge can make from source text in one step: identifiers,
// punctuation and groups of them that are new and at the call site.
// Literals stay out, so the bridge checks each one it makes.
std::vector<uint8_t> source_trees(const std::vector<TokenTree>& trees) {
  std::vector<uint8_t> plain(trees.size());
  for (size_t i = trees.size(); i-- > 0;) {
    const TokenTree& t = trees[i];
    bool ok = t.origin == kNoOrigin && t.span == Span::call_site();
    switch (t.kind) {
      case TokenKind::Ident:
      case TokenKind::Punct:
        break;
      case TokenKind::Literal:
        ok = false;
        break;
      case TokenKind::Group:
        ok = ok && t.delimiter != Delimiter::None && t.open == Span::call_site() &&
             t.close == Span::call_site();
        for (size_t child = i + 1; ok && child < i + t.size; child += trees[child].size)
          ok = plain[child];
        break;
    }
    plain[i] = ok;
  }
  return plain;
}

// Below this many tokens a run goes back token by token: each parse of
// source text costs the compiler about as much as making a few tokens.
constexpr ptrdiff_t kMinSourceRun = 4;

// The end of the run of plain siblings from `begin`, short of `end`, or
// `begin` for a run too short to be worth parsing. A joint character ends
// no run: its spacing would be lost with the text.
const TokenTree* plain_run_end(const TokenTree* begin, const TokenTree* end, const TokenTree* base,
                               const std::vector<uint8_t>& plain) {
  const TokenTree* last_safe = begin;
  for (const TokenTree* t = begin; t != end && plain[t - base]; t = t->next())
    if (t->kind != TokenKind::Punct || t->spacing == Spacing::Alone) last_safe = t->next();
  return last_safe - begin < kMinSourceRun ? begin : last_safe;
}

// The input's leaves by the number of their span, to find the input token a
// new one repeats: the bridge clones that token, which costs far less than
// making one from its text.
class LeavesBySpan {
 public:
  explicit LeavesBySpan(const TokenStream& input) : trees_(input.trees().data()) {
    // Sized once: growing it leaf by leaf fills it again at each step.
    uint32_t last = 0;
    for (const TokenTree& t : input.trees())
      if (!t.is_group() && t.span.op == SpanOp::Input && t.span.a > last) last = t.span.a;
    leaves_.assign(last + 1, kNone);
    for (const TokenTree& t : input.trees()) {
      if (t.is_group() || t.span.op != SpanOp::Input || t.origin == kNoOrigin) continue;
      leaves_[t.span.a] = static_cast<uint32_t>(&t - trees_);
    }
  }

  /// The input leaf that `t`, a new leaf, equals, span and all; or null.
  const TokenTree* same_as(const TokenTree& t) const {
    if (t.span.op != SpanOp::Input || t.span.a >= leaves_.size()) return nullptr;
    if (leaves_[t.span.a] == kNone) return nullptr;
    const TokenTree* leaf = trees_ + leaves_[t.span.a];
    if (leaf->kind != t.kind) return nullptr;
    bool same = t.kind == TokenKind::Punct ? leaf->ch == t.ch && leaf->spacing == t.spacing
                                           : leaf->raw == t.raw && leaf->text == t.text;
    return same ? leaf : nullptr;
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  const TokenTree* trees_;
  std::vector<uint32_t> leaves_;  // indices into `trees_`
};

}  // namespace

std::vector<uint8_t> encode_output(const TokenStream& out, const TokenStream& input) {
  const std::vector<TokenTree>& trees = out.trees();
  const TokenTree* base = trees.data();
  std::vector<uint8_t> plain = source_trees(trees);
  LeavesBySpan leaves(input);
  Writer w(trees.size() * 8);
  std::vector<uint32_t> open;  // groups whose CLOSE is still due, by index
  for (const TokenTree* t = base; t != base + trees.size();) {
    for (; !open.empty() && t == base[open.back()].next(); open.pop_back()) w.u8(VEXIL_TAG_CLOSE);
    const TokenTree* siblings_end = open.empty() ? base + trees.size() : base[open.back()].next();
    if (const TokenTree* run_end = plain_run_end(t, siblings_end, base, plain); run_end != t) {
      w.u8(VEXIL_TAG_SOURCE);
      w.source(TokenRange{t, run_end});
      t = run_end;
      continue;
    }
    if (t->origin != kNoOrigin) {
      uint8_t* p = w.room(5);
      p[0] = VEXIL_TAG_REEMIT;
      Writer::put_u32(p + 1, t->origin);
      t = t->next();
      continue;
    }
    if (const TokenTree* leaf = t->is_group() ? nullptr : leaves.same_as(*t)) {
      uint8_t* p = w.room(5);
      p[0] = VEXIL_TAG_REEMIT;
      Writer::put_u32(p + 1, leaf->origin);
      ++t;
      continue;
    }
    uint8_t* p;
    switch (t->kind) {
      case TokenKind::Ident:
        p = w.room(2 + 9 + 4 + t->text.size());
        p[0] = VEXIL_TAG_IDENT;
        p[1] = t->raw;
        Writer::put_text(Writer::put_span(p + 2, t->span), t->text);
        break;
      case TokenKind::Punct:
        p = w.room(3 + 9);
        p[0] = VEXIL_TAG_PUNCT;
        p[1] = static_cast<uint8_t>(t->ch);
        p[2] = t->spacing == Spacing::Joint;
        Writer::put_span(p + 3, t->span);
        break;
      case TokenKind::Literal:
        p = w.room(1 + 9 + 4 + t->text.size());
        p[0] = VEXIL_TAG_LITERAL;
        Writer::put_text(Writer::put_span(p + 1, t->span), t->text);
        break;
      case TokenKind::Group:
        p = w.room(2 + 9);
        p[0] = VEXIL_TAG_OPEN;
        p[1] = static_cast<uint8_t>(t->delimiter);
        Writer::put_span(p + 2, t->span);
        open.push_back(static_cast<uint32_t>(t - base));
        break;
    }
    ++t;
  }
  for (; !open.empty(); open.pop_back()) w.u8(VEXIL_TAG_CLOSE);
  return w.take();
}

}  // namespace vexil
