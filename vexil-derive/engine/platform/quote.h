// Generated code as token trees. A template is written as the Rust it
// produces, with `#name` holes and `#(...)sep*` repetitions; it is compiled
// to a static array of ops when the engine is built, so expanding it only
// pushes tokens:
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

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>  // std::begin, std::size for ranges bound to repetitions
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/ascii.h"
#include "platform/literal.h"
#include "platform/span.h"
#include "platform/token.h"

namespace vexil {

// ---------------------------------------------------------------------------
// Values that can fill a hole: one `to_tokens(value, out)` overload set.

inline void to_tokens(const TokenStream& stream, TokenStream& out) { out.append(stream); }
inline void to_tokens(const TokenTree& tree, TokenStream& out) { out.append(tree); }
inline void to_tokens(TokenRange range, TokenStream& out) { out.append(range); }

/// Syntax nodes and other values that print themselves.
template <class T>
concept HasToTokens = requires(const T& value, TokenStream& out) {
  value.to_tokens(out);
};

template <HasToTokens T>
void to_tokens(const T& value, TokenStream& out) {
  value.to_tokens(out);
}

/// A value `to_tokens` accepts. Overloads are found through `out`'s
/// namespace, so those declared after this concept count too.
template <class T>
concept Interpolable = requires(const T& value, TokenStream& out) {
  to_tokens(value, out);
};

namespace detail {
template <class R>
using RangeElement = std::remove_cvref_t<decltype(std::begin(std::declval<const R&>())[0])>;
}  // namespace detail

/// A range whose elements fill a hole one repetition at a time.
template <class R>
concept InterpolableRange = Interpolable<detail::RangeElement<R>> && requires(const R& range) {
  std::size(range);
};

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

/// A pointer prints what it points at, so ranges of pointers can fill a
/// repetition without copying their elements.
template <Interpolable T>
void to_tokens(const T* value, TokenStream& out) {
  to_tokens(*value, out);
}

/// An empty optional prints nothing.
template <Interpolable T>
void to_tokens(const std::optional<T>& value, TokenStream& out) {
  if (value) to_tokens(*value, out);
}

// ---------------------------------------------------------------------------
// Template compilation, done by the C++ compiler.

namespace detail {

/// Distinct hole names in one template.
inline constexpr size_t kMaxHoles = 32;

enum class OpKind : uint8_t { Ident, RawIdent, Punct, Literal, Open, Close, Hole, Repeat };

struct TemplateOp {
  OpKind kind = OpKind::Punct;
  char ch = 0;                            // Punct; Repeat: the separator, or 0
  Spacing spacing = Spacing::Alone;       // Punct
  Delimiter delimiter = Delimiter::None;  // Open
  uint16_t pos = 0;  // Ident, RawIdent, Literal: offset of the text; Hole: slot; Repeat: body end
  uint16_t len = 0;  // Ident, RawIdent, Literal: length of the text; Open, Repeat: the
                     // enclosing group while compiling
};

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

/// A hole's name, as an offset and length in the template text.
struct TemplateHole {
  uint16_t pos = 0;
  uint16_t len = 0;
};

constexpr bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
using ascii::is_digit;
using ascii::is_ident_continue;
using ascii::is_ident_start;
using ascii::is_punct;

/// Lexes template text into ops, checking delimiters, holes and repetitions.
class TemplateCompiler {
 public:
  /// `ops` has room for one op per character; `holes` for `kMaxHoles`.
  constexpr TemplateCompiler(std::string_view text, TemplateOp* ops, TemplateHole* holes)
      : text_(text), ops_(ops), holes_(holes) {}

  /// Returns what is wrong with the template, found at `offset()`.
  constexpr TemplateError compile() {
    for (skip_space(); pos_ < text_.size(); skip_space())
      if (TemplateError error = next(); error != TemplateError::None) return error;
    return open_ == kNone ? TemplateError::None : TemplateError::UnclosedDelimiter;
  }
  constexpr size_t offset() const { return pos_; }
  constexpr size_t op_count() const { return count_; }
  constexpr size_t hole_count() const { return hole_count_; }

