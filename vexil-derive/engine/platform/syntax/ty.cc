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

Result<TraitBound*> parse_trait_bound(Cursor& c, Arena& arena) {
  const TokenTree* start = c.position();
  auto* bound = make_node<TraitBound>(arena);
  if (c.peek_word("for")) {
    Result<const BoundLifetimes*> lifetimes = BoundLifetimes::parse(c, arena);
    if (!lifetimes.ok()) return std::move(lifetimes.error());
    bound->lifetimes = *lifetimes;
  }
  bound->question = optional_punct(c, '?');
  if (!bound->lifetimes && c.peek_word("for")) {
    Result<const BoundLifetimes*> lifetimes = BoundLifetimes::parse(c, arena);
    if (!lifetimes.ok()) return std::move(lifetimes.error());
    bound->lifetimes = *lifetimes;
  }
  Result<Path> path = Path::parse(c, arena);
  if (!path.ok()) return std::move(path.error());
  bound->path = *path;
  bound->tokens = c.since(start);
  return bound;
}

Result<const TypeParamBound*> parse_precise_capture(Cursor& c, Arena& arena) {
  const TokenTree* start = c.position();
  auto* capture = make_node<PreciseCapture>(arena);
  capture->use_token = c.bump();
  Result<const TokenTree*> lt = expect_punct(c, '<');
  if (!lt.ok()) return std::move(lt.error());
  capture->lt = *lt;
  while (!c.peek_punct('>')) {
    Lookahead look(c);
    if (look.lifetime()) {
      VEXIL_TRY(Lifetime::parse(c));
    } else if (look.ident() || c.peek_word("Self")) {
      c.bump();
    } else {
      return look.error();
    }
    if (c.peek_punct('>')) break;
    VEXIL_TRY(expect_punct(c, ','));
  }
  capture->gt = c.bump();
  capture->tokens = c.since(start);
  return capture;
}

// The bounds of `dyn` and `impl`, after any already in `bounds`: one, then
// more after each `+` where `+` is allowed; a trailing `+` ends the list.
Result<void> parse_object_bounds(Cursor& c, Arena& arena, Plus plus, Bounds& bounds) {
  if (bounds.empty()) {
    Result<const TypeParamBound*> bound = TypeParamBound::parse(c, arena);
    if (!bound.ok()) return std::move(bound.error());
    bounds.push_value(arena, *bound);
  }
  while (plus == Plus::Allowed && c.peek_punct('+')) {
    bounds.push_punct(arena, c.bump());
    if (!peek_bound_start(c)) break;
    Result<const TypeParamBound*> bound = TypeParamBound::parse(c, arena);
    if (!bound.ok()) return std::move(bound.error());
    bounds.push_value(arena, *bound);
  }
  return {};
}

bool has_trait(const Bounds& bounds) {
  for (const TypeParamBound* bound : bounds)
    if (bound->kind == BoundKind::Trait) return true;
  return false;
}

// A trait object whose bounds began with `first`, if not null; `dyn_token`
// is null for a bare one.
Result<const Type*> parse_trait_object(Cursor& c, Arena& arena, Plus plus, const TokenTree* start,
                                       const TokenTree* dyn_token, const TraitBound* first) {
  auto* object = make_node<TypeTraitObject>(arena);
  object->dyn_token = dyn_token;
  if (first) object->bounds.push_value(arena, first);
  VEXIL_TRY(parse_object_bounds(c, arena, plus, object->bounds));
  object->tokens = c.since(start);
  if (!has_trait(object->bounds))
    return Error::spanning(object->tokens, "at least one trait is required for an object type");
  return object;
}

Result<const Type*> parse_impl_trait(Cursor& c, Arena& arena, Plus plus) {
  const TokenTree* start = c.position();
  auto* impl = make_node<TypeImplTrait>(arena);
  impl->impl_token = c.bump();
  VEXIL_TRY(parse_object_bounds(c, arena, plus, impl->bounds));
  impl->tokens = c.since(start);
  if (!has_trait(impl->bounds))
    return Error::spanning(impl->tokens, "at least one trait must be specified");
  return impl;
}

