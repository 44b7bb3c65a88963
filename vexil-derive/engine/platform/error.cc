#include "platform/error.h"

#include <utility>

#include "platform/literal.h"

namespace vexil {

namespace {

// The first and last spans of `node`, the call site for both when empty.
std::pair<Span, Span> first_and_last_spans(TokenRange node) {
  if (node.empty()) return {Span::call_site(), Span::call_site()};
  const TokenTree* last = node.begin;
  while (last->next() != node.end) last = last->next();
  return {node.begin->first_span(), last->last_span()};
}

}  // namespace

Error Error::spanning(TokenRange node, std::string message) {
  auto [start, end] = first_and_last_spans(node);
  return Error(start, end, std::move(message));
}

bool Error::spans(TokenRange node) const {
  auto [start, end] = first_and_last_spans(node);
  return start_ == start && end_ == end;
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
