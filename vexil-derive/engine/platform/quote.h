// Generated code as token trees. A template is written as the Rust it
// produces, with `#name` holes and `#(...)sep*` repetitions, and kept as
// that text: `quote` reads it as it expands it, so a template costs the
// compiler one string.
//
//   static constexpr Template kDisplayImpl{R"(
//     impl #impl_generics ::core::fmt::Display for #ty #ty_generics #where_clause {
//       fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
//         #body
//       }
//     })"};
//   quote(out, span, kDisplayImpl, {{"impl_generics", impl_generics}, {"ty", ty}, ...});
#ifndef VEXIL_PLATFORM_QUOTE_H_
#define VEXIL_PLATFORM_QUOTE_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/literal.h"
#include "platform/span.h"
#include "platform/token.h"

namespace vexil {

struct Ident;

/// Rust code with holes:
///   `#name`        a hole, filled with the value bound to `name`
///   `#(...)*`      a repetition, once per element of the ranges bound to
///   `#(...),*`     its holes, optionally with a separator between elements
///   `#[...]`       an attribute, as written
/// Lifetimes, string and integer literals are written as in Rust; comments
/// and character literals are not allowed. Delimiters must balance and a `#`
/// must start one of the above: a unit test checks every template in the
/// engine.
struct Template {
  std::string_view text;
  constexpr Template(std::string_view rust) : text(rust) {}
};
using TemplateRef = Template;

/// A hole filled by a function that writes its tokens when the template
/// reaches the hole: a nested template, without a stream of its own to be
/// copied.
template <class Write>
struct Emit {
  Write write;
  void to_tokens(TokenStream& out) const { write(out); }
};
template <class Write>
Emit(Write) -> Emit<Write>;

namespace detail {

/// Distinct hole names in one template, and bindings in one call.
inline constexpr size_t kMaxHoles = 32;

enum class TemplateError : uint8_t {
  None,
  UnclosedDelimiter,
  UnexpectedClosingDelimiter,
  MismatchedDelimiter,
  StrayHash,  // a `#` that starts no hole, repetition or attribute
  NestedRepetition,
  RepetitionWithoutHole,
  ExpectedStar,  // after a repetition's `)` and separator
  TooManyHoles,
  UnterminatedString,
  PrefixedLiteral,  // `r"..."`, `b'x'` and the like
  CharLiteral,
  Comment,
  UnexpectedCharacter,
};

/// What `check_template` finds: the first error and its offset in the
/// text, and the distinct hole names in order of appearance.
struct TemplateCheck {
  TemplateError error = TemplateError::None;
  size_t offset = 0;
  size_t hole_count = 0;
  std::string_view holes[kMaxHoles];
};

/// Reads a template as `quote` does, checking what `quote` assumes.
TemplateCheck check_template(std::string_view text);

/// A hole name, checked to be an identifier when the program is compiled,
/// its length counted then too.
struct HoleName {
  consteval HoleName(const char* name) : data(name) {
    while (name[size] != '\0') ++size;
    bool valid = size > 0 && !(name[0] >= '0' && name[0] <= '9');
    for (size_t i = 0; i < size; ++i) {
      char c = name[i];
      valid = valid && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                        (c >= '0' && c <= '9'));
    }
    if (!valid) invalid_hole_name();
  }
  const char* data;
  size_t size = 0;

