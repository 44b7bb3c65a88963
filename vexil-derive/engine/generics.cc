/*
 * Finds out whether a type mentions one of an item's type parameters, and gathers trait bounds on
 * types to write out as a where clause. The walk over a type starts from the parameter names and
 * reports through one flag. Bounds go through a single insert that works on tokens, where printed
 * text decides whether two types or two bounds are the same. Building the clause comes after the
 * inserts: it changes nothing in the collection and regroups the bounds by type as it writes them.
 */
#include "generics.h"

#include <string>

#include "platform/print.h"
#include "platform/quote.h"
#include "platform/syntax/generics.h"
#include "platform/syntax/ty.h"

namespace vexil {

ParamsInScope::ParamsInScope(const syntax::Generics& generics) {
  for (const syntax::GenericParam* param : generics.params)
    if (const auto* type_param = param->as<syntax::TypeParam>())
      type_param_names_.insert(type_param->ident->text, 0);
}

bool ParamsInScope::contains(std::string_view name) const {
  return type_param_names_.contains(name);
}

bool ParamsInScope::intersects(const syntax::Type& ty) const {
  bool found = false;
  crawl(*this, ty, found);
  return found;
}

void crawl(const ParamsInScope& in_scope, const syntax::Type& ty, bool& found) {
  // A `$t:ty` fragment mentions what it holds.
  const auto* type_path = syntax::ungrouped(ty).as<syntax::TypePath>();
  // A reference, tuple or array ends the walk here, at any depth: `Option<&T>` reaches `&T` and
  // finds nothing.
  if (!type_path) return;
  const syntax::Path& path = type_path->path;
  // In `<T as Tr>::Out` the first segment belongs to the trait, so the self type is walked
  // instead.
  if (type_path->qself) {
    crawl(in_scope, *type_path->qself->ty, found);
  } else {
    const syntax::PathSegment& first = path.segments[0];
    // `T` and `T::Out` match, but `T<u8>` does not.
    if (!first.arguments && in_scope.contains(first.ident->text)) found = true;
  }
  // Every segment counts, so the `T` in `a::B<T>::C` is found; parenthesized arguments, as in
  // `Fn(T)`, are passed over.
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

namespace {

TokenStream trait_tokens(Trait trait) {
  TokenStream out;
  to_tokens(trait, out);
  return out;
}

TokenStream type_tokens(const syntax::Type& ty) {
  TokenStream out;
  ty.to_tokens(out);
  return out;
}

}  // namespace

void InferredBounds::insert(const syntax::Type& ty, TokenStream bound) {
  insert(type_tokens(ty), std::move(bound));
}
void InferredBounds::insert(const syntax::Type& ty, Trait bound) {
  insert(type_tokens(ty), trait_tokens(bound));
}
void InferredBounds::insert(const Ident& ty, Trait bound) {
  TokenStream tokens;
  ty.to_tokens(tokens);
  insert(std::move(tokens), trait_tokens(bound));
}
void InferredBounds::insert(TokenStream ty, Trait bound) {
  insert(std::move(ty), trait_tokens(bound));
}

void InferredBounds::insert(TokenStream ty, TokenStream bound) {
  std::string text = print(ty);
  uint32_t type = by_type_.find(text);
  if (type == NameTable::kAbsent) {
    type = static_cast<uint32_t>(types_.size());
    by_type_.insert(keys_.keep(text), type);
    types_.add(ty);
  }
  // The type's place, then a space no place has, then the bound.
  std::string key = std::to_string(type);
  key += ' ';
  key += print(bound);
  // Returning before either append keeps `bounds_` and `bound_type_` the same length. A new type's
  // place has no keys yet, so each type ends up with at least one bound.
  if (seen_.contains(key)) return;
  seen_.insert(keys_.keep(key), 0);
  bounds_.add(bound);
  bound_type_.push_back(type);
}

namespace {

constexpr Template kInferredPredicate{R"(#ty: #(#bounds)+*)"};

/// Some runs, by their places among them, as a range a repetition takes.
struct PickedRuns {
  struct Iterator {
    const TokenRuns* runs;
    const uint32_t* picked;
    TokenRange operator[](size_t i) const { return (*runs)[picked[i]]; }
  };
  Iterator first;
  size_t count;

  Iterator begin() const { return first; }
  size_t size() const { return count; }
};

}  // namespace

TokenStream InferredBounds::augment_where_clause(const syntax::Generics& generics) const {
  TokenStream out;
  const syntax::WhereClause& where_clause = generics.where_clause;
  const auto& predicates = where_clause.predicates;
  if (predicates.empty() && types_.empty()) return out;
  if (where_clause.where_token)
    out.append(*where_clause.where_token);
  else
    out.push_ident("where", Span::call_site());
  predicates.to_tokens(out);
  // Predicates written with a trailing comma must not get a second one.
  bool needs_comma = !predicates.empty() && !predicates.trailing();
  // The bounds grouped by type, each group in insertion order: a counting
  // sort, as items may have hundreds.
  // `ends[t]` is where group `t` starts, then, once filled, where it ends.
  IndexList ends(types_.size());
  // Each bound is counted one slot late, so that the sums give starts; the last type's count is
  // not needed. Types 0, 1, 0 give `ends` {0, 2}, then `grouped` {0, 2, 1} and `ends` {2, 3}.
  for (uint32_t type : bound_type_)
    if (type + 1 < ends.size()) ++ends[type + 1];
  for (size_t t = 1; t < ends.size(); ++t) ends[t] += ends[t - 1];
  IndexList grouped(bounds_.size());
  for (uint32_t b = 0; b < bounds_.size(); ++b) grouped[ends[bound_type_[b]]++] = b;
  for (size_t t = 0; t < types_.size(); ++t) {
    if (needs_comma) out.push_punct(',', Spacing::Alone, Span::call_site());
    needs_comma = true;
    // Filling moved each start to its group's end, which is where the next group starts.
    uint32_t start = t ? ends[t - 1] : 0;
    PickedRuns bounds{{&bounds_, grouped.data() + start}, ends[t] - start};
    quote(out, Span::call_site(), kInferredPredicate, {{"ty", types_[t]}, {"bounds", bounds}});
  }
  return out;
}

}  // namespace vexil
