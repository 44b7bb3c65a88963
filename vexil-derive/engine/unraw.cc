#include "unraw.h"

#include "platform/syntax/parse.h"

namespace vexil {

bool IdentUnraw::is(std::string_view written) const {
  if (raw_) {
    return written.size() == text_.size() + 2 && written.substr(0, 2) == "r#" &&
           written.substr(2) == text_;
  }
  return text_ == written;
}

bool IdentUnraw::local_is_raw() const {
  // Most names are no keyword: the words that never take the prefix are
  // looked at only for one.
  std::string_view t = text_;
  if (!syntax::is_keyword(t)) return false;
  return !(t == "_" || t == "super" || t == "self" || t == "Self" || t == "crate");
}

Ident IdentUnraw::to_local() const {
  // A keyword needs its prefix back. The name keeps its span, so that a
  // field a macro's caller named binds and is read in the caller's context.
  return Ident{std::string(text_), local_is_raw(), span_};
}

std::string MemberUnraw::to_string() const {
  if (auto* n = named()) return std::string(n->unraw());
  return std::to_string(positional()->index);
}

bool MemberUnraw::is(std::string_view written) const {
  auto* n = named();
  return n && n->is(written);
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
