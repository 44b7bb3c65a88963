// Names that ignore a raw-identifier prefix: `r#type` and `type` are the
// same field, and generated code names it in the one form valid there.
#ifndef VEXIL_UNRAW_H_
#define VEXIL_UNRAW_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ident.h"

namespace vexil {

/// A name that refers to its text, which outlives it: the item's tokens, or
/// the message being rewritten.
class IdentUnraw {
 public:
  /// `text` without `r#`.
  IdentUnraw(std::string_view text, bool raw, Span span) : text_(text), span_(span), raw_(raw) {}
  /// An identifier of the item.
  explicit IdentUnraw(const TokenTree& ident) : IdentUnraw(ident.text, ident.raw, ident.span) {}

  bool raw() const { return raw_; }
  Span span() const { return span_; }
  /// The text without `r#`.
  std::string_view unraw() const { return text_; }
  /// Compares the identifier as written, prefix included: `r#source` is not
  /// the word "source".
  bool is(std::string_view written) const;
  /// The identifier to use as a local binding or field access.
  Ident to_local() const;
  /// Whether `to_local` is raw: a keyword that takes the prefix.
  bool local_is_raw() const;

  friend bool operator==(const IdentUnraw& a, const IdentUnraw& b) {
    return a.unraw() == b.unraw();
  }
  friend bool operator<(const IdentUnraw& a, const IdentUnraw& b) { return a.unraw() < b.unraw(); }

 private:
  std::string_view text_;
  Span span_;
  bool raw_;
};

/// A field member: a name, or a position in a tuple.
class MemberUnraw {
 public:
  struct Positional {
    uint32_t index;
    Span span;
  };

  explicit MemberUnraw(IdentUnraw named) : named_(named), is_named_(true) {}
  explicit MemberUnraw(Positional positional)
      : named_({}, false, {}), positional_(positional), is_named_(false) {}

  const IdentUnraw* named() const { return is_named_ ? &named_ : nullptr; }
  const Positional* positional() const { return is_named_ ? nullptr : &positional_; }
  Span span() const { return is_named_ ? named_.span() : positional_.span; }
  /// The unprefixed name, or the position in decimal.
  std::string to_string() const;
  /// A position is never a word; a name compares as written.
  bool is(std::string_view written) const;
  /// `self.0` or `self.name`: a position as an unsuffixed literal with its
  /// span, a name as its local form.
  void to_tokens(TokenStream& out) const;

  friend bool operator==(const MemberUnraw& a, const MemberUnraw& b);

 private:
  IdentUnraw named_;  // a name's; empty for a position
  Positional positional_ = {};
  bool is_named_;
};

}  // namespace vexil

#endif  // VEXIL_UNRAW_H_
