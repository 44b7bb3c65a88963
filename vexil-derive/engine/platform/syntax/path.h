// Paths in their three contexts: types (`Vec<T>`, `Fn(A) -> B`), expressions
// (`render::<T>`, `<T as Render>::render`) and attributes (`other::error`).
#ifndef VEXIL_PLATFORM_SYNTAX_PATH_H_
#define VEXIL_PLATFORM_SYNTAX_PATH_H_

#include <cstdint>
#include <string_view>

#include "platform/syntax/parse.h"

namespace vexil::syntax {

// In ty.h: both hold paths, and paths hold them.
struct Type;
struct GenericArgument;

/// `-> T`.
struct ReturnType : Node {
  const TokenTree* arrow;  // `-` of `->`
  const Type* ty;

  static Result<void> read(Cursor& c, Arena& arena, const ReturnType*& out);
};

enum class PathArgumentsKind : uint8_t { AngleBracketed, Parenthesized };

/// The arguments of a path segment; one of the two forms below.
struct PathArguments : Node {
  PathArgumentsKind kind;

  template <class T>
  const T* as() const {
    return kind == T::kKind ? static_cast<const T*>(this) : nullptr;
  }
};

/// `<'a, T, N, {expr}, Item = T, Item: Bound>`, or with turbofish `::<T>`.
struct AngleBracketedGenericArguments : PathArguments {
  static constexpr PathArgumentsKind kKind = PathArgumentsKind::AngleBracketed;
  const TokenTree* colon2;  // first `:` of the turbofish `::`
  const TokenTree* lt;
  Punctuated<const GenericArgument*> args;
  const TokenTree* gt;

  /// The optional `::`, then `<`.
  static Result<void> read(Cursor& c, Arena& arena, const AngleBracketedGenericArguments*& out);
  static Result<const AngleBracketedGenericArguments*> parse(Cursor& c, Arena& arena);
};

/// `(A, B) -> C`, as in `Fn(A, B) -> C`.
struct ParenthesizedGenericArguments : PathArguments {
  static constexpr PathArgumentsKind kKind = PathArgumentsKind::Parenthesized;
  const TokenTree* paren;
  Punctuated<const Type*> inputs;
  const ReturnType* output;

  static Result<void> read(Cursor& c, Arena& arena, const ParenthesizedGenericArguments*& out);
};

/// `Vec<T>` in `std::vec::Vec<T>`.
struct PathSegment : Node {
  const TokenTree* ident;          // may be `self`, `super`, `crate`, `Self`
  const PathArguments* arguments;  // null: none
};

/// `::std::vec::Vec<T>`. A path that arrived as a `$p:path` fragment keeps
/// its invisible group as its tokens. Under a qualified self, the segments
/// start with the trait's, and the tokens are the whole qualified path.
struct Path : Node {
  const TokenTree* leading_colon;  // first `:` of a leading `::`
  List<PathSegment> segments;

  /// A path in type context: `<T>` needs no `::`; `Fn(A) -> B` takes
  /// parenthesized arguments.
  static Result<void> read(Cursor& c, Arena& arena, Path& out);
  /// Identifiers of any kind, keywords included, without arguments: the
  /// path of an attribute or of `pub(in path)`.
  static Result<void> read_mod_style(Cursor& c, Arena& arena, Path& out);

  /// The identifier, when the path is one without `::` or arguments.
  const TokenTree* get_ident() const;
  /// Whether the path is the single identifier `word` (not raw).
  bool is_ident(std::string_view word) const;
  /// The last segment; every parsed path has one.
  const PathSegment& last_segment() const { return segments[segments.size() - 1]; }
};

/// Whether `self`, `super`, `crate` or `Self` comes next: the keywords that
/// may be a path's segment.
inline bool peek_path_keyword(const Cursor& c) {
  const TokenTree* t = c.peek();
  return t && t->kind == TokenKind::Ident && !t->raw && keyword_of(t->text) == Keyword::PathSegment;
}

/// The `<T as Trait>` of `<T as Trait>::Name`. The trait's segments are the
/// path's first `position` segments.
struct QSelf {
  const TokenTree* lt;
  const Type* ty;
  uint32_t position;
  const TokenTree* as_token;  // null in `<T>::Name`
  const TokenTree* gt;
};

/// A path in an expression, where generic arguments need `::`:
/// `render::<T>`, `<T as Render>::render`, `Self::f`.
struct ExprPath : Node {
  const QSelf* qself;  // null: not qualified
  Path path;

  static Result<void> read(Cursor& c, Arena& arena, ExprPath& out);
  static Result<ExprPath> parse(Cursor& c, Arena& arena);
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_PATH_H_
