#include "platform/print.h"

#include <cstdlib>
#include <cstring>

namespace vexil {

bool reserve_more(TextBuffer& out, size_t n) {
  size_t want = out.len + n > 2 * out.cap ? out.len + n : 2 * out.cap;
  if (out.string) {
    out.string->resize(want);
    out.data = out.string->data();
  } else {
    void* p = std::realloc(out.data, want);
    if (!p) return false;
    out.data = static_cast<char*>(p);
  }
  out.cap = want;
  return true;
}

namespace {

// Makes room for `n` more bytes at `p`, which moves with the text.
bool grow(TextBuffer& out, char*& p, char*& limit, size_t n) {
  out.len = static_cast<size_t>(p - out.data);
  if (!reserve_more(out, n)) return false;
  p = out.data + out.len;
  limit = out.data + out.cap;
  return true;
}

}  // namespace

// One walk that writes as it goes: measuring first would walk twice. In an
// unoptimized build every helper is a call, so the writes are spelled out
// here, the write position and the room's end kept at hand, and each
// tree's text is measured once. Delimiter codes index the delimiter tables.
bool print_append(TokenRange range, TextBuffer& out, const TokenTree** open) {
  static constexpr char kOpening[] = "({[";
  static constexpr char kClosing[] = ")}]";
  char* p = out.data + out.len;
  char* limit = out.data + out.cap;
  size_t depth = 0;    // groups in `open` whose closing delimiter is due
  bool space = false;  // whether the next tree is set off by a space
  for (const TokenTree* t = range.begin; t != range.end; ++t) {
    for (; depth > 0; --depth) {
      const TokenTree* group = open[depth - 1];
      if (group + group->size != t) break;
      if (group->delimiter == Delimiter::None) continue;
      if (p == limit && !grow(out, p, limit, 1)) return false;
      *p++ = kClosing[static_cast<uint8_t>(group->delimiter)];
      space = true;
    }
    // A space, then one character, or `r#` and the text. Tested by kind,
    // the most common first: cheaper than a switch when unoptimized.
    if (t->kind == TokenKind::Punct) {
      if (limit - p < 2 && !grow(out, p, limit, 2)) return false;
      if (space) *p++ = ' ';
      *p++ = t->ch;
      space = t->spacing != Spacing::Joint;
    } else if (t->kind != TokenKind::Group) {
      size_t len = t->text.size();
      if (static_cast<size_t>(limit - p) < 3 + len && !grow(out, p, limit, 3 + len)) return false;
      if (space) *p++ = ' ';
      if (t->kind == TokenKind::Ident && t->raw) {
        p[0] = 'r';
        p[1] = '#';
        p += 2;
      }
      if (len != 0) std::memcpy(p, t->text.data(), len);
      p += len;
      space = true;
    } else {
      open[depth++] = t;
      // An invisible group leaves the spacing of its contents untouched.
      if (t->delimiter == Delimiter::None) continue;
      if (limit - p < 2 && !grow(out, p, limit, 2)) return false;
      if (space) *p++ = ' ';
      *p++ = kOpening[static_cast<uint8_t>(t->delimiter)];
      space = false;
    }
  }
  for (; depth > 0; --depth) {
    const TokenTree* group = open[depth - 1];
    if (group->delimiter == Delimiter::None) continue;
    if (p == limit && !grow(out, p, limit, 1)) return false;
    *p++ = kClosing[static_cast<uint8_t>(group->delimiter)];
  }
  out.len = static_cast<size_t>(p - out.data);
  return true;
}

bool print_append(TokenRange range, TextBuffer& out) {
  // Most text nests only a few levels, which need no allocation.
  constexpr size_t kShallow = 16;
  const TokenTree* shallow[kShallow];
  size_t n = static_cast<size_t>(range.end - range.begin);
  if (n <= kShallow) return print_append(range, out, shallow);
  void* deep = std::malloc(n * sizeof(const TokenTree*));
  bool ok = deep && print_append(range, out, static_cast<const TokenTree**>(deep));
  std::free(deep);
  return ok;
}

void print_to(TokenRange range, std::string& out) {
  size_t at = out.size();
  // A first guess that most text fits, trimmed after.
  out.resize(at + 8 * static_cast<size_t>(range.end - range.begin));
  TextBuffer buffer{out.data(), at, out.size(), &out};
  print_append(range, buffer);
  out.resize(buffer.len);
}

std::string print(TokenRange range) {
  std::string out;
  print_to(range, out);
  return out;
}

}  // namespace vexil
