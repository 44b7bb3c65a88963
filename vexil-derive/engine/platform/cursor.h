// A copyable position in a run of sibling trees. Forking is a copy;
// committing a fork is assigning it back.
#ifndef VEXIL_PLATFORM_CURSOR_H_
#define VEXIL_PLATFORM_CURSOR_H_

#include <cassert>

#include "platform/token.h"

namespace vexil {

class Cursor {
 public:
  Cursor() = default;
  /// `end_span` is where "unexpected end of input" points: the closing
  /// delimiter of the enclosing group, or the call site at top level.
  Cursor(TokenRange range, Span end_span)
      : at_(range.begin), end_(range.end), end_span_(end_span) {}
  static Cursor inside(const TokenTree& group) {
    return Cursor(TokenRange::inside(group), group.close);
  }

  bool eof() const { return at_ == end_; }
  /// The tree `n` trees ahead, or null past the end.
  const TokenTree* peek(size_t n = 0) const {
    const TokenTree* t = at_;
    for (; n > 0 && t != end_; --n) t = t->next();
    return t == end_ ? nullptr : t;
  }
  /// Consumes and returns the next tree; null at the end.
  const TokenTree* bump() {
    if (at_ == end_) return nullptr;
    const TokenTree* t = at_;
    at_ = t->next();
    return t;
  }
  bool peek_punct(char c) const { return at_ != end_ && at_->is_punct(c); }
  bool peek_word(std::string_view w) const { return at_ != end_ && at_->is_word(w); }
  /// Consumes a punctuation character when it is next.
  bool eat_punct(char c) {
    if (!peek_punct(c)) return false;
    bump();
    return true;
  }
  bool eat_word(std::string_view w) {
    if (!peek_word(w)) return false;
    bump();
    return true;
  }

  Cursor fork() const { return *this; }
  /// Moves to a fork taken from this cursor.
  void advance_to(const Cursor& fork) {
    assert(fork.end_ == end_);
    at_ = fork.at_;
  }

  const TokenTree* position() const { return at_; }
  const TokenTree* end() const { return end_; }
  /// The trees consumed since `start`, a position of this cursor.
  TokenRange since(const TokenTree* start) const { return {start, at_}; }
  TokenRange rest() const { return {at_, end_}; }
  /// Span of the next token, or the end span at the end.
  Span span() const { return at_ == end_ ? end_span_ : at_->first_span(); }
  Span end_span() const { return end_span_; }

 private:
  const TokenTree* at_ = nullptr;
  const TokenTree* end_ = nullptr;
  Span end_span_;
};

}  // namespace vexil

#endif  // VEXIL_PLATFORM_CURSOR_H_