Result<const Type*> parse_group(Cursor& c, Arena& arena) {
  const TokenTree* group = c.bump();
  Result<const Type*> elem = parse_all(Cursor::inside(*group), arena, &parse_type);
  if (!elem.ok()) return elem;
  auto* ty = make_node<TypeGroup>(arena);
  ty->tokens = {group, group->next()};
  ty->group = group;
  ty->elem = *elem;
  return ty;
}

// `()`, `(T,)`, `(A, B)`, `(T)`, or `(Trait) + Send`.
Result<const Type*> parse_paren(Cursor& c, Arena& arena, Plus plus) {
  const TokenTree* start = c.position();
  const TokenTree* paren = c.bump();
  Cursor inside = Cursor::inside(*paren);
  Punctuated<const Type*> elems;
  VEXIL_TRY(parse_terminated(inside, arena, elems, &parse_type));
  if (elems.size() != 1 || elems.trailing()) {
    auto* tuple = make_node<TypeTuple>(arena);
    tuple->tokens = c.since(start);
    tuple->paren = paren;
    tuple->elems = elems;
    return tuple;
  }
  const Type* elem = elems[0];
  const TypePath* path = elem->as<TypePath>();
  if (plus == Plus::Allowed && c.peek_punct('+') && path && !path->qself) {
    auto* first = make_node<TraitBound>(arena);
    first->tokens = c.since(start);
    first->paren = paren;
    first->path = path->path;
    return parse_trait_object(c, arena, plus, start, nullptr, first);
  }
  auto* ty = make_node<TypeParen>(arena);
  ty->tokens = c.since(start);
  ty->paren = paren;
  ty->elem = elem;
  return ty;
}

// `[T]` or `[T; N]`.
Result<const Type*> parse_bracket(Cursor& c, Arena& arena) {
  const TokenTree* bracket = c.bump();
  TokenRange tokens{bracket, bracket->next()};
  Cursor inside = Cursor::inside(*bracket);
  Result<const Type*> elem = parse_type(inside, arena);
  if (!elem.ok()) return elem;
  if (inside.eof()) {
    auto* slice = make_node<TypeSlice>(arena);
    slice->tokens = tokens;
    slice->bracket = bracket;
    slice->elem = *elem;
    return slice;
  }
  Result<const TokenTree*> semi = expect_punct(inside, ';');
  if (!semi.ok()) return std::move(semi.error());
  if (inside.eof()) return error_at(inside, "expected an expression");
  auto* array = make_node<TypeArray>(arena);
  array->tokens = tokens;
  array->bracket = bracket;
  array->elem = *elem;
  array->semi = *semi;
  array->len = inside.rest();
  return array;
}

Result<const Type*> parse_ptr(Cursor& c, Arena& arena) {
  const TokenTree* start = c.position();
  auto* ptr = make_node<TypePtr>(arena);
  ptr->star = c.bump();
  Lookahead look(c);
  if (!look.word("const") && !look.word("mut")) return look.error();
  ptr->const_token = optional_word(c, "const");
  ptr->mut_token = optional_word(c, "mut");
  Result<const Type*> elem = parse_type_without_plus(c, arena);
  if (!elem.ok()) return elem;
  ptr->elem = *elem;
  ptr->tokens = c.since(start);
  return ptr;
}

Result<const Type*> parse_reference(Cursor& c, Arena& arena) {
  const TokenTree* start = c.position();
  auto* ref = make_node<TypeReference>(arena);
  ref->and_token = c.bump();
  if (Lifetime::peek(c)) ref->lifetime = arena.make(*Lifetime::parse(c));
  ref->mut_token = optional_word(c, "mut");
  Result<const Type*> elem = parse_type_without_plus(c, arena);
  if (!elem.ok()) return elem;
  ref->elem = *elem;
  ref->tokens = c.since(start);
  return ref;
}

