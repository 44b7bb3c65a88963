// Types, the bounds of trait objects and generic parameters, and generic
// arguments (which hold types and are held by paths).
#ifndef VEXIL_PLATFORM_SYNTAX_TY_H_
#define VEXIL_PLATFORM_SYNTAX_TY_H_

#include <cstdint>

#include "platform/syntax/parse.h"
#include "platform/syntax/path.h"

namespace vexil::syntax {

// ---- Bounds ----

/// `for<'a, 'b>`.
struct BoundLifetimes : Node {
  const TokenTree* for_token;
  const TokenTree* lt;
  Punctuated<Lifetime> lifetimes;
  const TokenTree* gt;

  static Result<void> read(Cursor& c, Arena& arena, const BoundLifetimes*& out);
};

enum class BoundKind : uint8_t { Trait, Lifetime, PreciseCapture };

/// One bound of a `+` list: a trait, a lifetime, or `use<..>`.
struct TypeParamBound : Node {
  BoundKind kind;

  template <class T>
  const T* as() const {
    return kind == T::kKind ? static_cast<const T*>(this) : nullptr;
  }
  static Result<void> read(Cursor& c, Arena& arena, const TypeParamBound*& out);
};

/// `Clone`, `?Sized`, `for<'a> Fn(&'a T)`, `(Trait)`.
struct TraitBound : TypeParamBound {
  static constexpr BoundKind kKind = BoundKind::Trait;
  const TokenTree* paren;  // the group of `(Trait)`
  const BoundLifetimes* lifetimes;
  const TokenTree* question;  // `?` of `?Sized`
  Path path;
};

/// `'a` as a bound.
struct LifetimeBound : TypeParamBound {
  static constexpr BoundKind kKind = BoundKind::Lifetime;
  Lifetime lifetime;
};

/// `use<'a, T>`: the generic parameters an `impl Trait` captures.
struct PreciseCapture : TypeParamBound {
  static constexpr BoundKind kKind = BoundKind::PreciseCapture;
  const TokenTree* use_token;
  const TokenTree* lt;
  const TokenTree* gt;  // lifetimes and identifiers between, by `,`
};

using Bounds = Punctuated<const TypeParamBound*, '+'>;

// ---- Types ----

enum class TypeKind : uint8_t {
  Path,
  Array,
  BareFn,
  Group,
  ImplTrait,
  Infer,
  Macro,
  Never,
  Paren,
  Ptr,
  Reference,
  Slice,
  TraitObject,
  Tuple,
};

/// A type; its form is one of the structs below.
struct Type : Node {
  TypeKind kind;

  template <class T>
  const T* as() const {
    return kind == T::kKind ? static_cast<const T*>(this) : nullptr;
  }
};

/// A type, `A + B` trait objects included.
Result<const Type*> parse_type(Cursor& c, Arena& arena);
/// A type where a `+` would be ambiguous, as after `&` or `->`: `dyn A`
/// takes one bound.
Result<const Type*> parse_type_without_plus(Cursor& c, Arena& arena);
/// The two above, writing the type to `out`.
Result<void> read_type(Cursor& c, Arena& arena, const Type*& out);
Result<void> read_type_without_plus(Cursor& c, Arena& arena, const Type*& out);

/// `[T; N]`.
struct TypeArray : Type {
  static constexpr TypeKind kKind = TypeKind::Array;
  const TokenTree* bracket;
  const Type* elem;
  const TokenTree* semi;
  TokenRange len;  // the length expression
};

/// `extern "C"` of a function pointer.
struct Abi : Node {
  const TokenTree* extern_token;
  const TokenTree* name;  // the string literal, if any
};

/// `a: A` or `A` in a function pointer's parameters.
struct BareFnArg : Node {
  TokenRange attrs;       // `#[...]` attributes, which nothing reads
  const TokenTree* name;  // identifier or `_`, before `:`
  const TokenTree* colon;
  const Type* ty;
};

/// `...` or `args: ...` closing a variadic function pointer's parameters.
struct BareVariadic : Node {
  TokenRange attrs;
  const TokenTree* name;
  const TokenTree* colon;
  const TokenTree* dots;  // first `.`
};

/// `for<'a> unsafe extern "C" fn(A, b: B, ...) -> C`.
struct TypeBareFn : Type {
  static constexpr TypeKind kKind = TypeKind::BareFn;
  const BoundLifetimes* lifetimes;
  const TokenTree* unsafe_token;
  const Abi* abi;
  const TokenTree* fn_token;
  const TokenTree* paren;
  Punctuated<BareFnArg> inputs;
  const BareVariadic* variadic;
  const ReturnType* output;
};

/// A type in an invisible group, as a `$t:ty` fragment arrives. Its inside
/// is parsed, but it stays one unit.
struct TypeGroup : Type {
  static constexpr TypeKind kKind = TypeKind::Group;
  const TokenTree* group;
  const Type* elem;
};

/// What `ty` holds inside any invisible groups around it: the type a
/// fragment such as `$t:ty` stands for.
inline const Type& ungrouped(const Type& ty) {
  const Type* inner = &ty;
  while (const TypeGroup* group = inner->as<TypeGroup>()) inner = group->elem;
  return *inner;
}

/// `impl Trait + 'a`.
struct TypeImplTrait : Type {
  static constexpr TypeKind kKind = TypeKind::ImplTrait;
  const TokenTree* impl_token;
  Bounds bounds;
};

/// `_`.
struct TypeInfer : Type {
  static constexpr TypeKind kKind = TypeKind::Infer;
  const TokenTree* underscore;
};

/// `m!(...)`, `m![...]`, `m!{...}`.
struct TypeMacro : Type {
  static constexpr TypeKind kKind = TypeKind::Macro;
  Path path;
  const TokenTree* bang;
  const TokenTree* group;
};

/// `!`.
struct TypeNever : Type {
  static constexpr TypeKind kKind = TypeKind::Never;
  const TokenTree* bang;
};

/// `(T)`.
struct TypeParen : Type {
  static constexpr TypeKind kKind = TypeKind::Paren;
  const TokenTree* paren;
  const Type* elem;
};

/// A path type, possibly qualified: `Vec<T>`, `<T as Trait>::Name`.
struct TypePath : Type {
  static constexpr TypeKind kKind = TypeKind::Path;
  const QSelf* qself;  // null: not qualified
  Path path;

