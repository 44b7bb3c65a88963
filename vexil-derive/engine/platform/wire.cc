#include "platform/wire.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "abi.h"
#include "platform/print.h"

namespace vexil {
namespace {

// Memory from malloc, freed on leaving the scope.
struct Owned {
  void* p = nullptr;
  ~Owned() { std::free(p); }
};

// The wire's integers are little-endian. Where the machine is too, a
// memcpy reads or writes one, which even an unoptimized build makes a
// single load or store.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// The u32 at `p`.
inline uint32_t get_u32(const uint8_t* p) {
  uint32_t v;
  if constexpr (kLittleEndian)
    std::memcpy(&v, p, 4);
  else
    v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return v;
}

// Writes at `p` and returns where it ended.
inline uint8_t* put_u32(uint8_t* p, uint32_t v) {
  if constexpr (kLittleEndian) {
    std::memcpy(p, &v, 4);
  } else {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
  }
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
  // The kind of tree each tag opens, by tag (0 is none).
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
        uint32_t size;
        if constexpr (kLittleEndian)
          std::memcpy(&size, p, 4);
        else
          size = get_u32(p);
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
// Literals stay out, so the bridge checks each one it makes. Fields are
// compared one by one: Span's == is a call in an unoptimized build.
void mark_source_trees(const TokenTree* trees, size_t n, uint8_t* plain) {
  const TokenTree* t = trees + n;
  for (uint8_t* flag = plain + n; t != trees;) {
    --t;
    --flag;
    bool ok = t->origin == kNoOrigin && t->span.a == 0 && t->span.b == 0 &&
              t->span.op == SpanOp::Input && t->kind != TokenKind::Literal;
    if (ok && t->kind == TokenKind::Group) {
      ok = t->delimiter != Delimiter::None && t->open.a == 0 && t->open.b == 0 &&
           t->open.op == SpanOp::Input && t->close.a == 0 && t->close.b == 0 &&
           t->close.op == SpanOp::Input;
      // The children, each with its flag.
      const TokenTree* const last = t + t->size;
      const uint8_t* child_flag = flag + 1;
      for (const TokenTree* child = t + 1; ok && child != last; child += child->size) {
        ok = *child_flag;
        child_flag += child->size;
      }
    }
    *flag = ok;
  }
}

// Below this many tokens a run goes back token by token: each parse of
// source text costs the compiler about as much as making a few tokens.
constexpr ptrdiff_t kMinSourceRun = 4;

// The largest span number of an input leaf.
uint32_t last_leaf_span(const TokenTree* t, const TokenTree* end) {
  uint32_t last = 0;
  for (; t != end; ++t)
    if (t->kind != TokenKind::Group && t->span.op == SpanOp::Input && t->span.a > last)
      last = t->span.a;
  return last;
}

// Marks, by the number of its span, each input leaf a new token may repeat:
// the bridge clones that token, which costs far less than making one from
// its text. `leaves` holds the leaf's index plus one, or 0.
void index_leaves(const TokenTree* input, size_t n, uint32_t* leaves) {
  for (size_t i = 1; i <= n; ++i, ++input)
    if (input->kind != TokenKind::Group && input->span.op == SpanOp::Input &&
        input->origin != kNoOrigin)
      leaves[input->span.a] = static_cast<uint32_t>(i);
}

// Whether two leaves of the same kind are the same token.
bool same_leaf(const TokenTree& x, const TokenTree& y) {
  if (x.kind == TokenKind::Punct) return x.ch == y.ch && x.spacing == y.spacing;
  size_t n = x.text.size();
  return x.raw == y.raw && n == y.text.size() &&
         (n == 0 || std::memcmp(x.text.data(), y.text.data(), n) == 0);
}

// The answer's bytes, freed on leaving the scope unless taken.
struct OwnedText {
  TextBuffer buffer{nullptr, 0, 0, nullptr};
  ~OwnedText() { std::free(buffer.data); }
};

// The siblings around an open group, to go back to when it closes.
struct Level {
  const TokenTree* end;   // past the last sibling
  const TokenTree* scan;  // where the next run of plain siblings may start
};

// Makes room for `n` more bytes at `p`, which moves with the buffer.
bool grow_answer(TextBuffer& buffer, uint8_t*& p, uint8_t*& limit, size_t n) {
  buffer.len = static_cast<size_t>(p - reinterpret_cast<uint8_t*>(buffer.data));
  if (!reserve_more(buffer, n)) return false;
  p = reinterpret_cast<uint8_t*>(buffer.data) + buffer.len;
  limit = reinterpret_cast<uint8_t*>(buffer.data) + buffer.cap;
  return true;
}

}  // namespace

// The answer is written once, straight into the malloc'd buffer that the
// bridge takes over: not zeroed first, nor copied at the end. The loop runs
// for thousands of trees and the engine is built unoptimized, where every
// helper is a call, so the checks and writes are spelled out in it, the
// write position and the room's end kept at hand.
bool encode_output(const TokenStream& out, const TokenStream& input, vexil_output& answer) {
  answer = {nullptr, 0};
  TokenSlice trees = out.trees();
  const size_t n = trees.count;
  if (n == 0) return true;
  const TokenTree* const base = trees.first;
  const TokenTree* const end = base + n;
  const TokenTree* const in = input.trees().first;
  const size_t in_n = input.trees().count;
  const uint32_t last_span = last_leaf_span(in, in + in_n);

  // One block for the open groups' siblings (innermost last), the printer's
  // open groups, the leaves by span and the plain flags.
  const size_t leaves_n = size_t{last_span} + 1;
  Owned scratch{std::malloc(n * (sizeof(Level) + sizeof(const TokenTree*)) +
                            leaves_n * sizeof(uint32_t) + n)};
  if (!scratch.p) return false;
  Level* levels = static_cast<Level*>(scratch.p);
  const TokenTree** print_stack = reinterpret_cast<const TokenTree**>(levels + n);
  uint32_t* leaves = reinterpret_cast<uint32_t*>(print_stack + n);
  uint8_t* plain = reinterpret_cast<uint8_t*>(leaves + leaves_n);
  std::memset(leaves, 0, leaves_n * sizeof(uint32_t));
  index_leaves(in, in_n, leaves);
  mark_source_trees(base, n, plain);

  OwnedText answer_text;
  TextBuffer& buffer = answer_text.buffer;
  if (!reserve_more(buffer, n * 8)) return false;
  uint8_t* p = reinterpret_cast<uint8_t*>(buffer.data);
  uint8_t* limit = p + buffer.cap;
  size_t depth = 0;
  // The siblings being written end at `level_end`; from `scan` on, none has
  // been looked at as part of a run yet.
  const TokenTree* level_end = end;
  const TokenTree* scan = base;
  const TokenTree* t = base;
  for (;;) {
    for (; t == level_end; --depth) {
      if (depth == 0) {
        answer = {reinterpret_cast<uint8_t*>(buffer.data),
                  static_cast<size_t>(p - reinterpret_cast<uint8_t*>(buffer.data))};
        buffer.data = nullptr;
        return true;
      }
      level_end = levels[depth - 1].end;
      scan = levels[depth - 1].scan;
      if (p == limit && !grow_answer(buffer, p, limit, 1)) return false;
      *p++ = VEXIL_TAG_CLOSE;
    }
    // A run of plain siblings goes back as text, cut after its last tree
    // that is not joint: a joint character's spacing would be lost. The
    // siblings after the cut, up to the end of the plain ones, then go one
    // by one without being looked at again, so that a long joint tail is
    // not walked once per tree.
    if (t >= scan) {
      const TokenTree* r = t;
      const TokenTree* run_end = t;
      for (const uint8_t* r_plain = plain + (t - base); r != level_end && *r_plain;) {
        bool joint = r->kind == TokenKind::Punct && r->spacing == Spacing::Joint;
        r_plain += r->size;
        r += r->size;
        if (!joint) run_end = r;
      }
      scan = r;
      if (run_end - t >= kMinSourceRun) {
        // The tag, then the text's length once the text is written.
        if (limit - p < 5 && !grow_answer(buffer, p, limit, 5)) return false;
        *p = VEXIL_TAG_SOURCE;
        size_t at = static_cast<size_t>(p - reinterpret_cast<uint8_t*>(buffer.data)) + 1;
        buffer.len = at + 4;
        if (!print_append(TokenRange{t, run_end}, buffer, print_stack)) return false;
        p = reinterpret_cast<uint8_t*>(buffer.data);
        limit = p + buffer.cap;
        put_u32(p + at, static_cast<uint32_t>(buffer.len - at - 4));
        p += buffer.len;
        t = run_end;
        continue;
      }
    }
    // A copy of an input tree, or a new leaf equal to the input leaf whose
    // span it has, goes back as a reference to it.
    uint32_t origin = t->origin;
    if (origin == kNoOrigin && t->kind != TokenKind::Group && t->span.op == SpanOp::Input &&
        t->span.a <= last_span && leaves[t->span.a] != 0) {
      const TokenTree* leaf = in + (leaves[t->span.a] - 1);
      if (leaf->kind == t->kind && same_leaf(*leaf, *t)) origin = leaf->origin;
    }
    if (origin != kNoOrigin) {
      if (limit - p < 5 && !grow_answer(buffer, p, limit, 5)) return false;
      p[0] = VEXIL_TAG_REEMIT;
      p = put_u32(p + 1, origin);
      t += t->size;
      continue;
    }
    // A new tree: its tag and own fields, its span, then an identifier's or
    // a literal's text. Tested by kind, the most common first: cheaper than
    // a switch when unoptimized.
    uint8_t* at_span;
    if (t->kind == TokenKind::Punct) {
      if (limit - p < 12 && !grow_answer(buffer, p, limit, 12)) return false;
      p[0] = VEXIL_TAG_PUNCT;
      p[1] = static_cast<uint8_t>(t->ch);
      p[2] = t->spacing == Spacing::Joint;
      at_span = p + 3;
      p += 12;
    } else if (t->kind != TokenKind::Group) {
      size_t text_len = t->text.size();
      if (static_cast<size_t>(limit - p) < 15 + text_len &&
          !grow_answer(buffer, p, limit, 15 + text_len))
        return false;
      if (t->kind == TokenKind::Ident) {
        p[0] = VEXIL_TAG_IDENT;
        p[1] = t->raw;
        at_span = p + 2;
      } else {
        p[0] = VEXIL_TAG_LITERAL;
        at_span = p + 1;
      }
      p = put_u32(at_span + 9, static_cast<uint32_t>(text_len));
      if (text_len != 0) std::memcpy(p, t->text.data(), text_len);
      p += text_len;
    } else {
      if (limit - p < 11 && !grow_answer(buffer, p, limit, 11)) return false;
      p[0] = VEXIL_TAG_OPEN;
      p[1] = static_cast<uint8_t>(t->delimiter);
      at_span = p + 2;
      p += 11;
      levels[depth++] = Level{level_end, scan};
      level_end = t + t->size;
      scan = t + 1;
    }
    at_span[0] = static_cast<uint8_t>(t->span.op);
    if constexpr (kLittleEndian) {
      std::memcpy(at_span + 1, &t->span.a, 4);
      std::memcpy(at_span + 5, &t->span.b, 4);
    } else {
      put_u32(put_u32(at_span + 1, t->span.a), t->span.b);
    }
    ++t;
  }
}

}  // namespace vexil
