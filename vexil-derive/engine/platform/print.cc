#include "platform/print.h"

#include <cstdlib>
#include <cstring>
#include <vector>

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

// One walk that writes as it goes: measuring first would walk twice. The
// engine is built at -Og, which calls every helper, so the writes are
// spelled out here. Delimiter codes index the delimiter tables.
bool print_append(TokenRange range, TextBuffer& out) {
  static constexpr char kOpening[] = "({[";
  static constexpr char kClosing[] = ")}]";
  // The groups whose closing delimiter is due, innermost last; most text
  // nests only a few levels, which need no allocation.
  constexpr size_t kShallow = 16;
  const TokenTree* shallow[kShallow];
  std::vector<const TokenTree*> deep;  // beyond `kShallow`
  size_t depth = 0;
  bool space = false;  // whether the next tree is set off by a space
  for (const TokenTree* t = range.begin; t != range.end; ++t) {
    while (depth > 0) {
      const TokenTree* group = depth <= kShallow ? shallow[depth - 1] : deep.back();
      if (group + group->size != t) break;
      if (depth-- > kShallow) deep.pop_back();
      if (group->delimiter == Delimiter::None) continue;
      if (out.len == out.cap && !reserve_more(out, 1)) return false;
      out.data[out.len++] = kClosing[static_cast<uint8_t>(group->delimiter)];
      space = true;
    }
    if (t->kind == TokenKind::Group) {
      if (depth < kShallow)
        shallow[depth] = t;
      else
        deep.push_back(t);
      ++depth;
      // An invisible group leaves the spacing of its contents untouched.
      if (t->delimiter == Delimiter::None) continue;
    }
    // A space, `r#` and the text, or one character.
    size_t most = 3 + (t->text.size() > 1 ? t->text.size() : 1);
    if (out.cap - out.len < most && !reserve_more(out, most)) return false;
    char* p = out.data + out.len;
    if (space) *p++ = ' ';
    switch (t->kind) {
      case TokenKind::Group:
        *p++ = kOpening[static_cast<uint8_t>(t->delimiter)];
        space = false;
        break;
      case TokenKind::Ident:
        if (t->raw) {
          p[0] = 'r';
          p[1] = '#';
          p += 2;
        }
        [[fallthrough]];
      case TokenKind::Literal:
        if (!t->text.empty()) std::memcpy(p, t->text.data(), t->text.size());
        p += t->text.size();
        space = true;
        break;
      case TokenKind::Punct:
        *p++ = t->ch;
        space = t->spacing != Spacing::Joint;
        break;
    }
    out.len = static_cast<size_t>(p - out.data);
  }
  for (; depth > 0; --depth) {
    const TokenTree* group = depth <= kShallow ? shallow[depth - 1] : deep[depth - 1 - kShallow];
    if (group->delimiter == Delimiter::None) continue;
    if (out.len == out.cap && !reserve_more(out, 1)) return false;
    out.data[out.len++] = kClosing[static_cast<uint8_t>(group->delimiter)];
  }
  return true;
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