  static Result<void> read(Cursor& c, Arena& arena, const TypePath*& out);
};

/// `*const T`, `*mut T`.
struct TypePtr : Type {
  static constexpr TypeKind kKind = TypeKind::Ptr;
  const TokenTree* star;
  const TokenTree* const_token;
  const TokenTree* mut_token;
  const Type* elem;
};

/// `&'a mut T`.
struct TypeReference : Type {
  static constexpr TypeKind kKind = TypeKind::Reference;
  const TokenTree* and_token;
  const Lifetime* lifetime;
  const TokenTree* mut_token;
  const Type* elem;
};

/// `[T]`.
struct TypeSlice : Type {
  static constexpr TypeKind kKind = TypeKind::Slice;
  const TokenTree* bracket;
  const Type* elem;
};

/// `dyn A + B + 'a`, or without `dyn` where a bare `A + Send` stands.
struct TypeTraitObject : Type {
  static constexpr TypeKind kKind = TypeKind::TraitObject;
  const TokenTree* dyn_token;
  Bounds bounds;
};

/// `()`, `(T,)`, `(A, B)`.
struct TypeTuple : Type {
  static constexpr TypeKind kKind = TypeKind::Tuple;
  const TokenTree* paren;
  Punctuated<const Type*> elems;
};

// ---- Generic arguments ----

/// A const generic argument or default: a literal, `-1`, `{ expr }`, a
/// path, or a fragment in an invisible group; its tokens are kept as is.
struct ConstArgument : Node {
  static Result<void> read(Cursor& c, Arena& arena, ConstArgument& out);
};

enum class GenericArgumentKind : uint8_t {
  Type,
  Lifetime,
  Const,
  AssocType,
  AssocConst,
  Constraint,
};

/// One argument between `<` and `>`. A bare `N` is a type: only the
/// compiler knows whether it names a constant.
struct GenericArgument : Node {
  GenericArgumentKind kind;

  template <class T>
  const T* as() const {
    return kind == T::kKind ? static_cast<const T*>(this) : nullptr;
  }
  static Result<void> read(Cursor& c, Arena& arena, const GenericArgument*& out);
};

/// `'a`.
struct LifetimeArgument : GenericArgument {
  static constexpr GenericArgumentKind kKind = GenericArgumentKind::Lifetime;
  Lifetime lifetime;
};

/// `T`, `N`, `Vec<T>`.
struct TypeArgument : GenericArgument {
  static constexpr GenericArgumentKind kKind = GenericArgumentKind::Type;
  const Type* ty;
};

/// `3`, `{ N + 1 }`.
struct ConstGenericArgument : GenericArgument {
  static constexpr GenericArgumentKind kKind = GenericArgumentKind::Const;
  ConstArgument value;
};

/// `Item = T`, `Assoc<T> = U`.
struct AssocType : GenericArgument {
  static constexpr GenericArgumentKind kKind = GenericArgumentKind::AssocType;
  const TokenTree* ident;
  const AngleBracketedGenericArguments* generics;
  const TokenTree* eq;
  const Type* ty;
};

/// `N = 3`, `N = { 1 + 2 }`.
struct AssocConst : GenericArgument {
  static constexpr GenericArgumentKind kKind = GenericArgumentKind::AssocConst;
  const TokenTree* ident;
  const AngleBracketedGenericArguments* generics;
  const TokenTree* eq;
  ConstArgument value;
};

/// `Item: Bound`.
struct Constraint : GenericArgument {
  static constexpr GenericArgumentKind kKind = GenericArgumentKind::Constraint;
  const TokenTree* ident;
  const AngleBracketedGenericArguments* generics;
  const TokenTree* colon;
  Bounds bounds;
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_TY_H_
