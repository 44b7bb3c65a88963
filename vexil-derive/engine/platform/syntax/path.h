// Paths in their three contexts: types (`Vec<T>`, `Fn(A) -> B`), expressions
// (`render::<T>`, `<T as Render>::render`) and attributes (`other::error`).
#ifndef VEXIL_PLATFORM_SYNTAX_PATH_H_
#define VEXIL_PLATFORM_SYNTAX_PATH_H_

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/syntax/box.h"
#include "platform/syntax/parse.h"
#include "platform/syntax/punctuated.h"

namespace vexil::syntax {

// Defined in ty.h, included at the end: both hold paths, and paths hold
// them.
struct Type;
struct GenericArgument;

/// `-> T`.
struct ReturnType : Node {
  const TokenTree* arrow = nullptr;  // `-` of `->`
  Box<Type> ty;

  static Result<ReturnType> parse(Cursor& c);
};

/// `<'a, T, N, {expr}, Item = T, Item: Bound>`, or with turbofish `::<T>`.
struct AngleBracketedGenericArguments : Node {
  const TokenTree* colon2 = nullptr;  // first `:` of the turbofish `::`
  const TokenTree* lt = nullptr;
  Punctuated<GenericArgument> args;
  const TokenTree* gt = nullptr;

  /// The optional `::`, then `<`.
  static Result<AngleBracketedGenericArguments> parse(Cursor& c);
};

/// `(A, B) -> C`, as in `Fn(A, B) -> C`.
struct ParenthesizedGenericArguments : Node {
  const TokenTree* paren = nullptr;
  Punctuated<Type> inputs;
  std::optional<ReturnType> output;

  static Result<ParenthesizedGenericArguments> parse(Cursor& c);
};

using PathArguments =
    std::variant<std::monostate, AngleBracketedGenericArguments, ParenthesizedGenericArguments>;

/// `Vec<T>` in `std::vec::Vec<T>`.
struct PathSegment : Node {
  const TokenTree* ident = nullptr;  // may be `self`, `super`, `crate`, `Self`
  PathArguments arguments;
};

/// `::std::vec::Vec<T>`. A path that arrived as a `$p:path` fragment keeps
/// its invisible group as its tokens. Under a qualified self, the segments
/// start with the trait's, and the tokens are the whole qualified path.
struct Path : Node {
  const TokenTree* leading_colon = nullptr;  // first `:` of a leading `::`
  std::vector<PathSegment> segments;

  /// A path in type context: `<T>` needs no `::`; `Fn(A) -> B` takes
  /// parenthesized arguments.
  static Result<Path> parse(Cursor& c);
  /// Identifiers of any kind, keywords included, without arguments: the
  /// path of an attribute or of `pub(in path)`.
  static Result<Path> parse_mod_style(Cursor& c);

  /// The identifier, when the path is one without `::` or arguments.
  const TokenTree* get_ident() const;
  /// Whether the path is the single identifier `word` (not raw).
  bool is_ident(std::string_view word) const;
};

/// The `<T as Trait>` of `<T as Trait>::Name`. The trait's segments are the
/// path's first `position` segments.
struct QSelf {
  const TokenTree* lt = nullptr;
  Box<Type> ty;
  size_t position = 0;
  const TokenTree* as_token = nullptr;  // null in `<T>::Name`
  const TokenTree* gt = nullptr;
};

/// A path type, possibly qualified: `Vec<T>`, `<T as Trait>::Name`.
struct TypePath : Node {
  std::optional<QSelf> qself;
  Path path;

  static Result<TypePath> parse(Cursor& c);
};

/// A path in an expression, where generic arguments need `::`:
/// `render::<T>`, `<T as Render>::render`, `Self::f`.
struct ExprPath : Node {
  std::optional<QSelf> qself;
  Path path;

  static Result<ExprPath> parse(Cursor& c);
};

}  // namespace vexil::syntax

// Completes `Type` and `GenericArgument`, which the nodes above hold.
#include "platform/syntax/ty.h"

#endif  // VEXIL_PLATFORM_SYNTAX_PATH_H_
