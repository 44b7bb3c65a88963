// Generic parameters, where clauses, and the three pieces an `impl` header
// takes from them.
#ifndef VEXIL_PLATFORM_SYNTAX_GENERICS_H_
#define VEXIL_PLATFORM_SYNTAX_GENERICS_H_

#include <optional>
#include <variant>
#include <vector>

#include "platform/syntax/attr.h"
#include "platform/syntax/parse.h"
#include "platform/syntax/punctuated.h"
#include "platform/syntax/ty.h"

namespace vexil::syntax {

/// `'a: 'b + 'c`.
struct LifetimeParam : Node {
  std::vector<Attribute> attrs;
  Lifetime lifetime;
  const TokenTree* colon = nullptr;
  Punctuated<Lifetime, '+'> bounds;
};

/// `T: Bound = Default`.
struct TypeParam : Node {
  std::vector<Attribute> attrs;
  const TokenTree* ident = nullptr;
  const TokenTree* colon = nullptr;
  Bounds bounds;
  const TokenTree* eq = nullptr;
  std::optional<Type> default_type;
};

/// `const N: usize = 3`.
struct ConstParam : Node {
  std::vector<Attribute> attrs;
  const TokenTree* const_token = nullptr;
  const TokenTree* ident = nullptr;
  const TokenTree* colon = nullptr;
  Type ty;
  const TokenTree* eq = nullptr;
  std::optional<ConstArgument> default_value;
};

struct GenericParam : std::variant<LifetimeParam, TypeParam, ConstParam> {
  using variant::variant;

  static Result<GenericParam> parse(Cursor& c);
  TokenRange tokens() const;
  void to_tokens(TokenStream& out) const { out.append(tokens()); }
};

/// `'a: 'b + 'c` in a where clause.
struct PredicateLifetime : Node {
  Lifetime lifetime;
  const TokenTree* colon = nullptr;
  Punctuated<Lifetime, '+'> bounds;
};

/// `T: Bound`, `for<'a> &'a T: Bound`.
struct PredicateType : Node {
  std::optional<BoundLifetimes> lifetimes;
  Type bounded_ty;
  const TokenTree* colon = nullptr;
  Bounds bounds;
};

struct WherePredicate : std::variant<PredicateLifetime, PredicateType> {
  using variant::variant;

  /// One predicate; parsing one from generated tokens leaves it pointing
  /// into them, so they must outlive it.
  static Result<WherePredicate> parse(Cursor& c);
  TokenRange tokens() const;
  void to_tokens(TokenStream& out) const { out.append(tokens()); }
};

/// `where T: Clone, 'a: 'b,`. Predicates may be added; the clause prints
/// nothing while it has none.
struct WhereClause {
  const TokenTree* where_token = nullptr;  // null: made at the call site
  Punctuated<WherePredicate> predicates;

  static Result<WhereClause> parse(Cursor& c);
  /// Appends a predicate after a `,`, unless the list is empty or already
  /// ends with one.
  void push(WherePredicate predicate) { predicates.push(std::move(predicate)); }
  void to_tokens(TokenStream& out) const;
};

struct Generics;

/// `<'a, T: Clone, const N: usize>`: the parameters with their bounds and
/// without defaults; nothing when there are none.
struct ImplGenerics {
  const Generics* generics;
  void to_tokens(TokenStream& out) const;
};

/// `<'a, T, N>`: the parameters' names; nothing when there are none.
struct TypeGenerics {
  const Generics* generics;
  void to_tokens(TokenStream& out) const;
};

/// The item's where clause; nothing when it has none or no predicates.
struct WhereClauseView {
  const WhereClause* where_clause;
  void to_tokens(TokenStream& out) const;
};

struct SplitGenerics {
  ImplGenerics impl_generics;
  TypeGenerics ty_generics;
  WhereClauseView where_clause;
};

/// `<'a, T: Clone = String, const N: usize>`, and the item's where clause,
/// which stands elsewhere and is parsed with `WhereClause::parse`.
struct Generics {
  const TokenTree* lt = nullptr;
  Punctuated<GenericParam> params;
  const TokenTree* gt = nullptr;
  std::optional<WhereClause> where_clause;

  /// The parameters between `<` and `>`, if a `<` comes next.
  static Result<Generics> parse(Cursor& c);
  /// The where clause, made empty first if there is none.
  WhereClause& make_where_clause();
  SplitGenerics split_for_impl() const;
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_GENERICS_H_
