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

/// A hole name, checked to be an identifier when the program is compiled.
struct HoleName {
  consteval HoleName(const char* name) : text(name) {
    bool valid = !text.empty() && !(text[0] >= '0' && text[0] <= '9');
    for (char c : text)
      valid = valid && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                        (c >= '0' && c <= '9'));
    if (!valid) invalid_hole_name();
  }
  std::string_view text;

 private:
  // Not constexpr: reaching it while a name is checked fails the build.
  static void invalid_hole_name() {}
};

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
      : Binding(name, values.data(), nullptr, &detail::write_item<T>, values.size()) {}
  template <class Write>
  Binding(detail::HoleName name, const Emit<Write>& emit)
      : Binding(name, &emit, &detail::write_emit<Write>, nullptr, 0) {}
  /// Anything else that prints itself (a syntax node, a pointer to one, an
  /// optional one), or a range of such with `begin()[i]` and `size()`.
  /// A range that prints itself too is printed whole outside a repetition.
  template <class T>
  Binding(detail::HoleName name, const T& value) : name_(name.text), value_(&value) {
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

  std::string_view name() const { return name_; }
  bool is_range() const { return write_element_ != nullptr; }
  /// Elements of a range.
  size_t size() const { return size_; }
  /// Null when the value is a range that does not print itself.
  Write write() const { return write_; }
  const void* value() const { return value_; }
  /// Null when the value is not a range.
  WriteElement write_element() const { return write_element_; }

 private:
  Binding(detail::HoleName name, const void* value, Write write, WriteElement write_element,
          size_t size)
      : name_(name.text),
        value_(value),
        write_(write),
        write_element_(write_element),
        size_(size) {}

  std::string_view name_;
  const void* value_;
  Write write_ = nullptr;
  WriteElement write_element_ = nullptr;
  size_t size_ = 0;
};

/// Appends the template's tokens to `out`: its own tokens at `span`, each
/// hole's value with the value's own spans. Every hole must have exactly one
/// binding, every binding a hole, and the ranges of one repetition equal
/// lengths; breaking that is a bug in the caller, caught by asserts.
void quote(TokenStream& out, Span span, Template code,
           std::initializer_list<Binding> bindings = {});

}  // namespace vexil

#endif  // VEXIL_PLATFORM_QUOTE_H_
