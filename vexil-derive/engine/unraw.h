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

class IdentUnraw {
 public:
  explicit IdentUnraw(Ident ident) : ident_(std::move(ident)) {}

  const Ident& ident() const { return ident_; }
  Span span() const { return ident_.span; }
  void set_span(Span span) { ident_.span = span; }
  /// The text without `r#`.
  std::string_view unraw() const { return ident_.text; }
  /// Compares the identifier as written, prefix included: `r#source` is not
  /// the word "source".
  bool is(std::string_view written) const;
  /// The identifier to use as a local binding or field access.
  Ident to_local() const;

  friend bool operator==(const IdentUnraw& a, const IdentUnraw& b) {
    return a.unraw() == b.unraw();
  }
  friend bool operator<(const IdentUnraw& a, const IdentUnraw& b) { return a.unraw() < b.unraw(); }

 private:
  Ident ident_;
};

/// A field member: a name, or a position in a tuple.
class MemberUnraw {
 public:
  struct Positional {
    uint32_t index;
    Span span;
  };

  explicit MemberUnraw(IdentUnraw named) : named_(std::move(named)), is_named_(true) {}
  explicit MemberUnraw(Positional positional)
      : named_(Ident{}), positional_(positional), is_named_(false) {}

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
