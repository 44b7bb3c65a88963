// Literals made for generated code, and their source text.
#ifndef VEXIL_PLATFORM_LITERAL_H_
#define VEXIL_PLATFORM_LITERAL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/span.h"
#include "platform/token.h"

namespace vexil {

/// The source text of a string literal whose value is `value`.
std::string string_literal(std::string_view value);
/// Whether that text is `value` as it is between quotes: no byte is one
/// `string_literal` escapes or may.
bool writes_as_is(std::string_view value);

/// A literal made for generated code.
struct Literal {
  std::string text;  // as written
  Span span;

  /// An integer literal without suffix: `7`.
  static Literal unsuffixed(uint64_t value, Span span);
  /// The string literal whose value is `value`, escaped as needed.
  static Literal string(std::string_view value, Span span);

  void to_tokens(TokenStream& out) const { out.push_new_literal(text, span); }
};

}  // namespace vexil

#endif  // VEXIL_PLATFORM_LITERAL_H_
