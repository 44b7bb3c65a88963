#include "fallback.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "expand/expand.h"
#include "expand/helpers.h"
#include "expand/impl_parts.h"
#include "platform/print.h"
#include "platform/quote.h"
#include "platform/syntax/derive.h"

namespace vexil::fallback {
namespace {

// The `for<'workaround>` bound keeps the compiler from rejecting the impl
// outright for an item without `Debug`; uses of it still need `Debug`.
constexpr Template kImpls{R"(
  #[allow(unused_qualifications)]
  #[automatically_derived]
  impl #impl_generics ::vexil::__private::Error for #ty #ty_generics
  where #predicates for<'workaround> #ty #ty_generics : ::core::fmt::Debug,
  {}
  #[allow(unused_qualifications)]
  #[automatically_derived]
  impl #impl_generics ::core::fmt::Display for #ty #ty_generics #where_clause {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
      ::core::unreachable!()
    }
  }
)"};

/// A field's first bare `#[from]`, the one the derive reads; null without.
const syntax::Attribute* from_attribute(const syntax::Field& field) {
  for (const syntax::Attribute& attr : field.attrs)
    if (attr.path().is_ident("from") && attr.meta.kind == syntax::MetaKind::Path) return &attr;
  return nullptr;
}

/// A `#[from]` field, to stand in for its conversion.
struct Conversion {
  const syntax::Attribute* from;
  const syntax::Type* field_type;
};

// A `#[from]` that the error is about is one the user is told to change:
// what its field will convert from is not known, and a conversion written
// by hand in its place would clash with a stand-in, so it has none. Every
// error about a field's `#[from]` lies over that attribute, and of a
// field's two it is the second, so the first still stands in.
void add_conversions(const syntax::Fields& fields, const Error& error,
                     std::vector<Conversion>& out) {
  for (const syntax::Field& field : fields.fields) {
    const syntax::Attribute* from = from_attribute(field);
    if (from && !error.spans(from->tokens)) out.push_back({from, field.ty});
  }
}

/// The conversions of the struct's or every variant's `#[from]` fields, in
/// source order, less the one the error is about, and each type (by its
/// text, without `Option`) once: a second impl would conflict with the first.
std::vector<Conversion> conversions(const syntax::Data& data, const Error& error) {
  std::vector<Conversion> all;
  if (const auto* s = data.as<syntax::DataStruct>()) add_conversions(s->fields, error, all);
  if (const auto* e = data.as<syntax::DataEnum>())
    for (const syntax::Variant& variant : e->variants) add_conversions(variant.fields, error, all);
  std::vector<std::pair<std::string, size_t>> texts;
  texts.reserve(all.size());
  for (size_t i = 0; i < all.size(); ++i)
    texts.emplace_back(print(unoptional_type(*all[i].field_type).tokens), i);
  // Sorting by text, then by position, puts each type's first use first.
  std::sort(texts.begin(), texts.end());
  std::vector<bool> repeated(all.size(), false);
  for (size_t i = 1; i < texts.size(); ++i)
    if (texts[i].first == texts[i - 1].first) repeated[texts[i].second] = true;
  std::vector<Conversion> once;
  for (size_t i = 0; i < all.size(); ++i)
    if (!repeated[i]) once.push_back(all[i]);
  return once;
}

/// The item's own predicates, each followed by a comma.
struct Predicates {
  const syntax::WhereClause* where_clause;

  void to_tokens(TokenStream& out) const {
    const auto& predicates = where_clause->predicates;
    predicates.to_tokens(out);
    if (!predicates.empty() && !predicates.trailing())
      out.push_punct(',', Spacing::Alone, Span::call_site());
  }
};

}  // namespace

TokenStream expand(const syntax::DeriveInput& input, Error error) {
  TokenStream out = error.to_compile_error();
  ImplHeader header(call_site_ident(*input.ident), *input.generics);
  quote(out, Span::call_site(), kImpls,
        {{"impl_generics", header.split.impl_generics},
         {"ty", header.name},
         {"ty_generics", header.split.ty_generics},
         {"predicates", Predicates{&input.generics->where_clause}},
         {"where_clause", header.split.where_clause}});
  for (const Conversion& c : conversions(*input.data, error))
    placeholder_from_impl(out, header, *c.from, *c.field_type);
  return out;
}

}  // namespace vexil::fallback