 private:
  static constexpr uint16_t kNone = UINT16_MAX;

  constexpr char peek(size_t n) const { return pos_ + n < text_.size() ? text_[pos_ + n] : '\0'; }
  constexpr void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }
  constexpr void skip_word() {
    while (pos_ < text_.size() && is_ident_continue(text_[pos_])) ++pos_;
  }
  constexpr TemplateOp& push(OpKind kind) {
    ops_[count_] = TemplateOp{};
    ops_[count_].kind = kind;
    return ops_[count_++];
  }
  constexpr void push_text(OpKind kind, size_t start) {
    TemplateOp& op = push(kind);
    op.pos = static_cast<uint16_t>(start);
    op.len = static_cast<uint16_t>(pos_ - start);
  }

  constexpr TemplateError next() {
    char c = text_[pos_];
    if (c == '#') return hash();
    if (c == '"') return string();
    if (c == '\'') return lifetime();
    if (c == '(' || c == '[' || c == '{') return open(c);
    if (c == ')' || c == ']' || c == '}') return close(c);
    if (c == '/' && (peek(1) == '/' || peek(1) == '*')) return TemplateError::Comment;
    if (is_punct(c)) return punct();
    if (is_digit(c)) return number();
    if (is_ident_start(c)) return ident();
    return TemplateError::UnexpectedCharacter;
  }

  constexpr TemplateError hash() {
    if (is_ident_start(peek(1))) return hole();
    if (peek(1) == '(') return open_repetition();
    if (peek(1) == '[' || peek(1) == '!') return punct();
    return TemplateError::StrayHash;
  }

  /// A punct is joint when a punct follows at once, as the lexer has it; a
  /// `#` starting a hole or a repetition is not one.
  constexpr TemplateError punct() {
    TemplateOp& op = push(OpKind::Punct);
    op.ch = text_[pos_++];
    bool interpolation = peek(0) == '#' && (is_ident_start(peek(1)) || peek(1) == '(');
    op.spacing = is_punct(peek(0)) && !interpolation ? Spacing::Joint : Spacing::Alone;
    return TemplateError::None;
  }

  constexpr TemplateError ident() {
    bool raw = peek(0) == 'r' && peek(1) == '#' && is_ident_start(peek(2));
    if (raw) pos_ += 2;
    size_t start = pos_;
    skip_word();
    if (peek(0) == '"' || peek(0) == '\'') return TemplateError::PrefixedLiteral;
    push_text(raw ? OpKind::RawIdent : OpKind::Ident, start);
    return TemplateError::None;
  }

  /// `'a` is a joint `'` and an identifier.
  constexpr TemplateError lifetime() {
    if (!is_ident_start(peek(1))) return TemplateError::CharLiteral;
    size_t start = ++pos_;
    skip_word();
    if (peek(0) == '\'') return TemplateError::CharLiteral;
    TemplateOp& tick = push(OpKind::Punct);
    tick.ch = '\'';
    tick.spacing = Spacing::Joint;
    push_text(OpKind::Ident, start);
    return TemplateError::None;
  }

  constexpr TemplateError number() {
    size_t start = pos_;
    skip_word();
    push_text(OpKind::Literal, start);
    return TemplateError::None;
  }

  constexpr TemplateError string() {
    size_t start = pos_++;
    while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
    if (pos_ >= text_.size()) return TemplateError::UnterminatedString;
    ++pos_;
    push_text(OpKind::Literal, start);
    return TemplateError::None;
  }

  constexpr TemplateError hole() {
    size_t start = ++pos_;
    skip_word();
    std::string_view name = text_.substr(start, pos_ - start);
    size_t slot = 0;
    while (slot < hole_count_ && text_.substr(holes_[slot].pos, holes_[slot].len) != name) ++slot;
    if (slot == hole_count_) {
      if (hole_count_ == kMaxHoles) return TemplateError::TooManyHoles;
      holes_[hole_count_++] = {static_cast<uint16_t>(start), static_cast<uint16_t>(name.size())};
    }
    push(OpKind::Hole).pos = static_cast<uint16_t>(slot);
    repetition_has_hole_ = true;
    return TemplateError::None;
  }

