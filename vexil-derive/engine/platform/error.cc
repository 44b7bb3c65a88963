#include "platform/error.h"

#include "platform/literal.h"

namespace vexil {

Error Error::spanning(TokenRange node, std::string message) {
  if (node.empty()) return at(Span::call_site(), std::move(message));
  const TokenTree* last = node.begin;
  while (last->next() != node.end) last = last->next();
  return Error(node.begin->first_span(), last->last_span(), std::move(message));
}

TokenStream Error::to_compile_error() const {
  TokenStream out;
  out.push_op("::", start_);
  out.push_ident("core", start_);
  out.push_op("::", start_);
  out.push_ident("compile_error", start_);
  out.push_punct('!', Spacing::Alone, start_);
  out.open_group(Delimiter::Brace, end_);
  out.push_new_literal(string_literal(message_), end_);
  out.close_group();
  return out;
}

}  // namespace vexil