// `a: A`, `_: A`, `A` or a closing `...`, with attributes.
Result<void> parse_bare_fn_arg(Cursor& c, Arena& arena, TypeBareFn& fn) {
  const TokenTree* start = c.position();
  VEXIL_TRY(parse_outer_attributes(c, arena));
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
    fn.variadic = arena.make(BareVariadic{{c.since(start)}, attrs, name, colon, dots});
    return {};
  }
  Result<const Type*> ty = parse_type(c, arena);
  if (!ty.ok()) return std::move(ty.error());
  fn.inputs.push_value(arena, BareFnArg{{c.since(start)}, attrs, name, colon, *ty});
  return {};
}

Result<const Type*> parse_bare_fn(Cursor& c, Arena& arena, const TokenTree* start,
                                  const BoundLifetimes* lifetimes) {
  auto* fn = make_node<TypeBareFn>(arena);
  fn->lifetimes = lifetimes;
  fn->unsafe_token = optional_word(c, "unsafe");
  if (c.peek_word("extern")) {
    const TokenTree* abi_start = c.position();
    Abi abi;
    abi.extern_token = c.bump();
    if (c.peek() && c.peek()->kind == TokenKind::Literal) abi.name = c.bump();
    abi.tokens = c.since(abi_start);
    fn->abi = arena.make(abi);
  }
  Result<const TokenTree*> fn_token = expect_word(c, "fn");
  if (!fn_token.ok()) return std::move(fn_token.error());
  fn->fn_token = *fn_token;
  Result<const TokenTree*> paren = expect_group(c, Delimiter::Parenthesis);
  if (!paren.ok()) return std::move(paren.error());
  fn->paren = *paren;
  Cursor inside = Cursor::inside(*fn->paren);
  while (!inside.eof() && !fn->variadic) {
    VEXIL_TRY(parse_bare_fn_arg(inside, arena, *fn));
    if (inside.eof()) break;
    Result<const TokenTree*> comma = expect_punct(inside, ',');
    if (!comma.ok()) return std::move(comma.error());
    if (!fn->variadic) fn->inputs.push_punct(arena, *comma);
  }
  VEXIL_TRY(expect_end(inside));
  if (peek_op(c, "->")) {
    Result<const ReturnType*> output = ReturnType::parse(c, arena);
    if (!output.ok()) return std::move(output.error());
    fn->output = *output;
  }
  fn->tokens = c.since(start);
  return fn;
}

// A path type, `m!(...)`, or a bare trait object that starts with a path.
Result<const Type*> parse_path_type(Cursor& c, Arena& arena, Plus plus, const TokenTree* start,
                                    const BoundLifetimes* lifetimes) {
  Result<const TypePath*> parsed = TypePath::parse(c, arena);
  if (!parsed.ok()) return std::move(parsed.error());
  const TypePath* ty = *parsed;
  if (!ty->qself && (lifetimes || (plus == Plus::Allowed && c.peek_punct('+')))) {
    auto* first = make_node<TraitBound>(arena);
    first->tokens = c.since(start);
    first->lifetimes = lifetimes;
    first->path = ty->path;
    return parse_trait_object(c, arena, plus, start, nullptr, first);
  }
  const TokenTree* group = c.peek(1);
  if (!ty->qself && c.peek_punct('!') && group && group->is_group() &&
      !group->is_group(Delimiter::None)) {
    auto* mac = make_node<TypeMacro>(arena);
    mac->path = ty->path;
    mac->bang = c.bump();
    mac->group = c.bump();
    mac->tokens = c.since(start);
    return mac;
  }
  return ty;
}

