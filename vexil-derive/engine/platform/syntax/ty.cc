/*
 * Parses Rust types, trait bounds and generic arguments by recursive descent, from a cursor over
 * token trees into arena nodes that point back at those trees. The type readers meet in
 * parse_type_in, which guards the depth and picks a form from the first tree; element types,
 * bounds and arguments lead back to it. Plus goes down with the call and says whether a `+` after
 * a type belongs to it or is left for the caller. Where a form has a delimited inside, that gets a
 * cursor of its own, while the outer one already stands after the group.
 */
#include "platform/syntax/ty.h"

#include "platform/syntax/attr.h"
#include "platform/syntax/lit.h"
#include "platform/syntax/steps.h"

namespace vexil::syntax {
namespace {

// Whether a `+` may join bounds into a trait object where the type stands.
enum class Plus { Allowed, Forbidden };

// What can begin a bound after a `+`; otherwise the `+` ends the list.
bool peek_bound_start(const Cursor& c) {
  // A `+` followed by something else, such as `>` or `,`, closes the list instead of failing it,
  // so a new form of bound has to be known here as well as in TypeParamBound::read.
  const TokenTree* t = c.peek();
  return t &&
         (t->kind == TokenKind::Ident || Lifetime::peek(c) || peek_op(c, "::") ||
          t->is_punct('?') || t->is_group(Delimiter::Parenthesis) || t->is_group(Delimiter::None));
}

Result<void> parse_trait_bound(Cursor& c, Arena& arena, TraitBound*& out) {
  const TokenTree* start = c.position();
  auto* bound = make_node<TraitBound>(arena);
  // `for<..>` may stand on either side of the `?`, as in `for<'a> ?Trait` and `?for<'a> Trait`.
  // The second test is skipped once lifetimes were read, so a repeated `for` goes to Path::read.
  if (is_word_at(c.peek(), "for")) VEXIL_TRY(BoundLifetimes::read(c, arena, bound->lifetimes));
  if (is_punct_at(c.peek(), '?')) bound->question = c.bump();
  if (!bound->lifetimes && is_word_at(c.peek(), "for"))
    VEXIL_TRY(BoundLifetimes::read(c, arena, bound->lifetimes));
  VEXIL_TRY(Path::read(c, arena, bound->path));
  bound->tokens = c.since(start);
  out = bound;
  return {};
}

Result<void> parse_precise_capture(Cursor& c, Arena& arena, const TypeParamBound*& out) {
  const TokenTree* start = c.position();
  auto* capture = make_node<PreciseCapture>(arena);
  capture->use_token = c.bump();
  VEXIL_TRY(expect_punct(c, '<', capture->lt));
  // Tested again after each comma, so `use<>` and the trailing comma of `use<'a, T,>` both end
  // here. The names are checked but not stored; they remain reachable as the tokens between lt and
  // gt.
  while (!c.peek_punct('>')) {
    Lookahead look(c);
    if (look.lifetime()) {
      Lifetime lifetime{};
      VEXIL_TRY(Lifetime::read(c, lifetime));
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
  out = capture;
  return {};
}

// The bounds of `dyn` and `impl`, after any already in `bounds`: one, then
// more after each `+` where `+` is allowed; a trailing `+` ends the list.
Result<void> parse_object_bounds(Cursor& c, Arena& arena, Plus plus, Bounds& bounds) {
  // A bound pushed by the caller counts as the first, and reading goes straight on to the `+`.
  // With Plus::Forbidden the list stays at one bound and a following `+` stays in the cursor.
  if (bounds.empty()) VEXIL_TRY(read_bound_item(c, arena, bounds));
  while (plus == Plus::Allowed && c.peek_punct('+')) {
    bounds.push_punct(arena, c.bump());
    // In `Box<dyn A + >` the `+` is kept as trailing punctuation and the `>` is left for the
    // caller.
    if (!peek_bound_start(c)) break;
    VEXIL_TRY(read_bound_item(c, arena, bounds));
  }
  return {};
}

// Lifetimes and `use<..>` do not count, which is why `dyn 'a` and `impl 'a` are rejected.
bool has_trait(const Bounds& bounds) {
  for (const TypeParamBound* bound : bounds)
    if (bound->kind == BoundKind::Trait) return true;
  return false;
}

// A trait object whose bounds began with `first`, if not null; `dyn_token`
// is null for a bare one.
Result<void> parse_trait_object(Cursor& c, Arena& arena, Plus plus, const TokenTree* start,
                                const TokenTree* dyn_token, const TraitBound* first,
                                const Type*& out) {
  auto* object = make_node<TypeTraitObject>(arena);
  object->dyn_token = dyn_token;
  if (first) object->bounds.push_value(arena, first);
  VEXIL_TRY(parse_object_bounds(c, arena, plus, object->bounds));
  // Set before the check because the error spans the whole type, from `start` on, including what
  // the caller had already consumed.
  object->tokens = c.since(start);
  if (!has_trait(object->bounds))
    return Error::spanning(object->tokens, "at least one trait is required for an object type");
  out = object;
  return {};
}

Result<void> parse_impl_trait(Cursor& c, Arena& arena, Plus plus, const Type*& out) {
  const TokenTree* start = c.position();
  auto* impl = make_node<TypeImplTrait>(arena);
  impl->impl_token = c.bump();
  VEXIL_TRY(parse_object_bounds(c, arena, plus, impl->bounds));
  impl->tokens = c.since(start);
  if (!has_trait(impl->bounds))
    return Error::spanning(impl->tokens, "at least one trait must be specified");
  out = impl;
  return {};
}

Result<void> parse_group(Cursor& c, Arena& arena, const Type*& out) {
  const TokenTree* group = c.bump();
  auto* ty = make_node<TypeGroup>(arena);
  Cursor inside = Cursor::inside(*group);
  // `+` is allowed inside whatever the caller forbids, since the group's edges end the type: `&$t`
  // with `dyn A + B` as `$t` keeps both bounds.
  VEXIL_TRY(read_type(inside, arena, ty->elem));
  VEXIL_TRY(expect_end(inside));
  ty->tokens = {group, group->next()};
  ty->group = group;
  out = ty;
  return {};
}

// `()`, `(T,)`, `(A, B)`, `(T)`, or `(Trait) + Send`.
Result<void> parse_paren(Cursor& c, Arena& arena, Plus plus, const Type*& out) {
  const TokenTree* start = c.position();
  const TokenTree* paren = c.bump();
  Cursor inside = Cursor::inside(*paren);
  Punctuated<const Type*> elems{};
  VEXIL_TRY(read_terminated(inside, arena, elems, ',', &read_type_item));
  // The comma tells a tuple from parentheses: `()` has size 0, `(A, B)` size 2 and `(T,)` size 1
  // with a trailing comma, while `(T)` has size 1 without one and goes on below.
  if (elems.size() != 1 || elems.trailing()) {
    auto* tuple = make_node<TypeTuple>(arena);
    tuple->tokens = c.since(start);
    tuple->paren = paren;
    tuple->elems = elems;
    out = tuple;
    return {};
  }
  const Type* elem = elems[0];
  const TypePath* path = elem->as<TypePath>();
  // Only the `+` after the group tells `(Trait) + Send` from `(T)`, so the path already read as a
  // type is reused as the first bound. A qualified path cannot be a bound. In the other cases the
  // result is a TypeParen and a `+` is left alone.
  if (plus == Plus::Allowed && c.peek_punct('+') && path && !path->qself) {
    auto* first = make_node<TraitBound>(arena);
    first->tokens = c.since(start);
    first->paren = paren;
    first->path = path->path;
    return parse_trait_object(c, arena, plus, start, nullptr, first, out);
  }
  auto* ty = make_node<TypeParen>(arena);
  ty->tokens = c.since(start);
  ty->paren = paren;
  ty->elem = elem;
  out = ty;
  return {};
}

// `[T]` or `[T; N]`.
Result<void> parse_bracket(Cursor& c, Arena& arena, const Type*& out) {
  const TokenTree* bracket = c.bump();
  TokenRange tokens{bracket, bracket->next()};
  Cursor inside = Cursor::inside(*bracket);
  const Type* elem = nullptr;
  VEXIL_TRY(read_type(inside, arena, elem));
  if (inside.eof()) {
    auto* slice = make_node<TypeSlice>(arena);
    slice->tokens = tokens;
    slice->bracket = bracket;
    slice->elem = elem;
    out = slice;
    return {};
  }
  const TokenTree* semi = nullptr;
  VEXIL_TRY(expect_punct(inside, ';', semi));
  // The length is kept as raw tokens, so `N + 1` of `[u8; N + 1]` is not parsed here; an empty
  // length is the one case this function rejects.
  if (inside.eof()) return error_at(inside, "expected an expression");
  auto* array = make_node<TypeArray>(arena);
  array->tokens = tokens;
  array->bracket = bracket;
  array->elem = elem;
  array->semi = semi;
  array->len = inside.rest();
  out = array;
  return {};
}

Result<void> parse_ptr(Cursor& c, Arena& arena, const Type*& out) {
  const TokenTree* start = c.position();
  auto* ptr = make_node<TypePtr>(arena);
  ptr->star = c.bump();
  Lookahead look(c);
  if (!look.word("const") && !look.word("mut")) return look.error();
  ptr->const_token = optional_word(c, "const");
  ptr->mut_token = optional_word(c, "mut");
  // The pointee takes no `+`: in `*const dyn A + B` it ends after `dyn A`, and `+ B` is left for
  // the caller.
  VEXIL_TRY(read_type_without_plus(c, arena, ptr->elem));
  ptr->tokens = c.since(start);
  out = ptr;
  return {};
}

Result<void> parse_reference(Cursor& c, Arena& arena, const Type*& out) {
  const TokenTree* start = c.position();
  auto* ref = make_node<TypeReference>(arena);
  ref->and_token = c.bump();
  if (Lifetime::peek(c)) {
    Lifetime* lifetime = new (arena) Lifetime{};
    VEXIL_TRY(Lifetime::read(c, *lifetime));
    ref->lifetime = lifetime;
  }
  ref->mut_token = optional_word(c, "mut");
  VEXIL_TRY(read_type_without_plus(c, arena, ref->elem));
  ref->tokens = c.since(start);
  out = ref;
  return {};
}

// `a: A`, `_: A`, `A` or a closing `...`, with attributes.
Result<void> parse_bare_fn_arg(Cursor& c, Arena& arena, TypeBareFn& fn) {
  const TokenTree* start = c.position();
  // Attributes are parsed to find where they end; only their token range is kept.
  List<Attribute> ignored{};
  VEXIL_TRY(read_outer_attributes(c, arena, ignored));
  TokenRange attrs = c.since(start);
  const TokenTree* name = nullptr;
  const TokenTree* colon = nullptr;
  // The fork looks past the name without moving c. `a: A` has a name, while the `:` after `a` in
  // `a::B` begins a `::`, so there the whole argument is a type.
  Cursor after_name = c.fork();
  after_name.bump();
  if (c.peek() && c.peek()->kind == TokenKind::Ident && after_name.peek_punct(':') &&
      !peek_op(after_name, "::")) {
    name = c.bump();
    colon = c.bump();
  }
  // Tested after the name, so `args: ...` and a plain `...` both arrive here. The dots are
  // consumed by now, so since(start) covers them.
  if (const TokenTree* dots = optional_op(c, "...")) {
    BareVariadic* variadic = new (arena) BareVariadic{};
    *variadic = {{c.since(start)}, attrs, name, colon, dots};
    fn.variadic = variadic;
    return {};
  }
  BareFnArg arg{{}, attrs, name, colon, nullptr};
  VEXIL_TRY(read_type(c, arena, arg.ty));
  arg.tokens = c.since(start);
  fn.inputs.push_value(arena, arg);
  return {};
}

// `start` and `lifetimes` come from the caller because a `for<..>` is read before it is known that
// a function pointer follows.
Result<void> parse_bare_fn(Cursor& c, Arena& arena, const TokenTree* start,
                           const BoundLifetimes* lifetimes, const Type*& out) {
  auto* fn = make_node<TypeBareFn>(arena);
  fn->lifetimes = lifetimes;
  fn->unsafe_token = optional_word(c, "unsafe");
  if (c.peek_word("extern")) {
    const TokenTree* abi_start = c.position();
    Abi* abi = new (arena) Abi{};
    abi->extern_token = c.bump();
    // `extern fn()` has no ABI string; name then stays null while abi itself is set.
    if (c.peek() && c.peek()->kind == TokenKind::Literal) abi->name = c.bump();
    abi->tokens = c.since(abi_start);
    fn->abi = abi;
  }
  VEXIL_TRY(expect_word(c, "fn", fn->fn_token));
  VEXIL_TRY(expect_group(c, Delimiter::Parenthesis, fn->paren));
  Cursor inside = Cursor::inside(*fn->paren);
  // An argument that sets variadic is the last one. In `fn(u8, ...,)` the first comma goes into
  // inputs, the one after `...` is consumed but not recorded, as it follows no input, and
  // expect_end rejects anything further.
  while (!inside.eof() && !fn->variadic) {
    VEXIL_TRY(parse_bare_fn_arg(inside, arena, *fn));
    if (inside.eof()) break;
    const TokenTree* comma = nullptr;
    VEXIL_TRY(expect_punct(inside, ',', comma));
    if (!fn->variadic) fn->inputs.push_punct(arena, comma);
  }
  VEXIL_TRY(expect_end(inside));
  if (peek_op(c, "->")) VEXIL_TRY(ReturnType::read(c, arena, fn->output));
  fn->tokens = c.since(start);
  out = fn;
  return {};
}

// A path type, `m!(...)`, or a bare trait object that starts with a path.
Result<void> parse_path_type(Cursor& c, Arena& arena, Plus plus, const TokenTree* start,
                             const BoundLifetimes* lifetimes, const Type*& out) {
  const TypePath* ty = nullptr;
  VEXIL_TRY(TypePath::read(c, arena, ty));
  // A qualified path such as `<T as Trait>::Name` is neither a bound nor a macro name, so a `+` or
  // `!` after it is left unread.
  if (ty->qself) {
    out = ty;
    return {};
  }
  // What may follow a path type and make it more: `+` or `!`.
  const TokenTree* t = c.peek();
  char next = t && t->kind == TokenKind::Punct ? t->ch : '\0';
  // `for<..>` makes this a trait object even without a `+`, and even where `+` is forbidden;
  // parse_trait_object then adds further bounds only if plus allows them.
  if (lifetimes || (plus == Plus::Allowed && next == '+')) {
    auto* first = make_node<TraitBound>(arena);
    first->tokens = c.since(start);
    first->lifetimes = lifetimes;
    first->path = ty->path;
    return parse_trait_object(c, arena, plus, start, nullptr, first, out);
  }
  // A `!` counts only with a visible group after it, as in `m!(..)`. Otherwise it stays in the
  // cursor and the type is a plain path.
  const TokenTree* group = next == '!' ? c.peek(1) : nullptr;
  if (group && group->kind == TokenKind::Group && group->delimiter != Delimiter::None) {
    auto* mac = make_node<TypeMacro>(arena);
    mac->path = ty->path;
    mac->bang = c.bump();
    mac->group = c.bump();
    mac->tokens = c.since(start);
    out = mac;
    return {};
  }
  out = ty;
  return {};
}

// `for<'a> fn(&'a T)` or `for<'a> Trait<'a>`.
Result<void> parse_higher_ranked(Cursor& c, Arena& arena, Plus plus, const Type*& out) {
  const TokenTree* start = c.position();
  const BoundLifetimes* lifetimes = nullptr;
  VEXIL_TRY(BoundLifetimes::read(c, arena, lifetimes));
  // After `for<..>` only a function pointer or a trait path may follow, so `for<'a> &'a T` is an
  // error. Both get the `start` before `for`, which puts it in their tokens.
  Lookahead look(c);
  if (look.word("fn") || look.word("unsafe") || look.word("extern"))
    return parse_bare_fn(c, arena, start, lifetimes, out);
  if (look.ident() || look.op("::") || peek_path_keyword(c))
    return parse_path_type(c, arena, plus, start, lifetimes, out);
  return look.error();
}

// A type whose first tree needs no more than a word to tell its form.
Result<void> parse_type_by_lookahead(Cursor& c, Arena& arena, Plus plus, const Type*& out) {
  const TokenTree* start = c.position();
  Lookahead look(c);
  if (look.word("for")) return parse_higher_ranked(c, arena, plus, out);
  if (look.group(Delimiter::Parenthesis)) return parse_paren(c, arena, plus, out);
  if (look.word("fn") || look.word("unsafe") || look.word("extern"))
    return parse_bare_fn(c, arena, start, nullptr, out);
  if (look.ident() || look.op("::") || look.punct('<') || peek_path_keyword(c))
    return parse_path_type(c, arena, plus, start, nullptr, out);
  if (look.word("dyn")) {
    const TokenTree* dyn_token = c.bump();
    return parse_trait_object(c, arena, plus, start, dyn_token, nullptr, out);
  }
  if (look.group(Delimiter::Bracket)) return parse_bracket(c, arena, out);
  if (look.punct('*')) return parse_ptr(c, arena, out);
  if (look.punct('&')) return parse_reference(c, arena, out);
  if (look.punct('!')) {
    auto* never = make_node<TypeNever>(arena);
    never->bang = c.bump();
    never->tokens = {start, c.position()};
    out = never;
    return {};
  }
  if (look.word("impl")) return parse_impl_trait(c, arena, plus, out);
  if (look.word("_")) {
    auto* infer = make_node<TypeInfer>(arena);
    infer->underscore = c.bump();
    infer->tokens = {start, c.position()};
    out = infer;
    return {};
  }
  // A bare list may begin with a lifetime, as in `'a + Trait`. Nothing is consumed yet, so
  // parse_object_bounds reads the lifetime itself; standing alone it fails for want of a trait.
  if (look.lifetime()) return parse_trait_object(c, arena, plus, start, nullptr, nullptr, out);
  return look.error();
}

Result<void> parse_type_in(Cursor& c, Arena& arena, Plus plus, const Type*& out) {
  // A named local, so that it lives through the recursion below this level. The depth is checked
  // before any tree is consumed, and input nested too deeply ends in an error rather than in
  // further calls.
  TypeNesting nesting(c, arena);
  if (nesting.too_deep()) return nesting.error(c);
  const TokenTree* t = c.peek();
  // parse_group is not told about plus: a `+` after the group is left to the caller, so `$t +
  // Send` is not joined into a trait object here.
  if (t && t->kind == TokenKind::Group && t->delimiter == Delimiter::None)
    return parse_group(c, arena, out);
  // The common case first; the lookahead names it among the others.
  if (is_segment_ident(t)) return parse_path_type(c, arena, plus, t, nullptr, out);
  if (is_word_at(t, "dyn")) {
    c.bump();
    return parse_trait_object(c, arena, plus, t, t, nullptr, out);
  }
  return parse_type_by_lookahead(c, arena, plus, out);
}

}  // namespace

Result<void> BoundLifetimes::read(Cursor& c, Arena& arena, const BoundLifetimes*& out) {
  const TokenTree* start = c.position();
  auto* bound = new (arena) BoundLifetimes{};
  VEXIL_TRY(expect_word(c, "for", bound->for_token));
  VEXIL_TRY(expect_punct(c, '<', bound->lt));
  VEXIL_TRY(read_until_gt(c, arena, bound->lifetimes, &read_lifetime_item));
  bound->gt = c.bump();
  bound->tokens = c.since(start);
  out = bound;
  return {};
}

Result<void> TypeParamBound::read(Cursor& c, Arena& arena, const TypeParamBound*& out) {
  if (Lifetime::peek(c)) {
    auto* bound = make_node<LifetimeBound>(arena);
    VEXIL_TRY(Lifetime::read(c, bound->lifetime));
    bound->tokens = bound->lifetime.tokens;
    out = bound;
    return {};
  }
  // This test has to come before the trait bound, since whatever is neither a lifetime nor `use`
  // is read as one.
  if (is_word_at(c.peek(), "use")) return parse_precise_capture(c, arena, out);
  TraitBound* bound = nullptr;
  const TokenTree* paren = c.peek();
  if (paren && paren->is_group(Delimiter::Parenthesis)) {
    c.bump();
    Cursor inside = Cursor::inside(*paren);
    VEXIL_TRY(parse_trait_bound(inside, arena, bound));
    // The parentheses hold a single trait bound, so `(A + B)` fails here. parse_trait_bound set
    // tokens to the inside, such as `?Sized` of `(?Sized)`; they are widened to the whole group
    // below.
    VEXIL_TRY(expect_end(inside));
    bound->paren = paren;
    bound->tokens = {paren, paren->next()};
  } else {
    VEXIL_TRY(parse_trait_bound(c, arena, bound));
  }
  out = bound;
  return {};
}

Result<void> read_type(Cursor& c, Arena& arena, const Type*& out) {
  return parse_type_in(c, arena, Plus::Allowed, out);
}
Result<void> read_type_without_plus(Cursor& c, Arena& arena, const Type*& out) {
  return parse_type_in(c, arena, Plus::Forbidden, out);
}

// Wraps read_type for callers that want the node in a Result. The initial null is not returned,
// because a failure leaves first.
Result<const Type*> parse_type(Cursor& c, Arena& arena) {
  const Type* ty = nullptr;
  VEXIL_TRY(read_type(c, arena, ty));
  return ty;
}
Result<const Type*> parse_type_without_plus(Cursor& c, Arena& arena) {
  const Type* ty = nullptr;
  VEXIL_TRY(read_type_without_plus(c, arena, ty));
  return ty;
}

// An item reader to pass to list parsers such as read_terminated. The list is untyped here and is
// told only an address and a size, so its elements must be `const Type*`.
Result<void> read_type_item(Cursor& c, Arena& arena, ListStorage& list) {
  const Type* ty = nullptr;
  VEXIL_TRY(read_type(c, arena, ty));
  list.push_item(arena, &ty, sizeof ty);
  return {};
}

Result<void> read_bound_item(Cursor& c, Arena& arena, ListStorage& list) {
  // Declared with the base type because that is the element type of Bounds; push_item cannot check
  // or convert it.
  const TypeParamBound* bound = nullptr;
  VEXIL_TRY(TypeParamBound::read(c, arena, bound));
  list.push_item(arena, &bound, sizeof bound);
  return {};
}

Result<void> ConstArgument::read(Cursor& c, Arena& arena, ConstArgument& out) {
  const TokenTree* start = c.position();
  const TokenTree* t = c.peek();
  // A group is one tree, so bump takes `{ N + 1 }` whole and unparsed. Literals and paths are
  // parsed just to find where they end; their nodes are dropped and the token range is the result.
  if (t && (t->is_group(Delimiter::None) || t->is_group(Delimiter::Brace))) {
    c.bump();
  } else if (Lit::peek(c)) {
    const Lit* lit = nullptr;
    VEXIL_TRY(Lit::read(c, arena, lit));
  } else {
    ExprPath path{};
    VEXIL_TRY(ExprPath::read(c, arena, path));
  }
  out.tokens = c.since(start);
  return {};
}

namespace {

// `Name` or `Name<..>` alone, which `=` or `:` may turn into a binding.
const PathSegment* binding_name(const Type* ty) {
  // Returns null for what cannot name a binding: `a::B` has two segments, `::Item` a leading colon
  // and `Fn(A)` parenthesized arguments. `Item` and `Assoc<T>` pass.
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

// Covers what is a const argument by its look. A bare `M` is not, so `N = M` becomes an AssocType
// and `M` alone a TypeArgument.
bool peek_const_argument(const Cursor& c) {
  const TokenTree* t = c.peek();
  return Lit::peek(c) || (t && t->is_group(Delimiter::Brace));
}

// Ends the bounds of `Item: A + B` at the next argument, at the closing `>` or at the end of the
// tokens.
bool ends_constraint(const Cursor& c) { return c.eof() || c.peek_punct(',') || c.peek_punct('>'); }

// `name` belongs to a type read from `start`; that type is given up, but its identifier and
// generics are reused, so nothing is parsed twice. The caller must have seen `=` or `:` next,
// because whatever is not `=` is taken as the colon without a test.
Result<void> parse_binding(Cursor& c, Arena& arena, const TokenTree* start, const PathSegment& name,
                           const GenericArgument*& out) {
  if (const TokenTree* eq = optional_punct(c, '=')) {
    if (peek_const_argument(c)) {
      auto* assoc = make_node<AssocConst>(arena);
      VEXIL_TRY(ConstArgument::read(c, arena, assoc->value));
      assoc->tokens = c.since(start);
      assoc->ident = name.ident;
      assoc->generics = generics_of(name);
      assoc->eq = eq;
      out = assoc;
      return {};
    }
    auto* assoc = make_node<AssocType>(arena);
    VEXIL_TRY(read_type(c, arena, assoc->ty));
    assoc->tokens = c.since(start);
    assoc->ident = name.ident;
    assoc->generics = generics_of(name);
    assoc->eq = eq;
    out = assoc;
    return {};
  }
  auto* constraint = make_node<Constraint>(arena);
  constraint->ident = name.ident;
  constraint->generics = generics_of(name);
  constraint->colon = c.bump();
  VEXIL_TRY(read_bounds_until(c, arena, constraint->bounds, &read_bound_item, &ends_constraint));
  constraint->tokens = c.since(start);
  out = constraint;
  return {};
}

}  // namespace

Result<void> GenericArgument::read(Cursor& c, Arena& arena, const GenericArgument*& out) {
  const TokenTree* start = c.position();
  if (Lifetime::peek(c)) {
    auto* arg = make_node<LifetimeArgument>(arena);
    VEXIL_TRY(Lifetime::read(c, arg->lifetime));
    arg->tokens = arg->lifetime.tokens;
    out = arg;
    return {};
  }
  if (peek_const_argument(c)) {
    auto* arg = make_node<ConstGenericArgument>(arena);
    VEXIL_TRY(ConstArgument::read(c, arena, arg->value));
    arg->tokens = arg->value.tokens;
    out = arg;
    return {};
  }
  const Type* ty = nullptr;
  VEXIL_TRY(read_type(c, arena, ty));
  // A binding shows only after its name, so the argument is read as a type first. In `Item = T`
  // the type ends before `=` and its single segment supplies the name. `Vec<T>` before a `,` stays
  // a TypeArgument, and a `:` that begins `::` starts no constraint.
  const PathSegment* name = binding_name(ty);
  if (name && (c.peek_punct('=') || (c.peek_punct(':') && !peek_op(c, "::"))))
    return parse_binding(c, arena, start, *name, out);
  auto* arg = make_node<TypeArgument>(arena);
  arg->ty = ty;
  arg->tokens = ty->tokens;
  out = arg;
  return {};
}

// The item reader for lists of `const GenericArgument*`, under the same rule on the element type
// as read_type_item.
Result<void> read_generic_argument_item(Cursor& c, Arena& arena, ListStorage& list) {
  const GenericArgument* arg = nullptr;
  VEXIL_TRY(GenericArgument::read(c, arena, arg));
  list.push_item(arena, &arg, sizeof arg);
  return {};
}

}  // namespace vexil::syntax
