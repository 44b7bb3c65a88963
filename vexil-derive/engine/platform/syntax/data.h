// The body of a struct, enum or union: visibility, fields and variants.
#ifndef VEXIL_PLATFORM_SYNTAX_DATA_H_
#define VEXIL_PLATFORM_SYNTAX_DATA_H_

#include "platform/syntax/attr.h"
#include "platform/syntax/parse.h"
#include "platform/syntax/ty.h"

namespace vexil::syntax {

enum class VisibilityKind {
  Inherited,   // nothing written
  Public,      // `pub`
  Restricted,  // `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)`
};

/// A visibility. One that arrived as a `$v:vis` fragment, even an empty
/// one, keeps its invisible group as its tokens.
struct Visibility : Node {
  VisibilityKind kind;
  const TokenTree* pub_token;
  const TokenTree* paren;     // Restricted
  const TokenTree* in_token;  // Restricted with `in`
  const Path* path;           // Restricted: `crate`, `self`, `super` or the path

  /// A visibility, or the inherited one when none comes next.
  static Result<void> read(Cursor& c, Arena& arena, Visibility& out);
};

/// `a: T` or `T`, with attributes and visibility.
struct Field : Node {
  List<Attribute> attrs;
  Visibility vis;
  const TokenTree* ident;  // null in a tuple struct or variant
  const TokenTree* colon;
  const Type* ty;
};

enum class FieldsKind {
  Unit,     // none
  Named,    // `{ a: T, }`
  Unnamed,  // `(T, pub U)`
};

struct Fields : Node {
  FieldsKind kind;
  const TokenTree* group;  // the braces or parentheses
  Punctuated<Field> fields;

  /// `{ a: T, ... }`: "expected curly braces" otherwise.
  static Result<void> read_named(Cursor& c, Arena& arena, Fields& out);
  /// `(T, ...)`: "expected parentheses" otherwise.
  static Result<void> read_unnamed(Cursor& c, Arena& arena, Fields& out);
};

/// `= expr` after a variant; the expression's tokens are kept as written.
struct Discriminant : Node {
  const TokenTree* eq;
  TokenRange expr;
};

/// `A`, `B(T)`, `C { x: T }`, `D = 1`, with attributes.
struct Variant : Node {
  List<Attribute> attrs;
  const TokenTree* ident;
  Fields fields;
  const Discriminant* discriminant;

  static Result<void> read(Cursor& c, Arena& arena, Variant& out);
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_DATA_H_