Result<const Type*> parse_type_in(Cursor& c, Arena& arena, Plus plus) {
  TypeNesting nesting(c, arena);
  VEXIL_TRY(nesting.check(c));
  const TokenTree* start = c.position();
  if (peek_invisible_group(c)) return parse_group(c, arena);
  // The common case first; the lookahead below names it among the others.
  if (peek_ident(c)) return parse_path_type(c, arena, plus, start, nullptr);
  Lookahead look(c);
  if (look.word("for")) {
    Result<const BoundLifetimes*> lifetimes = BoundLifetimes::parse(c, arena);
    if (!lifetimes.ok()) return std::move(lifetimes.error());
    Lookahead after(c);
    if (after.word("fn") || after.word("unsafe") || after.word("extern"))
      return parse_bare_fn(c, arena, start, *lifetimes);
    if (after.ident() || after.op("::") || peek_path_keyword(c))
      return parse_path_type(c, arena, plus, start, *lifetimes);
    return after.error();
  }
  if (look.group(Delimiter::Parenthesis)) return parse_paren(c, arena, plus);
  if (look.word("fn") || look.word("unsafe") || look.word("extern"))
    return parse_bare_fn(c, arena, start, nullptr);
  if (look.ident() || look.op("::") || look.punct('<') || peek_path_keyword(c))
    return parse_path_type(c, arena, plus, start, nullptr);
  if (look.word("dyn")) {
    const TokenTree* dyn_token = c.bump();
    return parse_trait_object(c, arena, plus, start, dyn_token, nullptr);
  }
  if (look.group(Delimiter::Bracket)) return parse_bracket(c, arena);
  if (look.punct('*')) return parse_ptr(c, arena);
  if (look.punct('&')) return parse_reference(c, arena);
  if (look.punct('!')) {
    auto* never = make_node<TypeNever>(arena);
    never->bang = c.bump();
    never->tokens = {start, c.position()};
    return never;
  }
  if (look.word("impl")) return parse_impl_trait(c, arena, plus);
  if (look.word("_")) {
    auto* infer = make_node<TypeInfer>(arena);
    infer->underscore = c.bump();
    infer->tokens = {start, c.position()};
    return infer;
  }
  if (look.lifetime()) return parse_trait_object(c, arena, plus, start, nullptr, nullptr);
  return look.error();
}

}  // namespace

Result<const BoundLifetimes*> BoundLifetimes::parse(Cursor& c, Arena& arena) {
  const TokenTree* start = c.position();
  auto* bound = arena.make<BoundLifetimes>();
  Result<const TokenTree*> for_token = expect_word(c, "for");
  if (!for_token.ok()) return std::move(for_token.error());
  bound->for_token = *for_token;
  Result<const TokenTree*> lt = expect_punct(c, '<');
  if (!lt.ok()) return std::move(lt.error());
  bound->lt = *lt;
  VEXIL_TRY(parse_until_gt(c, arena, bound->lifetimes,
                           [](Cursor& in, Arena&) { return Lifetime::parse(in); }));
  bound->gt = c.bump();
  bound->tokens = c.since(start);
  return bound;
}

Result<const TypeParamBound*> TypeParamBound::parse(Cursor& c, Arena& arena) {
  if (Lifetime::peek(c)) {
    auto* bound = make_node<LifetimeBound>(arena);
    bound->lifetime = *Lifetime::parse(c);
    bound->tokens = bound->lifetime.tokens;
    return bound;
  }
  if (c.peek_word("use")) return parse_precise_capture(c, arena);
  const TokenTree* paren = c.peek();
  if (paren && paren->is_group(Delimiter::Parenthesis)) {
    c.bump();
    Result<TraitBound*> bound = parse_all(Cursor::inside(*paren), arena, &parse_trait_bound);
    if (!bound.ok()) return std::move(bound.error());
    (*bound)->paren = paren;
    (*bound)->tokens = {paren, paren->next()};
    return *bound;
  }
  Result<TraitBound*> bound = parse_trait_bound(c, arena);
  if (!bound.ok()) return std::move(bound.error());
  return *bound;
}

Result<const Type*> parse_type(Cursor& c, Arena& arena) {
  return parse_type_in(c, arena, Plus::Allowed);
}
Result<const Type*> parse_type_without_plus(Cursor& c, Arena& arena) {
  return parse_type_in(c, arena, Plus::Forbidden);
}

