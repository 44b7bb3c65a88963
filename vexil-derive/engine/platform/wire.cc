#include "platform/wire.h"

#include <cstdlib>
#include <cstring>

#include "abi.h"
#include "platform/print.h"

namespace vexil {
namespace {

// The little-endian u32 at `p`.
uint32_t get_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Writes at `p` and returns where it ended. Inline, so that -Og inlines it.
inline uint8_t* put_u32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
  return p + 4;
}

// Writes the bridge's input into a buffer that grows by doubling.
class Writer {
 public:
  explicit Writer(size_t reserve) : bytes_(reserve) {}
  void u8(uint8_t v) { *room(1) = v; }
  void u32(uint32_t v) { put_u32(room(4), v); }
  void text(std::string_view t) {
    uint8_t* p = put_u32(room(4 + t.size()), static_cast<uint32_t>(t.size()));
    if (!t.empty()) std::memcpy(p, t.data(), t.size());
  }
  std::vector<uint8_t> take() {
    bytes_.resize(len_);
    return std::move(bytes_);
  }

 private:
  uint8_t* room(size_t n) {
    if (bytes_.size() - len_ < n) {
      size_t doubled = 2 * bytes_.size();
      bytes_.resize(len_ + n > doubled ? len_ + n : doubled);
    }
    uint8_t* p = bytes_.data() + len_;
    len_ += n;
    return p;
  }

  std::vector<uint8_t> bytes_;
  size_t len_ = 0;
};

}  // namespace

// Reads the bytes in place rather than through ByteReader: in an
// unoptimized build each of its reads is a call.
std::optional<WireInput> decode_input(const uint8_t* data, size_t len) {
  const uint8_t* p = data;
  const uint8_t* const end = data + len;
  if (len < 8) return std::nullopt;
  WireInput in;
  in.can_join = get_u32(p) & VEXIL_CAN_JOIN;
  // Every tree takes two bytes or more, so a count past that is a lie.
  uint32_t count = get_u32(p + 4);
  p += 8;
  in.tokens.reserve_more(count < len / 2 ? count : len / 2);
  // The kind each tag of a tree opens with.
  static constexpr TokenKind kKinds[] = {TokenKind::Punct, TokenKind::Ident, TokenKind::Punct,
                                         TokenKind::Literal, TokenKind::Group};
  uint32_t next_span = 1, next_origin = 0, depth = 0;
  while (p != end) {
    uint8_t tag = *p++;
    if (tag == VEXIL_TAG_CLOSE) {
      if (depth == 0) return std::nullopt;
      --depth;
      in.tokens.close_group();
      continue;
    }
    if (tag < VEXIL_TAG_IDENT || tag > VEXIL_TAG_OPEN) return std::nullopt;
    TokenTree& t = in.tokens.push_blank(kKinds[tag]);
    t.span.a = next_span++;
    t.origin = next_origin++;
    switch (tag) {
      case VEXIL_TAG_IDENT:
      case VEXIL_TAG_LITERAL: {
        bool ident = tag == VEXIL_TAG_IDENT;
        if (end - p < (ident ? 5 : 4)) return std::nullopt;
        if (ident) t.raw = *p++ != 0;
        uint32_t size = get_u32(p);
        p += 4;
        if (static_cast<size_t>(end - p) < size) return std::nullopt;
        t.text = std::string_view(reinterpret_cast<const char*>(p), size);
        p += size;
        break;
      }
      case VEXIL_TAG_PUNCT:
        if (end - p < 2) return std::nullopt;
        t.ch = static_cast<char>(p[0]);
        t.spacing = p[1] ? Spacing::Joint : Spacing::Alone;
        p += 2;
        break;
      case VEXIL_TAG_OPEN:
        if (p == end || *p > VEXIL_NONE) return std::nullopt;
        t.delimiter = static_cast<Delimiter>(*p++);
        t.open.a = next_span++;
        t.close.a = next_span++;
        ++depth;
        break;
    }
  }
  if (depth != 0) return std::nullopt;
  return in;
}

