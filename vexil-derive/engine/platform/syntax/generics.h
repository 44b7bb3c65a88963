// Generic parameters, where clauses, and the three pieces an `impl` header
// takes from them.
#ifndef VEXIL_PLATFORM_SYNTAX_GENERICS_H_
#define VEXIL_PLATFORM_SYNTAX_GENERICS_H_

#include <cstdint>

#include "platform/syntax/attr.h"
#include "platform/syntax/parse.h"
#include "platform/syntax/ty.h"

namespace vexil::syntax {

enum class GenericParamKind : uint8_t { Type, Lifetime, Const };

/// One parameter between `<` and `>`, with its attributes; its form is one
/// of the structs below.
struct GenericParam : Node {
  GenericParamKind kind;
  List<Attribute> attrs;

  template <class T>
  const T* as() const {
    return kind == T::kKind ? static_cast<const T*>(this) : nullptr;
  }
  static Result<void> read(Cursor& c, Arena& arena, const GenericParam*& out);
};

/// `'a: 'b + 'c`.
struct LifetimeParam : GenericParam {
  static constexpr GenericParamKind kKind = GenericParamKind::Lifetime;
  Lifetime lifetime;
  const TokenTree* colon;
  Punctuated<Lifetime, '+'> bounds;
};

/// `T: Bound = Default`.
struct TypeParam : GenericParam {
  static constexpr GenericParamKind kKind = GenericParamKind::Type;
  const TokenTree* ident;
  const TokenTree* colon;
  Bounds bounds;
  const TokenTree* eq;
  const Type* default_type;
};

/// `const N: usize = 3`.
struct ConstParam : GenericParam {
  static constexpr GenericParamKind kKind = GenericParamKind::Const;
  const TokenTree* const_token;
  const TokenTree* ident;
  const TokenTree* colon;
  const Type* ty;
  const TokenTree* eq;
  const ConstArgument* default_value;
};

enum class WherePredicateKind : uint8_t { Type, Lifetime };

/// One predicate of a where clause; its form is one of the structs below.
struct WherePredicate : Node {
  WherePredicateKind kind;

  template <class T>
  const T* as() const {
    return kind == T::kKind ? static_cast<const T*>(this) : nullptr;
  }
  /// One predicate; parsing one from generated tokens leaves it pointing
  /// into them, so they must outlive it.
  static Result<void> read(Cursor& c, Arena& arena, const WherePredicate*& out);
};

/// `'a: 'b + 'c` in a where clause.
struct PredicateLifetime : WherePredicate {
  static constexpr WherePredicateKind kKind = WherePredicateKind::Lifetime;
  Lifetime lifetime;
  const TokenTree* colon;
  Punctuated<Lifetime, '+'> bounds;
};

/// `T: Bound`, `for<'a> &'a T: Bound`.
struct PredicateType : WherePredicate {
  static constexpr WherePredicateKind kKind = WherePredicateKind::Type;
  const BoundLifetimes* lifetimes;
  const Type* bounded_ty;
  const TokenTree* colon;
  Bounds bounds;
};

/// `where T: Clone, 'a: 'b,`. Predicates may be added; the clause prints
/// nothing while it has none.
struct WhereClause {
  const TokenTree* where_token;  // null: none written, or made at the call site
  Punctuated<const WherePredicate*> predicates;

  static Result<void> read(Cursor& c, Arena& arena, WhereClause& out);
  /// Appends a predicate after a `,`, unless the list is empty or already
  /// ends with one.
  void push(Arena& arena, const WherePredicate* predicate) { predicates.push(arena, predicate); }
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

/// The item's where clause; nothing when it has no predicates.
struct WhereClauseView {
  const WhereClause* where_clause;
  void to_tokens(TokenStream& out) const { where_clause->to_tokens(out); }
};

struct SplitGenerics {
  ImplGenerics impl_generics;
  TypeGenerics ty_generics;
  WhereClauseView where_clause;
};

/// `<'a, T: Clone = String, const N: usize>`, and the item's where clause,
/// which stands elsewhere and is read with `WhereClause::read`. An item
/// without one has an empty clause, to which predicates may be added.
struct Generics {
  const TokenTree* lt;
  Punctuated<const GenericParam*> params;
  const TokenTree* gt;
  WhereClause where_clause;

  /// The parameters between `<` and `>`, if a `<` comes next.
  static Result<void> read(Cursor& c, Arena& arena, Generics& out);
  SplitGenerics split_for_impl() const { return {{this}, {this}, {&where_clause}}; }
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_GENERICS_H_