Result<ConstArgument> ConstArgument::parse(Cursor& c, Arena& arena) {
  const TokenTree* start = c.position();
  const TokenTree* t = c.peek();
  if (t && (t->is_group(Delimiter::None) || t->is_group(Delimiter::Brace))) {
    c.bump();
  } else if (Lit::peek(c)) {
    VEXIL_TRY(Lit::parse(c, arena));
  } else {
    VEXIL_TRY(ExprPath::parse(c, arena));
  }
  ConstArgument arg;
  arg.tokens = c.since(start);
  return arg;
}

namespace {

// `Name` or `Name<..>` alone, which `=` or `:` may turn into a binding.
const PathSegment* binding_name(const Type* ty) {
  const TypePath* path = ty->as<TypePath>();
  if (!path || path->qself || path->path.leading_colon || path->path.segments.size() != 1)
    return nullptr;
  const PathSegment& segment = path->path.segments[0];
  if (segment.arguments && segment.arguments->as<ParenthesizedGenericArguments>()) return nullptr;
  return &segment;
}

const AngleBracketedGenericArguments* generics_of(const PathSegment& segment) {
  return segment.arguments ? segment.arguments->as<AngleBracketedGenericArguments>() : nullptr;
}

bool peek_const_argument(const Cursor& c) {
  const TokenTree* t = c.peek();
  return Lit::peek(c) || (t && t->is_group(Delimiter::Brace));
}

Result<const GenericArgument*> parse_binding(Cursor& c, Arena& arena, const TokenTree* start,
                                             const PathSegment& name) {
  if (const TokenTree* eq = optional_punct(c, '=')) {
    if (peek_const_argument(c)) {
      Result<ConstArgument> value = ConstArgument::parse(c, arena);
      if (!value.ok()) return std::move(value.error());
      auto* assoc = make_node<AssocConst>(arena);
      assoc->tokens = c.since(start);
      assoc->ident = name.ident;
      assoc->generics = generics_of(name);
      assoc->eq = eq;
      assoc->value = *value;
      return assoc;
    }
    Result<const Type*> ty = parse_type(c, arena);
    if (!ty.ok()) return std::move(ty.error());
    auto* assoc = make_node<AssocType>(arena);
    assoc->tokens = c.since(start);
    assoc->ident = name.ident;
    assoc->generics = generics_of(name);
    assoc->eq = eq;
    assoc->ty = *ty;
    return assoc;
  }
  auto* constraint = make_node<Constraint>(arena);
  constraint->ident = name.ident;
  constraint->generics = generics_of(name);
  constraint->colon = c.bump();
  VEXIL_TRY(parse_bounds_until(
      c, arena, constraint->bounds, &TypeParamBound::parse,
      [](const Cursor& at) { return at.eof() || at.peek_punct(',') || at.peek_punct('>'); }));
  constraint->tokens = c.since(start);
  return constraint;
}

}  // namespace

Result<const GenericArgument*> GenericArgument::parse(Cursor& c, Arena& arena) {
  const TokenTree* start = c.position();
  if (Lifetime::peek(c)) {
    auto* arg = make_node<LifetimeArgument>(arena);
    arg->lifetime = *Lifetime::parse(c);
    arg->tokens = arg->lifetime.tokens;
    return arg;
  }
  if (peek_const_argument(c)) {
    Result<ConstArgument> value = ConstArgument::parse(c, arena);
    if (!value.ok()) return std::move(value.error());
    auto* arg = make_node<ConstGenericArgument>(arena);
    arg->value = *value;
    arg->tokens = value->tokens;
    return arg;
  }
  Result<const Type*> ty = parse_type(c, arena);
  if (!ty.ok()) return std::move(ty.error());
  const PathSegment* name = binding_name(*ty);
  if (name && (c.peek_punct('=') || (c.peek_punct(':') && !peek_op(c, "::"))))
    return parse_binding(c, arena, start, *name);
  auto* arg = make_node<TypeArgument>(arena);
  arg->ty = *ty;
  arg->tokens = (*ty)->tokens;
  return arg;
}

}  // namespace vexil::syntax
