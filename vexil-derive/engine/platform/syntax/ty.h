// Types, the bounds of trait objects and generic parameters, and generic
// arguments (which hold types and are held by paths).
#ifndef VEXIL_PLATFORM_SYNTAX_TY_H_
#define VEXIL_PLATFORM_SYNTAX_TY_H_

#include <optional>
#include <variant>

#include "platform/syntax/box.h"
#include "platform/syntax/parse.h"
#include "platform/syntax/path.h"
#include "platform/syntax/punctuated.h"

namespace vexil::syntax {

// ---- Bounds ----

/// `for<'a, 'b>`.
struct BoundLifetimes : Node {
  const TokenTree* for_token = nullptr;
  const TokenTree* lt = nullptr;
  Punctuated<Lifetime> lifetimes;
  const TokenTree* gt = nullptr;

  static Result<BoundLifetimes> parse(Cursor& c);
};

/// `Clone`, `?Sized`, `for<'a> Fn(&'a T)`, `(Trait)`.
struct TraitBound : Node {
  const TokenTree* paren = nullptr;  // the group of `(Trait)`
  std::optional<BoundLifetimes> lifetimes;
  const TokenTree* question = nullptr;  // `?` of `?Sized`
  Path path;
};

/// `use<'a, T>`: the generic parameters an `impl Trait` captures.
struct PreciseCapture : Node {
  const TokenTree* use_token = nullptr;
  const TokenTree* lt = nullptr;
  const TokenTree* gt = nullptr;  // lifetimes and identifiers between, by `,`
};

/// One bound of a `+` list: a trait, a lifetime, or `use<..>`.
struct TypeParamBound : std::variant<TraitBound, Lifetime, PreciseCapture> {
  using variant::variant;

  static Result<TypeParamBound> parse(Cursor& c);
  TokenRange tokens() const;
  void to_tokens(TokenStream& out) const { out.append(tokens()); }
};

using Bounds = Punctuated<TypeParamBound, '+'>;

// ---- Types ----

/// `[T; N]`.
struct TypeArray : Node {
  const TokenTree* bracket = nullptr;
  Box<Type> elem;
  const TokenTree* semi = nullptr;
  TokenRange len;  // the length expression
};

/// `extern "C"` of a function pointer.
struct Abi : Node {
  const TokenTree* extern_token = nullptr;
  const TokenTree* name = nullptr;  // the string literal, if any
};

/// `a: A` or `A` in a function pointer's parameters.
struct BareFnArg : Node {
  TokenRange attrs;                 // `#[...]` attributes, which nothing reads
  const TokenTree* name = nullptr;  // identifier or `_`, before `:`
  const TokenTree* colon = nullptr;
  Box<Type> ty;
};

/// `...` or `args: ...` closing a variadic function pointer's parameters.
struct BareVariadic : Node {
  TokenRange attrs;
  const TokenTree* name = nullptr;
  const TokenTree* colon = nullptr;
  const TokenTree* dots = nullptr;  // first `.`
};

/// `for<'a> unsafe extern "C" fn(A, b: B, ...) -> C`.
struct TypeBareFn : Node {
  std::optional<BoundLifetimes> lifetimes;
  const TokenTree* unsafe_token = nullptr;
  std::optional<Abi> abi;
  const TokenTree* fn_token = nullptr;
  const TokenTree* paren = nullptr;
  Punctuated<BareFnArg> inputs;
  std::optional<BareVariadic> variadic;
  std::optional<ReturnType> output;
};

/// A type in an invisible group, as a `$t:ty` fragment arrives. Its inside
/// is parsed, but it stays one unit.
struct TypeGroup : Node {
  const TokenTree* group = nullptr;
  Box<Type> elem;
};

/// `impl Trait + 'a`.
struct TypeImplTrait : Node {
  const TokenTree* impl_token = nullptr;
  Bounds bounds;
};

/// `_`.
struct TypeInfer : Node {
  const TokenTree* underscore = nullptr;
};

/// `m!(...)`, `m![...]`, `m!{...}`.
struct TypeMacro : Node {
  Path path;
  const TokenTree* bang = nullptr;
  const TokenTree* group = nullptr;
};

/// `!`.
struct TypeNever : Node {
  const TokenTree* bang = nullptr;
};

/// `(T)`.
struct TypeParen : Node {
  const TokenTree* paren = nullptr;
  Box<Type> elem;
};

/// `*const T`, `*mut T`.
struct TypePtr : Node {
  const TokenTree* star = nullptr;
  const TokenTree* const_token = nullptr;
  const TokenTree* mut_token = nullptr;
  Box<Type> elem;
};

/// `&'a mut T`.
struct TypeReference : Node {
  const TokenTree* and_token = nullptr;
  std::optional<Lifetime> lifetime;
  const TokenTree* mut_token = nullptr;
  Box<Type> elem;
};

/// `[T]`.
struct TypeSlice : Node {
  const TokenTree* bracket = nullptr;
  Box<Type> elem;
};

/// `dyn A + B + 'a`, or without `dyn` where a bare `A + Send` stands.
struct TypeTraitObject : Node {
  const TokenTree* dyn_token = nullptr;
  Bounds bounds;
};

/// `()`, `(T,)`, `(A, B)`.
struct TypeTuple : Node {
  const TokenTree* paren = nullptr;
  Punctuated<Type> elems;
};

struct Type : std::variant<TypeArray, TypeBareFn, TypeGroup, TypeImplTrait, TypeInfer, TypeMacro,
                           TypeNever, TypeParen, TypePath, TypePtr, TypeReference, TypeSlice,
                           TypeTraitObject, TypeTuple> {
  using variant::variant;

  TokenRange tokens() const;
  void to_tokens(TokenStream& out) const { out.append(tokens()); }
};

/// A type, `A + B` trait objects included.
Result<Type> parse_type(Cursor& c);
/// A type where a `+` would be ambiguous, as after `&` or `->`: `dyn A`
/// takes one bound.
Result<Type> parse_type_without_plus(Cursor& c);

// ---- Generic arguments ----

/// A const generic argument or default: a literal, `-1`, `{ expr }`, a
/// path, or a fragment in an invisible group; its tokens are kept as is.
struct ConstArgument : Node {
  static Result<ConstArgument> parse(Cursor& c);
};

/// `Item = T`, `Assoc<T> = U`.
struct AssocType : Node {
  const TokenTree* ident = nullptr;
  std::optional<AngleBracketedGenericArguments> generics;
  const TokenTree* eq = nullptr;
  Type ty;
};

/// `N = 3`, `N = { 1 + 2 }`.
struct AssocConst : Node {
  const TokenTree* ident = nullptr;
  std::optional<AngleBracketedGenericArguments> generics;
  const TokenTree* eq = nullptr;
  ConstArgument value;
};

/// `Item: Bound`.
struct Constraint : Node {
  const TokenTree* ident = nullptr;
  std::optional<AngleBracketedGenericArguments> generics;
  const TokenTree* colon = nullptr;
  Bounds bounds;
};

/// One argument between `<` and `>`. A bare `N` is a type: only the
/// compiler knows whether it names a constant.
struct GenericArgument
    : std::variant<Lifetime, Type, ConstArgument, AssocType, AssocConst, Constraint> {
  using variant::variant;

  static Result<GenericArgument> parse(Cursor& c);
  TokenRange tokens() const;
  void to_tokens(TokenStream& out) const { out.append(tokens()); }
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_TY_H_
