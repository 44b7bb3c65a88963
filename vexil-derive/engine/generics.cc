#include "generics.h"

#include <algorithm>

#include "platform/print.h"
#include "platform/quote.h"
#include "platform/syntax/generics.h"
#include "platform/syntax/ty.h"

namespace vexil {

ParamsInScope::ParamsInScope(const syntax::Generics& generics) {
  for (const syntax::GenericParam* param : generics.params)
    if (const auto* type_param = param->as<syntax::TypeParam>())
      type_param_names_.push_back(type_param->ident->text);
  std::sort(type_param_names_.begin(), type_param_names_.end());
}

bool ParamsInScope::contains(std::string_view name) const {
  return std::binary_search(type_param_names_.begin(), type_param_names_.end(), name);
}

bool ParamsInScope::intersects(const syntax::Type& ty) const {
  bool found = false;
  crawl(*this, ty, found);
  return found;
}

void crawl(const ParamsInScope& in_scope, const syntax::Type& ty, bool& found) {
  // A `$t:ty` fragment mentions what it holds.
  const auto* type_path = syntax::ungrouped(ty).as<syntax::TypePath>();
  if (!type_path) return;
  const syntax::Path& path = type_path->path;
  if (type_path->qself) {
    crawl(in_scope, *type_path->qself->ty, found);
  } else {
    const syntax::PathSegment& first = path.segments[0];
    if (!first.arguments && in_scope.contains(first.ident->text)) found = true;
  }
  for (const syntax::PathSegment& segment : path.segments) {
    const auto* angle = segment.arguments
                            ? segment.arguments->as<syntax::AngleBracketedGenericArguments>()
                            : nullptr;
    if (!angle) continue;
    for (const syntax::GenericArgument* arg : angle->args)
      if (const auto* type_arg = arg->as<syntax::TypeArgument>())
        crawl(in_scope, *type_arg->ty, found);
  }
}

TokenStream InferredBounds::tokens_for(const syntax::Type& ty) {
  TokenStream out;
  ty.to_tokens(out);
  return out;
}

TokenStream InferredBounds::tokens_for(const Ident& ident) {
  TokenStream out;
  ident.to_tokens(out);
  return out;
}

TokenStream InferredBounds::tokens_for(Trait trait) {
  TokenStream out;
  to_tokens(trait, out);
  return out;
}

void InferredBounds::insert(TokenStream ty, TokenStream bound) {
  auto [at, added] = by_type_.try_emplace(print(ty), entries_.size());
  if (added) entries_.push_back(Entry{std::move(ty), {}, {}});
  Entry& entry = entries_[at->second];
  std::string bound_text = print(bound);
  if (std::find(entry.seen_bounds.begin(), entry.seen_bounds.end(), bound_text) !=
      entry.seen_bounds.end())
    return;
  entry.seen_bounds.push_back(std::move(bound_text));
  entry.bound_list.push_back(std::move(bound));
}

namespace {

constexpr Template kInferredPredicate{R"(#ty: #(#bounds)+*)"};

}  // namespace

TokenStream InferredBounds::augment_where_clause(const syntax::Generics& generics) const {
  TokenStream out;
  const syntax::WhereClause& where_clause = generics.where_clause;
  const auto& predicates = where_clause.predicates;
  if (predicates.empty() && entries_.empty()) return out;
  if (where_clause.where_token)
    out.append(*where_clause.where_token);
  else
    out.push_ident("where", Span::call_site());
  predicates.to_tokens(out);
  bool needs_comma = !predicates.empty() && !predicates.trailing();
  for (const Entry& entry : entries_) {
    if (needs_comma) out.push_punct(',', Spacing::Alone, Span::call_site());
    needs_comma = true;
    quote(out, Span::call_site(), kInferredPredicate,
          {{"ty", entry.ty}, {"bounds", entry.bound_list}});
  }
  return out;
}

}  // namespace vexil
