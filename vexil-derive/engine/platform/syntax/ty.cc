#include "platform/syntax/ty.h"

#include "platform/syntax/attr.h"
#include "platform/syntax/lit.h"

namespace vexil::syntax {
namespace {

// Whether a `+` may join bounds into a trait object where the type stands.
enum class Plus { Allowed, Forbidden };

// What can begin a bound after a `+`; otherwise the `+` ends the list.
bool peek_bound_start(const Cursor& c) {
  const TokenTree* t = c.peek();
  return t &&
         (t->kind == TokenKind::Ident || Lifetime::peek(c) || peek_op(c, "::") ||
          t->is_punct('?') || t->is_group(Delimiter::Parenthesis) || t->is_group(Delimiter::None));
}

Result<TraitBound> parse_trait_bound(Cursor& c) {
  const TokenTree* start = c.position();
  TraitBound bound;
  if (c.peek_word("for")) {
    Result<BoundLifetimes> lifetimes = BoundLifetimes::parse(c);
    if (!lifetimes.ok()) return std::move(lifetimes.error());
    bound.lifetimes = std::move(*lifetimes);
  }
  bound.question = optional_punct(c, '?');
  if (!bound.lifetimes && c.peek_word("for")) {
    Result<BoundLifetimes> lifetimes = BoundLifetimes::parse(c);
    if (!lifetimes.ok()) return std::move(lifetimes.error());
    bound.lifetimes = std::move(*lifetimes);
  }
  Result<Path> path = Path::parse(c);
  if (!path.ok()) return std::move(path.error());
  bound.path = std::move(*path);
  bound.tokens = c.since(start);
  return bound;
}

Result<PreciseCapture> parse_precise_capture(Cursor& c) {
  const TokenTree* start = c.position();
  PreciseCapture capture;
  capture.use_token = c.bump();
  Result<const TokenTree*> lt = expect_punct(c, '<');
  if (!lt.ok()) return std::move(lt.error());
  capture.lt = *lt;
  while (!c.peek_punct('>')) {
    Lookahead look(c);
    if (look.lifetime()) {
      c.bump();
      c.bump();
    } else if (look.ident() || c.peek_word("Self")) {
      c.bump();
    } else {
      return look.error();
    }
    if (c.peek_punct('>')) break;
    VEXIL_TRY(expect_punct(c, ','));
  }
  capture.gt = c.bump();
  capture.tokens = c.since(start);
  return capture;
}

// The bounds of `dyn` and `impl`, after any already in `bounds`: one, then
// more after each `+` where `+` is allowed; a trailing `+` ends the list.
Result<void> parse_object_bounds(Cursor& c, Plus plus, Bounds& bounds) {
  if (bounds.empty()) {
    Result<TypeParamBound> bound = TypeParamBound::parse(c);
    if (!bound.ok()) return std::move(bound.error());
    bounds.push_value(std::move(*bound));
  }
  while (plus == Plus::Allowed && c.peek_punct('+')) {
    bounds.push_punct(c.bump());
    if (!peek_bound_start(c)) break;
    Result<TypeParamBound> bound = TypeParamBound::parse(c);
    if (!bound.ok()) return std::move(bound.error());
    bounds.push_value(std::move(*bound));
  }
  return {};
}

bool has_trait(const Bounds& bounds) {
  for (const TypeParamBound& bound : bounds)
    if (std::holds_alternative<TraitBound>(bound)) return true;
  return false;
}

// A trait object whose bounds began with `first`; `dyn_token` is null for
// a bare one.
Result<Type> parse_trait_object(Cursor& c, Plus plus, const TokenTree* start,
                                const TokenTree* dyn_token, std::optional<TraitBound> first) {
  TypeTraitObject object;
  object.dyn_token = dyn_token;
  if (first) object.bounds.push_value(std::move(*first));
  VEXIL_TRY(parse_object_bounds(c, plus, object.bounds));
  object.tokens = c.since(start);
  if (!has_trait(object.bounds))
    return Error::spanning(object.tokens, "at least one trait is required for an object type");
  return Type(std::move(object));
}

Result<Type> parse_impl_trait(Cursor& c, Plus plus) {
  const TokenTree* start = c.position();
  TypeImplTrait impl;
  impl.impl_token = c.bump();
  VEXIL_TRY(parse_object_bounds(c, plus, impl.bounds));
  impl.tokens = c.since(start);
  if (!has_trait(impl.bounds))
    return Error::spanning(impl.tokens, "at least one trait must be specified");
  return Type(std::move(impl));
}

Result<Type> parse_group(Cursor& c) {
  const TokenTree* group = c.bump();
  Result<Type> elem = parse_all(Cursor::inside(*group), &parse_type);
  if (!elem.ok()) return elem;
  return Type(TypeGroup{{{group, group->next()}}, group, std::move(*elem)});
}

// `()`, `(T,)`, `(A, B)`, `(T)`, or `(Trait) + Send`.
Result<Type> parse_paren(Cursor& c, Plus plus) {
  const TokenTree* start = c.position();
  const TokenTree* paren = c.bump();
  Cursor inside = Cursor::inside(*paren);
  Result<Punctuated<Type>> elems = parse_terminated<Type, ','>(inside, &parse_type);
  if (!elems.ok()) return std::move(elems.error());
  if (elems->size() != 1 || elems->trailing())
    return Type(TypeTuple{{c.since(start)}, paren, std::move(*elems)});
  Type& elem = (*elems)[0];
  TypePath* path = std::get_if<TypePath>(&elem);
  if (plus == Plus::Allowed && c.peek_punct('+') && path && !path->qself) {
    TraitBound first{{c.since(start)}, paren, std::nullopt, nullptr, std::move(path->path)};
    return parse_trait_object(c, plus, start, nullptr, std::move(first));
  }
  return Type(TypeParen{{c.since(start)}, paren, std::move(elem)});
}

// `[T]` or `[T; N]`.
Result<Type> parse_bracket(Cursor& c) {
  const TokenTree* bracket = c.bump();
  TokenRange tokens{bracket, bracket->next()};
  Cursor inside = Cursor::inside(*bracket);
  Result<Type> elem = parse_type(inside);
  if (!elem.ok()) return elem;
  if (inside.eof()) return Type(TypeSlice{{tokens}, bracket, std::move(*elem)});
  Result<const TokenTree*> semi = expect_punct(inside, ';');
  if (!semi.ok()) return std::move(semi.error());
  if (inside.eof()) return error_at(inside, "expected an expression");
  return Type(TypeArray{{tokens}, bracket, std::move(*elem), *semi, inside.rest()});
}

Result<Type> parse_ptr(Cursor& c) {
  const TokenTree* start = c.position();
  const TokenTree* star = c.bump();
  Lookahead look(c);
  if (!look.word("const") && !look.word("mut")) return look.error();
  const TokenTree* const_token = optional_word(c, "const");
  const TokenTree* mut_token = optional_word(c, "mut");
  Result<Type> elem = parse_type_without_plus(c);
  if (!elem.ok()) return elem;
  return Type(TypePtr{{c.since(start)}, star, const_token, mut_token, std::move(*elem)});
}

Result<Type> parse_reference(Cursor& c) {
  const TokenTree* start = c.position();
  const TokenTree* and_token = c.bump();
  std::optional<Lifetime> lifetime;
  if (Lifetime::peek(c)) lifetime = *Lifetime::parse(c);
  const TokenTree* mut_token = optional_word(c, "mut");
  Result<Type> elem = parse_type_without_plus(c);
  if (!elem.ok()) return elem;
  return Type(TypeReference{{c.since(start)}, and_token, lifetime, mut_token, std::move(*elem)});
}

// `a: A`, `_: A`, `A` or a closing `...`, with attributes.
Result<void> parse_bare_fn_arg(Cursor& c, TypeBareFn& fn) {
  const TokenTree* start = c.position();
  VEXIL_TRY(parse_outer_attributes(c));
  TokenRange attrs = c.since(start);
  const TokenTree* name = nullptr;
  const TokenTree* colon = nullptr;
  Cursor after_name = c.fork();
  after_name.bump();
  if (c.peek() && c.peek()->kind == TokenKind::Ident && after_name.peek_punct(':') &&
      !peek_op(after_name, "::")) {
    name = c.bump();
    colon = c.bump();
  }
  if (const TokenTree* dots = optional_op(c, "...")) {
    fn.variadic = BareVariadic{{c.since(start)}, attrs, name, colon, dots};
    return {};
  }
  Result<Type> ty = parse_type(c);
  if (!ty.ok()) return std::move(ty.error());
  fn.inputs.push_value(BareFnArg{{c.since(start)}, attrs, name, colon, std::move(*ty)});
  return {};
}

Result<Type> parse_bare_fn(Cursor& c, const TokenTree* start,
                           std::optional<BoundLifetimes> lifetimes) {
  TypeBareFn fn;
  fn.lifetimes = std::move(lifetimes);
  fn.unsafe_token = optional_word(c, "unsafe");
  if (c.peek_word("extern")) {
    const TokenTree* abi_start = c.position();
    Abi abi;
    abi.extern_token = c.bump();
    if (c.peek() && c.peek()->kind == TokenKind::Literal) abi.name = c.bump();
    abi.tokens = c.since(abi_start);
    fn.abi = abi;
  }
  Result<const TokenTree*> fn_token = expect_word(c, "fn");
  if (!fn_token.ok()) return std::move(fn_token.error());
  fn.fn_token = *fn_token;
  Result<const TokenTree*> paren = expect_group(c, Delimiter::Parenthesis);
  if (!paren.ok()) return std::move(paren.error());
  fn.paren = *paren;
  Cursor inside = Cursor::inside(*fn.paren);
  while (!inside.eof() && !fn.variadic) {
    VEXIL_TRY(parse_bare_fn_arg(inside, fn));
    if (inside.eof()) break;
    Result<const TokenTree*> comma = expect_punct(inside, ',');
    if (!comma.ok()) return std::move(comma.error());
    if (!fn.variadic) fn.inputs.push_punct(*comma);
  }
  VEXIL_TRY(expect_end(inside));
  if (peek_op(c, "->")) {
    Result<ReturnType> output = ReturnType::parse(c);
    if (!output.ok()) return std::move(output.error());
    fn.output = std::move(*output);
  }
  fn.tokens = c.since(start);
  return Type(std::move(fn));
}

// A path type, `m!(...)`, or a bare trait object that starts with a path.
Result<Type> parse_path_type(Cursor& c, Plus plus, const TokenTree* start,
                             std::optional<BoundLifetimes> lifetimes) {
  Result<TypePath> ty = TypePath::parse(c);
  if (!ty.ok()) return std::move(ty.error());
  if (!ty->qself && (lifetimes || (plus == Plus::Allowed && c.peek_punct('+')))) {
    TraitBound first{{c.since(start)}, nullptr, std::move(lifetimes), nullptr, std::move(ty->path)};
    return parse_trait_object(c, plus, start, nullptr, std::move(first));
  }
  const TokenTree* group = c.peek(1);
  if (!ty->qself && c.peek_punct('!') && group && group->is_group() &&
      !group->is_group(Delimiter::None)) {
    const TokenTree* bang = c.bump();
    c.bump();
    return Type(TypeMacro{{c.since(start)}, std::move(ty->path), bang, group});
  }
  return Type(std::move(*ty));
}

bool peek_path_start(const Cursor& c) {
  for (std::string_view word : {"self", "super", "crate", "Self"})
    if (c.peek_word(word)) return true;
  return false;
}

Result<Type> parse_type_in(Cursor& c, Plus plus) {
  const TokenTree* start = c.position();
  if (peek_invisible_group(c)) return parse_group(c);
  Lookahead look(c);
  if (look.word("for")) {
    Result<BoundLifetimes> lifetimes = BoundLifetimes::parse(c);
    if (!lifetimes.ok()) return std::move(lifetimes.error());
    Lookahead after(c);
    if (after.word("fn") || after.word("unsafe") || after.word("extern"))
      return parse_bare_fn(c, start, std::move(*lifetimes));
    if (after.ident() || after.op("::") || peek_path_start(c))
      return parse_path_type(c, plus, start, std::move(*lifetimes));
    return after.error();
  }
  if (look.group(Delimiter::Parenthesis)) return parse_paren(c, plus);
  if (look.word("fn") || look.word("unsafe") || look.word("extern"))
    return parse_bare_fn(c, start, std::nullopt);
  if (look.ident() || look.op("::") || look.punct('<') || peek_path_start(c))
    return parse_path_type(c, plus, start, std::nullopt);
  if (look.word("dyn")) {
    const TokenTree* dyn_token = c.bump();
    return parse_trait_object(c, plus, start, dyn_token, std::nullopt);
  }
  if (look.group(Delimiter::Bracket)) return parse_bracket(c);
  if (look.punct('*')) return parse_ptr(c);
  if (look.punct('&')) return parse_reference(c);
  if (look.punct('!')) return Type(TypeNever{{{start, start->next()}}, c.bump()});
  if (look.word("impl")) return parse_impl_trait(c, plus);
  if (look.word("_")) return Type(TypeInfer{{{start, start->next()}}, c.bump()});
  if (look.lifetime()) return parse_trait_object(c, plus, start, nullptr, std::nullopt);
  return look.error();
}

}  // namespace

Result<BoundLifetimes> BoundLifetimes::parse(Cursor& c) {
  const TokenTree* start = c.position();
  BoundLifetimes bound;
  Result<const TokenTree*> for_token = expect_word(c, "for");
  if (!for_token.ok()) return std::move(for_token.error());
  bound.for_token = *for_token;
  Result<const TokenTree*> lt = expect_punct(c, '<');
  if (!lt.ok()) return std::move(lt.error());
  bound.lt = *lt;
  while (!c.peek_punct('>')) {
    Result<Lifetime> lifetime = Lifetime::parse(c);
    if (!lifetime.ok()) return std::move(lifetime.error());
    bound.lifetimes.push_value(*lifetime);
    if (c.peek_punct('>')) break;
    Result<const TokenTree*> comma = expect_punct(c, ',');
    if (!comma.ok()) return std::move(comma.error());
    bound.lifetimes.push_punct(*comma);
  }
  bound.gt = c.bump();
  bound.tokens = c.since(start);
  return bound;
}

Result<TypeParamBound> TypeParamBound::parse(Cursor& c) {
  if (Lifetime::peek(c)) return TypeParamBound(*Lifetime::parse(c));
  if (c.peek_word("use")) {
    Result<PreciseCapture> capture = parse_precise_capture(c);
    if (!capture.ok()) return std::move(capture.error());
    return TypeParamBound(std::move(*capture));
  }
  const TokenTree* paren = c.peek();
  if (paren && paren->is_group(Delimiter::Parenthesis)) {
    c.bump();
    Result<TraitBound> bound = parse_all(Cursor::inside(*paren), &parse_trait_bound);
    if (!bound.ok()) return std::move(bound.error());
    bound->paren = paren;
    bound->tokens = {paren, paren->next()};
    return TypeParamBound(std::move(*bound));
  }
  Result<TraitBound> bound = parse_trait_bound(c);
  if (!bound.ok()) return std::move(bound.error());
  return TypeParamBound(std::move(*bound));
}

TokenRange TypeParamBound::tokens() const {
  return std::visit([](const auto& node) { return node.tokens; }, *this);
}

TokenRange Type::tokens() const {
  return std::visit([](const auto& node) { return node.tokens; }, *this);
}

Result<Type> parse_type(Cursor& c) { return parse_type_in(c, Plus::Allowed); }
Result<Type> parse_type_without_plus(Cursor& c) { return parse_type_in(c, Plus::Forbidden); }

Result<ConstArgument> ConstArgument::parse(Cursor& c) {
  const TokenTree* start = c.position();
  const TokenTree* t = c.peek();
  if (t && (t->is_group(Delimiter::None) || t->is_group(Delimiter::Brace))) {
    c.bump();
  } else if (Lit::peek(c)) {
    VEXIL_TRY(Lit::parse(c));
  } else {
    VEXIL_TRY(ExprPath::parse(c));
  }
  ConstArgument arg;
  arg.tokens = c.since(start);
  return arg;
}

namespace {

// `Name` or `Name<..>` alone, which `=` or `:` may turn into a binding.
PathSegment* binding_name(Type& ty) {
  TypePath* path = std::get_if<TypePath>(&ty);
  if (!path || path->qself || path->path.leading_colon || path->path.segments.size() != 1)
    return nullptr;
  PathSegment& segment = path->path.segments[0];
  if (std::holds_alternative<ParenthesizedGenericArguments>(segment.arguments)) return nullptr;
  return &segment;
}

std::optional<AngleBracketedGenericArguments> take_generics(PathSegment& segment) {
  if (auto* args = std::get_if<AngleBracketedGenericArguments>(&segment.arguments))
    return std::move(*args);
  return std::nullopt;
}

bool peek_const_argument(const Cursor& c) {
  const TokenTree* t = c.peek();
  return Lit::peek(c) || (t && t->is_group(Delimiter::Brace));
}

Result<GenericArgument> parse_binding(Cursor& c, const TokenTree* start, PathSegment& name) {
  if (const TokenTree* eq = optional_punct(c, '=')) {
    if (peek_const_argument(c)) {
      Result<ConstArgument> value = ConstArgument::parse(c);
      if (!value.ok()) return std::move(value.error());
      return GenericArgument(
          AssocConst{{c.since(start)}, name.ident, take_generics(name), eq, *value});
    }
    Result<Type> ty = parse_type(c);
    if (!ty.ok()) return std::move(ty.error());
    return GenericArgument(
        AssocType{{c.since(start)}, name.ident, take_generics(name), eq, std::move(*ty)});
  }
  const TokenTree* colon = c.bump();
  Result<Bounds> bounds = parse_bounds_until<TypeParamBound>(
      c, &TypeParamBound::parse,
      [](const Cursor& at) { return at.eof() || at.peek_punct(',') || at.peek_punct('>'); });
  if (!bounds.ok()) return std::move(bounds.error());
  return GenericArgument(
      Constraint{{c.since(start)}, name.ident, take_generics(name), colon, std::move(*bounds)});
}

}  // namespace

Result<GenericArgument> GenericArgument::parse(Cursor& c) {
  const TokenTree* start = c.position();
  if (Lifetime::peek(c)) return GenericArgument(*Lifetime::parse(c));
  if (peek_const_argument(c)) {
    Result<ConstArgument> arg = ConstArgument::parse(c);
    if (!arg.ok()) return std::move(arg.error());
    return GenericArgument(*arg);
  }
  Result<Type> ty = parse_type(c);
  if (!ty.ok()) return std::move(ty.error());
  PathSegment* name = binding_name(*ty);
  if (name && (c.peek_punct('=') || (c.peek_punct(':') && !peek_op(c, "::"))))
    return parse_binding(c, start, *name);
  return GenericArgument(std::move(*ty));
}

TokenRange GenericArgument::tokens() const {
  auto tokens_of = [](const auto& node) {
    if constexpr (std::is_same_v<std::decay_t<decltype(node)>, Type>)
      return node.tokens();
    else
      return node.tokens;
  };
  return std::visit(tokens_of, *this);
}

}  // namespace vexil::syntax
