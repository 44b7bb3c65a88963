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

Result<GenericParam> parse_lifetime_param(Cursor& c, const TokenTree* start,
                                          std::vector<Attribute> attrs) {
  LifetimeParam param;
  param.attrs = std::move(attrs);
  param.lifetime = *Lifetime::parse(c);
  param.colon = optional_punct(c, ':');
  if (param.colon) {
    Result<Punctuated<Lifetime, '+'>> bounds =
        parse_bounds_until<Lifetime>(c, &Lifetime::parse, ends_param_bounds);
    if (!bounds.ok()) return std::move(bounds.error());
    param.bounds = std::move(*bounds);
  }
  param.tokens = c.since(start);
  return GenericParam(std::move(param));
}

Result<GenericParam> parse_type_param(Cursor& c, const TokenTree* start,
                                      std::vector<Attribute> attrs) {
  TypeParam param;
  param.attrs = std::move(attrs);
  param.ident = c.bump();
  param.colon = optional_punct(c, ':');
  if (param.colon) {
    Result<Bounds> bounds =
        parse_bounds_until<TypeParamBound>(c, &TypeParamBound::parse, ends_param_bounds);
    if (!bounds.ok()) return std::move(bounds.error());
    param.bounds = std::move(*bounds);
  }
  param.eq = optional_punct(c, '=');
  if (param.eq) {
    Result<Type> default_type = parse_type(c);
    if (!default_type.ok()) return std::move(default_type.error());
    param.default_type = std::move(*default_type);
  }
  param.tokens = c.since(start);
  return GenericParam(std::move(param));
}

Result<GenericParam> parse_const_param(Cursor& c, const TokenTree* start,
                                       std::vector<Attribute> attrs) {
  const TokenTree* const_token = c.bump();
  Result<const TokenTree*> ident = parse_ident(c);
  if (!ident.ok()) return std::move(ident.error());
  Result<const TokenTree*> colon = expect_punct(c, ':');
  if (!colon.ok()) return std::move(colon.error());
  Result<Type> ty = parse_type(c);
  if (!ty.ok()) return std::move(ty.error());
  const TokenTree* eq = optional_punct(c, '=');
  std::optional<ConstArgument> default_value;
  if (eq) {
    Result<ConstArgument> value = ConstArgument::parse(c);
    if (!value.ok()) return std::move(value.error());
    default_value = *value;
  }
  return GenericParam(ConstParam{{c.since(start)},
                                 std::move(attrs),
                                 const_token,
                                 *ident,
                                 *colon,
                                 std::move(*ty),
                                 eq,
                                 default_value});
}

// A parameter as an impl declares it: bounds kept, default dropped.
void print_without_default(const GenericParam& param, TokenStream& out) {
  TokenRange tokens = param.tokens();
  if (auto* type = std::get_if<TypeParam>(&param); type && type->eq) tokens.end = type->eq;
  if (auto* constant = std::get_if<ConstParam>(&param); constant && constant->eq)
    tokens.end = constant->eq;
  out.append(tokens);
}

// A parameter as a type is applied to it: its name only.
void print_name(const GenericParam& param, TokenStream& out) {
  if (auto* lifetime = std::get_if<LifetimeParam>(&param))
    lifetime->lifetime.to_tokens(out);
  else if (auto* type = std::get_if<TypeParam>(&param))
    out.append(*type->ident);
  else
    out.append(*std::get<ConstParam>(param).ident);
}

}  // namespace

Result<GenericParam> GenericParam::parse(Cursor& c) {
  const TokenTree* start = c.position();
  Result<std::vector<Attribute>> attrs = parse_outer_attributes(c);
  if (!attrs.ok()) return std::move(attrs.error());
  Lookahead look(c);
  if (look.lifetime()) return parse_lifetime_param(c, start, std::move(*attrs));
  if (look.ident()) return parse_type_param(c, start, std::move(*attrs));
  if (look.word("const")) return parse_const_param(c, start, std::move(*attrs));
  return look.error();
}

TokenRange GenericParam::tokens() const {
  return std::visit([](const auto& node) { return node.tokens; }, *this);
}

Result<WherePredicate> WherePredicate::parse(Cursor& c) {
  const TokenTree* start = c.position();
  const TokenTree* after_lifetime = c.peek(2);
  if (Lifetime::peek(c) && after_lifetime && after_lifetime->is_punct(':')) {
    PredicateLifetime predicate;
    predicate.lifetime = *Lifetime::parse(c);
    predicate.colon = c.bump();
    Result<Punctuated<Lifetime, '+'>> bounds =
        parse_bounds_until<Lifetime>(c, &Lifetime::parse, ends_where_bounds);
    if (!bounds.ok()) return std::move(bounds.error());
    predicate.bounds = std::move(*bounds);
    predicate.tokens = c.since(start);
    return WherePredicate(std::move(predicate));
  }
  std::optional<BoundLifetimes> lifetimes;
  if (c.peek_word("for")) {
    Result<BoundLifetimes> bound = BoundLifetimes::parse(c);
    if (!bound.ok()) return std::move(bound.error());
    lifetimes = std::move(*bound);
  }
  Result<Type> bounded_ty = parse_type(c);
  if (!bounded_ty.ok()) return std::move(bounded_ty.error());
  Result<const TokenTree*> colon = expect_punct(c, ':');
  if (!colon.ok()) return std::move(colon.error());
  Result<Bounds> bounds =
      parse_bounds_until<TypeParamBound>(c, &TypeParamBound::parse, ends_where_bounds);
  if (!bounds.ok()) return std::move(bounds.error());
  return WherePredicate(PredicateType{
      {c.since(start)}, std::move(lifetimes), std::move(*bounded_ty), *colon, std::move(*bounds)});
}

TokenRange WherePredicate::tokens() const {
  return std::visit([](const auto& node) { return node.tokens; }, *this);
}

Result<WhereClause> WhereClause::parse(Cursor& c) {
  WhereClause clause;
  Result<const TokenTree*> where_token = expect_word(c, "where");
  if (!where_token.ok()) return std::move(where_token.error());
  clause.where_token = *where_token;
  while (!ends_where_bounds(c)) {
    Result<WherePredicate> predicate = WherePredicate::parse(c);
    if (!predicate.ok()) return std::move(predicate.error());
    clause.predicates.push_value(std::move(*predicate));
    const TokenTree* comma = optional_punct(c, ',');
    if (!comma) break;
    clause.predicates.push_punct(comma);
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

void WhereClauseView::to_tokens(TokenStream& out) const {
  if (where_clause) where_clause->to_tokens(out);
}

Result<Generics> Generics::parse(Cursor& c) {
  Generics generics;
  generics.lt = optional_punct(c, '<');
  if (!generics.lt) return generics;
  while (!c.peek_punct('>')) {
    Result<GenericParam> param = GenericParam::parse(c);
    if (!param.ok()) return std::move(param.error());
    generics.params.push_value(std::move(*param));
    if (c.peek_punct('>')) break;
    Result<const TokenTree*> comma = expect_punct(c, ',');
    if (!comma.ok()) return std::move(comma.error());
    generics.params.push_punct(*comma);
  }
  generics.gt = c.bump();
  return generics;
}

WhereClause& Generics::make_where_clause() {
  if (!where_clause) where_clause.emplace();
  return *where_clause;
}

SplitGenerics Generics::split_for_impl() const {
  return {{this}, {this}, {where_clause ? &*where_clause : nullptr}};
}

}  // namespace vexil::syntax
