#include "unraw.h"

#include "platform/syntax/parse.h"

namespace vexil {

bool IdentUnraw::is(std::string_view written) const {
  if (ident_.raw) {
    return written.size() == ident_.text.size() + 2 && written.substr(0, 2) == "r#" &&
           written.substr(2) == ident_.text;
  }
  return ident_.text == written;
}

Ident IdentUnraw::to_local() const {
  std::string_view t = ident_.text;
  bool never_raw = t == "_" || t == "super" || t == "self" || t == "Self" || t == "crate";
  if (!syntax::is_keyword(t) || never_raw) return Ident{std::string(t), false, ident_.span};
  // A keyword needs its prefix back. The name keeps its span, so that a
  // field a macro's caller named binds and is read in the caller's context.
  return Ident{std::string(t), true, ident_.span};
}

Span MemberUnraw::span() const {
  if (auto* n = named()) return n->span();
  return positional()->span;
}

std::string MemberUnraw::to_string() const {
  if (auto* n = named()) return std::string(n->unraw());
  return std::to_string(positional()->index);
}

bool MemberUnraw::is(std::string_view written) const {
  auto* n = named();
  return n && n->is(written);
}

// FNV-1a: a hash table key needs no more, and <functional> is heavy to compile.
size_t MemberUnraw::hash() const {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  if (auto* n = named()) {
    for (char c : n->unraw()) mix(static_cast<unsigned char>(c));
  } else {
    for (uint32_t i = positional()->index, k = 0; k < 4; ++k, i >>= 8) mix(i & 0xff);
  }
  return static_cast<size_t>(h);
}

void MemberUnraw::to_tokens(TokenStream& out) const {
  if (auto* n = named()) {
    n->to_local().to_tokens(out);
    return;
  }
  out.push_new_literal(std::to_string(positional()->index), positional()->span);
}

bool operator==(const MemberUnraw& a, const MemberUnraw& b) {
  if (auto* x = a.named()) {
    auto* y = b.named();
    return y && *x == *y;
  }
  auto* y = b.positional();
  return y && a.positional()->index == y->index;
}

}  // namespace vexil
