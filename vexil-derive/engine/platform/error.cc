/*
 * Implements the error that a failed step passes up, and its final form as a `compile_error!`
 * call. The message and its two spans live in a heap block owned by one `Error`, so moving hands
 * over a pointer and copying duplicates the block. `spanning` and `spans` share one helper, so an
 * error made over a node is later recognized as lying over it.
 */
#include "platform/error.h"

#include "platform/literal.h"

namespace vexil {

namespace detail {

struct ErrorData {
  std::string message;
  Span start, end;
};

}  // namespace detail

namespace {

struct SpanPair {
  Span first, last;
};

// The first and last spans of `node`, the call site for both when empty.
SpanPair first_and_last_spans(TokenRange node) {
  if (node.empty()) return {Span::call_site(), Span::call_site()};
  // Trees link forward only here, so the last sibling is found by walking the run; the empty case
  // must be handled before this.
  const TokenTree* last = node.begin;
  while (last->next() != node.end) last = last->next();
  return {node.begin->first_span(), last->last_span()};
}

}  // namespace

Error Error::at(Span span, std::string message) {
  return Error(new detail::ErrorData{std::move(message), span, span});
}

Error Error::between(Span start, Span end, std::string message) {
  return Error(new detail::ErrorData{std::move(message), start, end});
}

Error Error::spanning(TokenRange node, std::string message) {
  SpanPair spans = first_and_last_spans(node);
  return between(spans.first, spans.last, std::move(message));
}

// A null block is legal: it is the state of the error inside a successful result and of one moved
// from.
Error::Error(const Error& other)
    : data_(other.data_ ? new detail::ErrorData(*other.data_) : nullptr) {}

Error& Error::operator=(Error&& other) noexcept {
  // Without this test, self-assignment would delete the block and then keep a pointer to it.
  if (this != &other) {
    delete data_;
    data_ = other.data_;
    other.data_ = nullptr;
  }
  return *this;
}

Error& Error::operator=(const Error& other) {
  // The copy is complete before the old block is deleted, so a failed allocation leaves this error
  // unchanged.
  if (this != &other) *this = Error(other);
  return *this;
}

Error::~Error() { delete data_; }

// These accessors need a block, so they must not be called on an error that was moved from.
const std::string& Error::message() const { return data_->message; }
Span Error::start() const { return data_->start; }
Span Error::end() const { return data_->end; }

bool Error::spans(TokenRange node) const {
  SpanPair spans = first_and_last_spans(node);
  return data_->start == spans.first && data_->end == spans.last;
}

TokenStream Error::to_compile_error() const {
  TokenStream out;
  out.push_op("::", start());
  out.push_ident("core", start());
  out.push_op("::", start());
  out.push_ident("compile_error", start());
  out.push_punct('!', Spacing::Alone, start());
  // With braces, the macro call can stand as an item without a closing `;`.
  out.open_group(Delimiter::Brace, end());
  out.push_new_literal(string_literal(message()), end());
  out.close_group();
  return out;
}

}  // namespace vexil