  constexpr TemplateError open(char c) {
    TemplateOp& op = push(OpKind::Open);
    op.delimiter = c == '('   ? Delimiter::Parenthesis
                   : c == '[' ? Delimiter::Bracket
                              : Delimiter::Brace;
    enter(op);
    ++pos_;
    return TemplateError::None;
  }

  constexpr TemplateError open_repetition() {
    if (repetition_ != kNone) return TemplateError::NestedRepetition;
    repetition_ = count_;
    repetition_has_hole_ = false;
    enter(push(OpKind::Repeat));
    pos_ += 2;
    return TemplateError::None;
  }

  constexpr void enter(TemplateOp& op) {
    op.len = open_;
    open_ = static_cast<uint16_t>(&op - ops_);
  }

  constexpr TemplateError close(char c) {
    if (open_ == kNone) return TemplateError::UnexpectedClosingDelimiter;
    TemplateOp& op = ops_[open_];
    if (op.kind == OpKind::Repeat)
      return c == ')' ? close_repetition(op) : TemplateError::MismatchedDelimiter;
    char expected = op.delimiter == Delimiter::Parenthesis ? ')'
                    : op.delimiter == Delimiter::Bracket   ? ']'
                                                           : '}';
    if (c != expected) return TemplateError::MismatchedDelimiter;
    open_ = op.len;
    push(OpKind::Close);
    ++pos_;
    return TemplateError::None;
  }

  /// `)`, an optional separator, then `*`.
  constexpr TemplateError close_repetition(TemplateOp& op) {
    if (!repetition_has_hole_) return TemplateError::RepetitionWithoutHole;
    op.pos = static_cast<uint16_t>(count_);
    open_ = op.len;
    repetition_ = kNone;
    ++pos_;
    skip_space();
    if (peek(0) != '*' && is_punct(peek(0))) {
      op.ch = text_[pos_++];
      skip_space();
    }
    if (peek(0) != '*') return TemplateError::ExpectedStar;
    ++pos_;
    return TemplateError::None;
  }

  std::string_view text_;
  TemplateOp* ops_;
  TemplateHole* holes_;
  size_t pos_ = 0;
  size_t count_ = 0;
  size_t hole_count_ = 0;
  uint16_t open_ = kNone;        // innermost open group or repetition
  uint16_t repetition_ = kNone;  // the open repetition
  bool repetition_has_hole_ = false;
};

// Not constexpr: reaching it while a template is compiled fails the build,
// and the compiler's message shows the line that calls it.
inline void invalid_template(const char*) {}

consteval void report(TemplateError error, size_t offset) {
  (void)offset;  // shown by the compiler in the failed call
  switch (error) {
    case TemplateError::None:
      return;
    case TemplateError::UnclosedDelimiter:
      return invalid_template("unclosed delimiter");
    case TemplateError::UnexpectedClosingDelimiter:
      return invalid_template("unexpected closing delimiter");
    case TemplateError::MismatchedDelimiter:
      return invalid_template("mismatched closing delimiter");
    case TemplateError::StrayHash:
      return invalid_template("`#` must start a hole `#name`, a repetition `#(` or an attribute");
    case TemplateError::NestedRepetition:
      return invalid_template("nested repetitions are not supported");
    case TemplateError::RepetitionWithoutHole:
      return invalid_template("a repetition needs a hole");
    case TemplateError::ExpectedStar:
      return invalid_template("expected `*` after a repetition and its separator");
    case TemplateError::TooManyHoles:
      return invalid_template("too many holes");
    case TemplateError::UnterminatedString:
      return invalid_template("unterminated string literal");
    case TemplateError::PrefixedLiteral:
      return invalid_template("prefixed literals are not supported");
    case TemplateError::CharLiteral:
      return invalid_template("character literals are not supported");
    case TemplateError::Comment:
      return invalid_template("comments are not allowed");
    case TemplateError::UnexpectedCharacter:
      return invalid_template("unexpected character");
  }
}

/// A hole name bound to a value, checked when the program is compiled.
class HoleName {
 public:
  template <size_t N>
  consteval HoleName(const char (&name)[N]) : text_(name, N - 1) {
    bool valid = !text_.empty() && is_ident_start(text_[0]);
    for (char c : text_) valid = valid && is_ident_continue(c);
    if (!valid) invalid_hole_name(name);
  }
  std::string_view text() const { return text_; }

