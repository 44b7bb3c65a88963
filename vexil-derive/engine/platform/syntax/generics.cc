/*
 * Parses generic parameters and where clauses into arena nodes and prints them back in the forms
 * an `impl` header needs. `Generics::read` gathers parameters through `GenericParam::read`, which
 * chooses the form by the first token after the attributes; the where clause is read by a separate
 * call. Parameters and predicates record the token range they came from, and printing an `impl`
 * list reuses that range, cut before a default.
 */
#include "platform/syntax/generics.h"

#include "platform/syntax/steps.h"

namespace vexil::syntax {
namespace {

// Where the bounds of a parameter end: `T: A + B,` or `T: A = D` or `>`.
bool ends_param_bounds(const Cursor& c) {
  return c.eof() || c.peek_punct(',') || c.peek_punct('>') || c.peek_punct('=');
}

// Where a where clause's bounds end: before the next predicate, the body,
// or a `;`.
bool ends_where_bounds(const Cursor& c) {
  // A single `:` ends the bounds, but `::` may begin one, as in `T: ::core::fmt::Display`, so the
  // two must be told apart. None of these tokens is consumed.
  const TokenTree* t = c.peek();
  return !t || t->is_group(Delimiter::Brace) || t->is_punct(',') || t->is_punct(';') ||
         t->is_punct('=') || (t->is_punct(':') && !peek_op(c, "::"));
}

Result<void> parse_lifetime_param(Cursor& c, Arena& arena, const TokenTree* start,
                                  const List<Attribute>& attrs, const GenericParam*& out) {
  auto* param = make_node<LifetimeParam>(arena);
  param->attrs = attrs;
  VEXIL_TRY(Lifetime::read(c, param->lifetime));
  param->colon = optional_punct(c, ':');
  if (param->colon)
    VEXIL_TRY(read_bounds_until(c, arena, param->bounds, &read_lifetime_item, &ends_param_bounds));
  param->tokens = c.since(start);
  out = param;
  return {};
}

Result<void> parse_type_param(Cursor& c, Arena& arena, const TokenTree* start,
                              const List<Attribute>& attrs, const GenericParam*& out) {
  auto* param = make_node<TypeParam>(arena);
  param->attrs = attrs;
  // Taken without a check because `GenericParam::read` has already seen an identifier here;
  // `parse_const_param` relies on it for `const` in the same way.
  param->ident = c.bump();
  param->colon = optional_punct(c, ':');
  if (param->colon)
    VEXIL_TRY(read_bounds_until(c, arena, param->bounds, &read_bound_item, &ends_param_bounds));
  param->eq = optional_punct(c, '=');
  if (param->eq) VEXIL_TRY(read_type(c, arena, param->default_type));
  param->tokens = c.since(start);
  out = param;
  return {};
}

Result<void> parse_const_param(Cursor& c, Arena& arena, const TokenTree* start,
                               const List<Attribute>& attrs, const GenericParam*& out) {
  auto* param = make_node<ConstParam>(arena);
  param->attrs = attrs;
  param->const_token = c.bump();
  VEXIL_TRY(parse_ident(c, param->ident));
  VEXIL_TRY(expect_punct(c, ':', param->colon));
  VEXIL_TRY(read_type(c, arena, param->ty));
  param->eq = optional_punct(c, '=');
  if (param->eq) {
    // The default is a const argument, not a type, so that `3` and `{ true }` are both accepted.
    ConstArgument* value = new (arena) ConstArgument{};
    VEXIL_TRY(ConstArgument::read(c, arena, *value));
    param->default_value = value;
  }
  param->tokens = c.since(start);
  out = param;
  return {};
}

Result<void> read_param_item(Cursor& c, Arena& arena, ListStorage& list) {
  const GenericParam* param = nullptr;
  VEXIL_TRY(GenericParam::read(c, arena, param));
  // The list stores the pointer, not the parameter, so the size passed must be that of the
  // pointer, matching the element type of `Generics::params`.
  list.push_item(arena, &param, sizeof param);
  return {};
}

// A parameter as an impl declares it: bounds kept, default dropped.
void print_without_default(const GenericParam* param, TokenStream& out) {
  // Works on a copy of the range, so the node keeps its default. `T: Clone = String` is cut at `=`
  // to `T: Clone`; attributes remain, as the range starts at them.
  TokenRange tokens = param->tokens;
  if (auto* type = param->as<TypeParam>(); type && type->eq) tokens.end = type->eq;
  if (auto* constant = param->as<ConstParam>(); constant && constant->eq) tokens.end = constant->eq;
  out.append(tokens);
}

// A parameter as a type is applied to it: its name only.
void print_name(const GenericParam* param, TokenStream& out) {
  // The last branch needs no test, since const is the one kind left after lifetime and type.
  if (auto* lifetime = param->as<LifetimeParam>())
    lifetime->lifetime.to_tokens(out);
  else if (auto* type = param->as<TypeParam>())
    out.append(*type->ident);
  else
    out.append(*param->as<ConstParam>()->ident);
}

// `<`, each parameter as `print` shows it with the separators between, `>`;
// nothing when there are none.
void print_params(const Generics& generics, void (*print)(const GenericParam*, TokenStream&),
                  TokenStream& out) {
  const auto& params = generics.params;
  // Must come before `lt` is used: with no `<` in the source, `lt` is null and there are no
  // parameters. It also makes a written `<>` print nothing.
  if (params.empty()) return;
  out.append(*generics.lt);
  for (size_t i = 0; i < params.size(); ++i) {
    print(params[i], out);
    params.print_punct(i, ',', out);
  }
  out.append(*generics.gt);
}

}  // namespace

Result<void> GenericParam::read(Cursor& c, Arena& arena, const GenericParam*& out) {
  const TokenTree* start = c.position();
  List<Attribute> attrs{};
  VEXIL_TRY(read_outer_attributes(c, arena, attrs));
  Lookahead look(c);
  if (look.lifetime()) return parse_lifetime_param(c, arena, start, attrs, out);
  // Keywords do not count as identifiers here, so `const` falls through to the next check and
  // `<fn>` ends in the error.
  if (look.ident()) return parse_type_param(c, arena, start, attrs, out);
  if (look.word("const")) return parse_const_param(c, arena, start, attrs, out);
  return look.error();
}

Result<void> WherePredicate::read(Cursor& c, Arena& arena, const WherePredicate*& out) {
  const TokenTree* start = c.position();
  // Reads ahead on a fork because a lifetime alone does not settle the form; a `:` must follow it.
  // Otherwise `c` has not moved and the type form starts from the same token.
  Cursor after_lifetime = c.fork();
  Lifetime lifetime{};
  if (Lifetime::peek(c) && Lifetime::read(after_lifetime, lifetime).ok() &&
      after_lifetime.peek_punct(':')) {
    auto* predicate = make_node<PredicateLifetime>(arena);
    predicate->lifetime = lifetime;
    c.advance_to(after_lifetime);
    predicate->colon = c.bump();
    VEXIL_TRY(
        read_bounds_until(c, arena, predicate->bounds, &read_lifetime_item, &ends_where_bounds));
    predicate->tokens = c.since(start);
    out = predicate;
    return {};
  }
  auto* predicate = make_node<PredicateType>(arena);
  if (c.peek_word("for")) VEXIL_TRY(BoundLifetimes::read(c, arena, predicate->lifetimes));
  VEXIL_TRY(read_type(c, arena, predicate->bounded_ty));
  VEXIL_TRY(expect_punct(c, ':', predicate->colon));
  VEXIL_TRY(read_bounds_until(c, arena, predicate->bounds, &read_bound_item, &ends_where_bounds));
  predicate->tokens = c.since(start);
  out = predicate;
  return {};
}

Result<void> WhereClause::read(Cursor& c, Arena& arena, WhereClause& clause) {
  VEXIL_TRY(expect_word(c, "where", clause.where_token));
  // Checked before each predicate, so `where {` gives an empty clause and `where T: Clone, {`
  // stops after the trailing comma.
  while (!ends_where_bounds(c)) {
    const WherePredicate* predicate = nullptr;
    VEXIL_TRY(WherePredicate::read(c, arena, predicate));
    clause.predicates.push_value(arena, predicate);
    const TokenTree* comma = optional_punct(c, ',');
    if (!comma) break;
    clause.predicates.push_punct(arena, comma);
  }
  return {};
}

void WhereClause::to_tokens(TokenStream& out) const {
  if (predicates.empty()) return;
  // A clause built purely from added predicates has no keyword token of its own, so one is made.
  if (where_token)
    out.append(*where_token);
  else
    out.push_ident("where", Span::call_site());
  predicates.to_tokens(out);
}

void ImplGenerics::to_tokens(TokenStream& out) const {
  print_params(*generics, print_without_default, out);
}

void TypeGenerics::to_tokens(TokenStream& out) const { print_params(*generics, print_name, out); }

Result<void> Generics::read(Cursor& c, Arena& arena, Generics& generics) {
  generics.lt = optional_punct(c, '<');
  // No `<` is not an error: the list stays empty and the cursor does not move.
  if (!generics.lt) return {};
  VEXIL_TRY(read_until_gt(c, arena, generics.params, &read_param_item));
  // `read_until_gt` stops in front of the `>`, which is taken here.
  generics.gt = c.bump();
  return {};
}

}  // namespace vexil::syntax