std::vector<uint8_t> encode_input(const TokenStream& tokens, bool can_join) {
  TokenSlice trees = tokens.trees();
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
void mark_source_trees(const TokenTree* trees, size_t n, uint8_t* plain) {
  for (size_t i = n; i-- > 0;) {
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
}

// Below this many tokens a run goes back token by token: each parse of
// source text costs the compiler about as much as making a few tokens.
constexpr ptrdiff_t kMinSourceRun = 4;

// The largest span number of an input leaf.
uint32_t last_leaf_span(TokenSlice input) {
  uint32_t last = 0;
  for (const TokenTree& t : input)
    if (!t.is_group() && t.span.op == SpanOp::Input && t.span.a > last) last = t.span.a;
  return last;
}

// Marks, by the number of its span, each input leaf a new token may repeat:
// the bridge clones that token, which costs far less than making one from
// its text. `leaves` holds the leaf's index plus one, or 0.
void index_leaves(TokenSlice input, uint32_t* leaves) {
  for (size_t i = 0; i < input.size(); ++i) {
    const TokenTree& t = input[i];
    if (t.is_group() || t.span.op != SpanOp::Input || t.origin == kNoOrigin) continue;
    leaves[t.span.a] = static_cast<uint32_t>(i + 1);
  }
}

// Memory from malloc, freed on leaving the scope.
struct Owned {
  void* p = nullptr;
  ~Owned() { std::free(p); }
};

// The answer's bytes, freed on leaving the scope unless taken.
struct OwnedText {
  TextBuffer buffer{nullptr, 0, 0, nullptr};
  ~OwnedText() { std::free(buffer.data); }
};

}  // namespace

// The answer is written once, straight into the malloc'd buffer that the
// bridge takes over: not zeroed first, nor copied at the end. The loop runs
// for thousands of trees and the engine is built at -Og, which calls every
// helper, so the checks and writes are spelled out in it.
bool encode_output(const TokenStream& out, const TokenStream& input, vexil_output& answer) {
  answer = {nullptr, 0};
  TokenSlice trees = out.trees();
  const size_t n = trees.size();
  if (n == 0) return true;
  const TokenTree* base = trees.data();
  const TokenTree* end = base + n;
  TokenSlice in = input.trees();
  const uint32_t last_span = last_leaf_span(in);

  // One block for the leaves by span, the open groups (innermost last, by
  // index) and the plain flags.
  Owned scratch{std::malloc((size_t{last_span} + 1 + n) * sizeof(uint32_t) + n)};
  if (!scratch.p) return false;
  uint32_t* leaves = static_cast<uint32_t*>(scratch.p);
  uint32_t* open = leaves + last_span + 1;
  uint8_t* plain = reinterpret_cast<uint8_t*>(open + n);
  std::memset(leaves, 0, (size_t{last_span} + 1) * sizeof(uint32_t));
  index_leaves(in, leaves);
  mark_source_trees(base, n, plain);

  OwnedText answer_text;
  TextBuffer& buffer = answer_text.buffer;
  if (!reserve_more(buffer, n * 8)) return false;
  size_t depth = 0;
  for (const TokenTree* t = base; t != end;) {
    for (; depth > 0 && t == base[open[depth - 1]].next(); --depth) {
      if (buffer.cap == buffer.len && !reserve_more(buffer, 1)) return false;
      buffer.data[buffer.len++] = static_cast<char>(VEXIL_TAG_CLOSE);
    }
    // A run of plain siblings goes back as text, cut after its last tree
    // that is not joint: a joint character's spacing would be lost.
    const TokenTree* siblings_end = depth == 0 ? end : base[open[depth - 1]].next();
    const TokenTree* run_end = t;
    for (const TokenTree* r = t; r != siblings_end && plain[r - base]; r = r->next())
      if (r->kind != TokenKind::Punct || r->spacing == Spacing::Alone) run_end = r->next();
    if (run_end - t >= kMinSourceRun) {
      TokenRange run{t, run_end};
      // The tag, then the text's length once the text is written.
      if (buffer.cap - buffer.len < 5 && !reserve_more(buffer, 5)) return false;
      size_t at = buffer.len;
      buffer.data[at] = static_cast<char>(VEXIL_TAG_SOURCE);
      buffer.len += 5;
      if (!print_append(run, buffer)) return false;
      put_u32(reinterpret_cast<uint8_t*>(buffer.data) + at + 1,
              static_cast<uint32_t>(buffer.len - at - 5));
      t = run_end;
      continue;
    }
    // A copy of an input tree, or a new leaf equal to the input leaf whose
    // span it has, goes back as a reference to it.
    uint32_t origin = t->origin;
    const TokenTree* next = t->next();
    if (origin == kNoOrigin && !t->is_group() && t->span.op == SpanOp::Input &&
        t->span.a <= last_span && leaves[t->span.a] != 0) {
      const TokenTree* leaf = in.data() + (leaves[t->span.a] - 1);
      bool same = leaf->kind == t->kind &&
                  (t->kind == TokenKind::Punct ? leaf->ch == t->ch && leaf->spacing == t->spacing
                                               : leaf->raw == t->raw && leaf->text == t->text);
      if (same) origin = leaf->origin;
    }
    if (origin != kNoOrigin) {
      if (buffer.cap - buffer.len < 5 && !reserve_more(buffer, 5)) return false;
      uint8_t* p = reinterpret_cast<uint8_t*>(buffer.data) + buffer.len;
      p[0] = VEXIL_TAG_REEMIT;
      put_u32(p + 1, origin);
      buffer.len += 5;
      t = next;
      continue;
    }
    // A new tree: its tag and own fields, its span, then an identifier's or
    // a literal's text.
    size_t most = 2 + 9 + 4 + t->text.size();
    if (buffer.cap - buffer.len < most && !reserve_more(buffer, most)) return false;
    uint8_t* p = reinterpret_cast<uint8_t*>(buffer.data) + buffer.len;
    switch (t->kind) {
      case TokenKind::Ident:
        p[0] = VEXIL_TAG_IDENT;
        p[1] = t->raw;
        p += 2;
        break;
      case TokenKind::Punct:
        p[0] = VEXIL_TAG_PUNCT;
        p[1] = static_cast<uint8_t>(t->ch);
        p[2] = t->spacing == Spacing::Joint;
        p += 3;
        break;
      case TokenKind::Literal:
        p[0] = VEXIL_TAG_LITERAL;
        p += 1;
        break;
      case TokenKind::Group:
        p[0] = VEXIL_TAG_OPEN;
        p[1] = static_cast<uint8_t>(t->delimiter);
        p += 2;
        open[depth++] = static_cast<uint32_t>(t - base);
        break;
    }
    p[0] = static_cast<uint8_t>(t->span.op);
    p = put_u32(put_u32(p + 1, t->span.a), t->span.b);
    if (t->kind == TokenKind::Ident || t->kind == TokenKind::Literal) {
      p = put_u32(p, static_cast<uint32_t>(t->text.size()));
      if (!t->text.empty()) std::memcpy(p, t->text.data(), t->text.size());
      p += t->text.size();
    }
    buffer.len = static_cast<size_t>(p - reinterpret_cast<uint8_t*>(buffer.data));
    ++t;
  }
  if (buffer.cap - buffer.len < depth && !reserve_more(buffer, depth)) return false;
  std::memset(buffer.data + buffer.len, VEXIL_TAG_CLOSE, depth);
  answer = {reinterpret_cast<uint8_t*>(buffer.data), buffer.len + depth};
  buffer.data = nullptr;
  return true;
}

}  // namespace vexil