 private:
  static void invalid_hole_name(const char*) {}
  std::string_view text_;
};

}  // namespace detail

/// A compiled template, as `quote` reads it.
struct TemplateRef {
  const char* text;
  const detail::TemplateOp* ops;
  size_t op_count;
  const detail::TemplateHole* holes;
  size_t hole_count;
};

/// Rust code with holes, compiled when the program is compiled: it fails to
/// build if its delimiters do not balance or a `#` starts nothing valid.
///   `#name`        a hole, filled with the value bound to `name`
///   `#(...)*`      a repetition, once per element of the ranges bound to
///   `#(...),*`     its holes, optionally with a separator between elements
///   `#[...]`       an attribute, as written
/// Lifetimes, string and integer literals are written as in Rust; comments
/// and character literals are not allowed.
template <size_t N>
class Template {
  static_assert(N <= UINT16_MAX, "template too long");

 public:
  consteval Template(const char (&text)[N]) : text_(text) {
    detail::TemplateCompiler compiler(std::string_view(text, N - 1), ops_, holes_);
    detail::TemplateError error = compiler.compile();
    detail::report(error, compiler.offset());
    op_count_ = compiler.op_count();
    hole_count_ = compiler.hole_count();
  }

  constexpr operator TemplateRef() const { return {text_, ops_, op_count_, holes_, hole_count_}; }

 private:
  const char* text_;
  detail::TemplateOp ops_[N] = {};
  detail::TemplateHole holes_[detail::kMaxHoles] = {};
  size_t op_count_ = 0;
  size_t hole_count_ = 0;
};

/// A value bound to a hole by name. It refers to the value, which must live
/// until `quote` returns (a temporary in the call's arguments does).
/// Outside a repetition the value prints itself; inside one it must be a
/// range, and each repetition prints the next element.
class Binding {
 public:
  template <class T>
  Binding(detail::HoleName name, const T& value) : name_(name.text()), value_(&value) {
    static_assert(Interpolable<T> || InterpolableRange<T>,
                  "a bound value needs to_tokens, or must be a range of values that have it");
    if constexpr (Interpolable<T>) emit_ = &emit_value<T>;
    if constexpr (InterpolableRange<T>) {
      emit_element_ = &emit_element<T>;
      size_ = std::size(value);
    }
  }

  std::string_view name() const { return name_; }
  bool is_range() const { return emit_element_ != nullptr; }
  /// Elements of a range.
  size_t size() const { return size_; }
  void interpolate(TokenStream& out) const {
    assert(emit_ && "a range is bound to a hole outside a repetition");
    emit_(value_, out);
  }
  void interpolate_element(size_t index, TokenStream& out) const {
    assert(emit_element_ && "a value that is not a range is bound to a hole in a repetition");
    emit_element_(value_, index, out);
  }

 private:
  template <class T>
  static void emit_value(const void* value, TokenStream& out) {
    to_tokens(*static_cast<const T*>(value), out);
  }
  template <class R>
  static void emit_element(const void* range, size_t index, TokenStream& out) {
    to_tokens(std::begin(*static_cast<const R*>(range))[index], out);
  }

  std::string_view name_;
  const void* value_;
  void (*emit_)(const void*, TokenStream&) = nullptr;
  void (*emit_element_)(const void*, size_t, TokenStream&) = nullptr;
  size_t size_ = 0;
};

/// Appends the template's tokens to `out`: its own tokens at `span`, each
/// hole's value with the value's own spans. Every hole must have exactly one
/// binding, every binding a hole, and the ranges of one repetition equal
/// lengths; breaking that is a bug in the caller, caught by asserts.
void quote(TokenStream& out, Span span, TemplateRef code,
           std::initializer_list<Binding> bindings = {});

}  // namespace vexil

#endif  // VEXIL_PLATFORM_QUOTE_H_