 private:
  // Not constexpr: reaching it while a name is checked fails the build.
  static void invalid_hole_name() {}
};

/// One call's expansion, which reads bindings in place.
class QuoteExpansion;

// How a bound value prints: tokens as they are, a value that prints itself,
// what a pointer points at, an optional's value if any.
inline void interpolate(const TokenStream& value, TokenStream& out) { out.append(value); }
inline void interpolate(const TokenTree& value, TokenStream& out) { out.append(value); }
inline void interpolate(TokenRange value, TokenStream& out) { out.append(value); }
template <class T>
void interpolate(const T& value, TokenStream& out) {
  value.to_tokens(out);
}
template <class T>
void interpolate(const T* value, TokenStream& out) {
  interpolate(*value, out);
}
template <class T>
void interpolate(const std::optional<T>& value, TokenStream& out) {
  if (value) interpolate(*value, out);
}

template <class T>
void write_value(const void* value, TokenStream& out) {
  interpolate(*static_cast<const T*>(value), out);
}
template <class Write>
void write_emit(const void* emit, TokenStream& out) {
  static_cast<const Emit<Write>*>(emit)->write(out);
}
/// Element `index` of an array of `T`.
template <class T>
void write_item(const void* items, size_t index, TokenStream& out) {
  interpolate(static_cast<const T*>(items)[index], out);
}
/// Element `index` of a range that indexes from its `begin()`.
template <class R>
void write_element(const void* range, size_t index, TokenStream& out) {
  interpolate(static_cast<const R*>(range)->begin()[index], out);
}

}  // namespace detail

/// A value bound to a hole by name. It refers to the value, which must live
/// until `quote` returns (a temporary in the call's arguments does).
/// Outside a repetition the value prints itself; inside one it must be a
/// range, and each repetition prints the next element.
class Binding {
 public:
  using Write = void (*)(const void* value, TokenStream& out);
  using WriteElement = void (*)(const void* range, size_t index, TokenStream& out);

  // The values most templates take, without a function made per call.
  Binding(detail::HoleName name, const TokenStream& value);
  Binding(detail::HoleName name, const TokenTree& value);
  Binding(detail::HoleName name, const TokenRange& value);
  Binding(detail::HoleName name, const Ident& value);
  Binding(detail::HoleName name, const Literal& value);
  Binding(detail::HoleName name, const std::vector<TokenStream>& values);
  Binding(detail::HoleName name, const std::vector<Ident>& values);

  template <class T>
  Binding(detail::HoleName name, const std::vector<T>& values)
      : name_(name.data),
        name_size_(name.size),
        value_(values.data()),
        write_element_(&detail::write_item<T>),
        size_(values.size()) {}
  template <class Write>
  Binding(detail::HoleName name, const Emit<Write>& emit)
      : name_(name.data),
        name_size_(name.size),
        value_(&emit),
        write_(&detail::write_emit<Write>) {}
  /// Anything else that prints itself (a syntax node, a pointer to one, an
  /// optional one), or a range of such with `begin()[i]` and `size()`.
  /// A range that prints itself too is printed whole outside a repetition.
  template <class T>
  Binding(detail::HoleName name, const T& value)
      : name_(name.data), name_size_(name.size), value_(&value) {
    if constexpr (requires {
                    value.begin()[0];
                    value.size();
                  }) {
      write_element_ = &detail::write_element<T>;
      size_ = value.size();
      if constexpr (requires(TokenStream & out) { value.to_tokens(out); })
        write_ = &detail::write_value<T>;
    } else {
      write_ = &detail::write_value<T>;
    }
  }

 private:
  // Read in place by the expansion, with no accessor to call in an
  // unoptimized build.
  friend class detail::QuoteExpansion;

  const char* name_;
  size_t name_size_;
  const void* value_;
  Write write_ = nullptr;  // null when the value is a range that does not print itself
  WriteElement write_element_ = nullptr;  // null when the value is not a range
  size_t size_ = 0;                       // elements of a range
};

/// Appends the template's tokens to `out`: its own tokens at `span`, each
/// hole's value with the value's own spans. Every hole must have exactly one
/// binding, every binding a hole, and the ranges of one repetition equal
/// lengths; breaking that is a bug in the caller, caught by asserts.
void quote(TokenStream& out, Span span, Template code,
           std::initializer_list<Binding> bindings = {});

}  // namespace vexil

#endif  // VEXIL_PLATFORM_QUOTE_H_
