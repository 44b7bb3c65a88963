#include "platform/syntax/generics.h"

namespace vexil::syntax {
namespace {

// Where the bounds of a parameter end: `T: A + B,` or `T: A = D` or `>`.
bool ends_param_bounds(const Cursor& c) {
  return c.eof() || c.peek_punct(',') || c.peek_punct('>') || c.peek_punct('=');
}

// Where a where clause's bounds end: before the next predicate, the body,
// or a `;`.
bool ends_where_bounds(const Cursor& c) {
  const TokenTree* t = c.peek();
  return !t || t->is_group(Delimiter::Brace) || t->is_punct(',') || t->is_punct(';') ||
         t->is_punct('=') || (t->is_punct(':') && !peek_op(c, "::"));
}

// A lifetime as a bound, which the list readers parse with an arena.
Result<Lifetime> parse_lifetime_bound(Cursor& c, Arena&) { return Lifetime::parse(c); }

Result<const GenericParam*> parse_lifetime_param(Cursor& c, Arena& arena, const TokenTree* start,
                                                 const List<Attribute>& attrs) {
  auto* param = make_node<LifetimeParam>(arena);
  param->attrs = attrs;
  param->lifetime = *Lifetime::parse(c);
  param->colon = optional_punct(c, ':');
  if (param->colon)
    VEXIL_TRY(
        parse_bounds_until(c, arena, param->bounds, &parse_lifetime_bound, ends_param_bounds));
  param->tokens = c.since(start);
  return param;
}

Result<const GenericParam*> parse_type_param(Cursor& c, Arena& arena, const TokenTree* start,
                                             const List<Attribute>& attrs) {
  auto* param = make_node<TypeParam>(arena);
  param->attrs = attrs;
  param->ident = c.bump();
  param->colon = optional_punct(c, ':');
  if (param->colon)
    VEXIL_TRY(
        parse_bounds_until(c, arena, param->bounds, &TypeParamBound::parse, ends_param_bounds));
  param->eq = optional_punct(c, '=');
  if (param->eq) {
    Result<const Type*> default_type = parse_type(c, arena);
    if (!default_type.ok()) return std::move(default_type.error());
    param->default_type = *default_type;
  }
  param->tokens = c.since(start);
  return param;
}

Result<const GenericParam*> parse_const_param(Cursor& c, Arena& arena, const TokenTree* start,
                                              const List<Attribute>& attrs) {
  auto* param = make_node<ConstParam>(arena);
  param->attrs = attrs;
  param->const_token = c.bump();
  Result<const TokenTree*> ident = parse_ident(c);
  if (!ident.ok()) return std::move(ident.error());
  param->ident = *ident;
  Result<const TokenTree*> colon = expect_punct(c, ':');
  if (!colon.ok()) return std::move(colon.error());
  param->colon = *colon;
  Result<const Type*> ty = parse_type(c, arena);
  if (!ty.ok()) return std::move(ty.error());
  param->ty = *ty;
  param->eq = optional_punct(c, '=');
  if (param->eq) {
    Result<ConstArgument> value = ConstArgument::parse(c, arena);
    if (!value.ok()) return std::move(value.error());
    param->default_value = arena.make(*value);
  }
  param->tokens = c.since(start);
  return param;
}

// A parameter as an impl declares it: bounds kept, default dropped.
void print_without_default(const GenericParam* param, TokenStream& out) {
  TokenRange tokens = param->tokens;
  if (auto* type = param->as<TypeParam>(); type && type->eq) tokens.end = type->eq;
  if (auto* constant = param->as<ConstParam>(); constant && constant->eq) tokens.end = constant->eq;
  out.append(tokens);
}

// A parameter as a type is applied to it: its name only.
void print_name(const GenericParam* param, TokenStream& out) {
  if (auto* lifetime = param->as<LifetimeParam>())
    lifetime->lifetime.to_tokens(out);
  else if (auto* type = param->as<TypeParam>())
    out.append(*type->ident);
  else
    out.append(*param->as<ConstParam>()->ident);
}

}  // namespace

Result<const GenericParam*> GenericParam::parse(Cursor& c, Arena& arena) {
  const TokenTree* start = c.position();
  Result<List<Attribute>> attrs = parse_outer_attributes(c, arena);
  if (!attrs.ok()) return std::move(attrs.error());
  Lookahead look(c);
  if (look.lifetime()) return parse_lifetime_param(c, arena, start, *attrs);
  if (look.ident()) return parse_type_param(c, arena, start, *attrs);
  if (look.word("const")) return parse_const_param(c, arena, start, *attrs);
  return look.error();
}

Result<const WherePredicate*> WherePredicate::parse(Cursor& c, Arena& arena) {
  const TokenTree* start = c.position();
  Cursor after_lifetime = c.fork();
  if (Lifetime::peek(c) && Lifetime::parse(after_lifetime).ok() && after_lifetime.peek_punct(':')) {
    auto* predicate = make_node<PredicateLifetime>(arena);
    predicate->lifetime = *Lifetime::parse(c);
    predicate->colon = c.bump();
    VEXIL_TRY(
        parse_bounds_until(c, arena, predicate->bounds, &parse_lifetime_bound, ends_where_bounds));
    predicate->tokens = c.since(start);
    return predicate;
  }
  auto* predicate = make_node<PredicateType>(arena);
  if (c.peek_word("for")) {
    Result<const BoundLifetimes*> lifetimes = BoundLifetimes::parse(c, arena);
    if (!lifetimes.ok()) return std::move(lifetimes.error());
    predicate->lifetimes = *lifetimes;
  }
  Result<const Type*> bounded_ty = parse_type(c, arena);
  if (!bounded_ty.ok()) return std::move(bounded_ty.error());
  predicate->bounded_ty = *bounded_ty;
  Result<const TokenTree*> colon = expect_punct(c, ':');
  if (!colon.ok()) return std::move(colon.error());
  predicate->colon = *colon;
  VEXIL_TRY(
      parse_bounds_until(c, arena, predicate->bounds, &TypeParamBound::parse, ends_where_bounds));
  predicate->tokens = c.since(start);
  return predicate;
}

Result<WhereClause> WhereClause::parse(Cursor& c, Arena& arena) {
  WhereClause clause;
  Result<const TokenTree*> where_token = expect_word(c, "where");
  if (!where_token.ok()) return std::move(where_token.error());
  clause.where_token = *where_token;
  while (!ends_where_bounds(c)) {
    Result<const WherePredicate*> predicate = WherePredicate::parse(c, arena);
    if (!predicate.ok()) return std::move(predicate.error());
    clause.predicates.push_value(arena, *predicate);
    const TokenTree* comma = optional_punct(c, ',');
    if (!comma) break;
    clause.predicates.push_punct(arena, comma);
  }
  return clause;
}

void WhereClause::to_tokens(TokenStream& out) const {
  if (predicates.empty()) return;
  if (where_token)
    out.append(*where_token);
  else
    out.push_ident("where", Span::call_site());
  predicates.to_tokens(out);
}

void ImplGenerics::to_tokens(TokenStream& out) const {
  if (generics->params.empty()) return;
  out.append(*generics->lt);
  generics->params.to_tokens_with(out, print_without_default);
  out.append(*generics->gt);
}

void TypeGenerics::to_tokens(TokenStream& out) const {
  if (generics->params.empty()) return;
  out.append(*generics->lt);
  generics->params.to_tokens_with(out, print_name);
  out.append(*generics->gt);
}

Result<Generics> Generics::parse(Cursor& c, Arena& arena) {
  Generics generics;
  generics.lt = optional_punct(c, '<');
  if (!generics.lt) return generics;
  VEXIL_TRY(parse_until_gt(c, arena, generics.params, &GenericParam::parse));
  generics.gt = c.bump();
  return generics;
}

}  // namespace vexil::syntax
