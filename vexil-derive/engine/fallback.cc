#include "fallback.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "expand/expand.h"
#include "expand/helpers.h"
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

// Stands in for a `#[from]` conversion, so that each `?` relying on it
// raises nothing more.
constexpr Template kFromImpl{R"(
  #[allow(unused_qualifications)]
  #[automatically_derived]
  impl #impl_generics ::core::convert::From<#from_type> for #ty #ty_generics #where_clause {
    fn from(_: #from_type) -> Self {
      ::core::unreachable!()
    }
  }
)"};

// Errors about `#[from]` itself: what the user meant to convert from is not
// known, so no conversion stands in.
constexpr std::string_view kFromMisuse[] = {
    "duplicate #[from] attribute",
    "not expected here; the #[from] attribute belongs on a specific field",
    "#[from] is only supported on the source field, not any other field",
    "deriving From requires no fields other than source and backtrace",
};

bool is_from_misuse(const Error& error) {
  return std::find(std::begin(kFromMisuse), std::end(kFromMisuse), error.message()) !=
         std::end(kFromMisuse);
}

/// The type of the first field with a bare `#[from]`, without `Option`.
const syntax::Type* from_type(const syntax::Fields& fields) {
  for (const syntax::Field& field : fields.fields)
    for (const syntax::Attribute& attr : field.attrs)
      if (attr.path().is_ident("from") && attr.meta.kind == syntax::MetaKind::Path)
        return &unoptional_type(*field.ty);
  return nullptr;
}

/// The types of the struct's or each variant's `#[from]` field, each type
/// once (by its text), in source order.
std::vector<const syntax::Type*> from_types(const syntax::Data& data) {
  std::vector<const syntax::Type*> types;
  if (const auto* s = data.as<syntax::DataStruct>()) {
    if (const syntax::Type* ty = from_type(s->fields)) types.push_back(ty);
    return types;
  }
  const auto* e = data.as<syntax::DataEnum>();
  if (!e) return types;
  std::vector<std::pair<std::string, size_t>> texts;
  for (const syntax::Variant& variant : e->variants) {
    if (const syntax::Type* ty = from_type(variant.fields)) {
      texts.emplace_back(print(ty->tokens), types.size());
      types.push_back(ty);
    }
  }
  // Sorting by text, then by position, puts each type's first use first.
  std::sort(texts.begin(), texts.end());
  std::vector<bool> repeated(types.size(), false);
  for (size_t i = 1; i < texts.size(); ++i)
    if (texts[i].first == texts[i - 1].first) repeated[texts[i].second] = true;
  std::vector<const syntax::Type*> once;
  for (size_t i = 0; i < types.size(); ++i)
    if (!repeated[i]) once.push_back(types[i]);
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
  Ident ty = call_site_ident(*input.ident);
  syntax::SplitGenerics split = input.generics->split_for_impl();
  quote(out, Span::call_site(), kImpls,
        {{"impl_generics", split.impl_generics},
         {"ty", ty},
         {"ty_generics", split.ty_generics},
         {"predicates", Predicates{&input.generics->where_clause}},
         {"where_clause", split.where_clause}});
  if (is_from_misuse(error)) return out;
  for (const syntax::Type* from_type : from_types(*input.data)) {
    quote(out, Span::call_site(), kFromImpl,
          {{"impl_generics", split.impl_generics},
           {"from_type", *from_type},
           {"ty", ty},
           {"ty_generics", split.ty_generics},
           {"where_clause", split.where_clause}});
  }
  return out;
}

}  // namespace vexil::fallback
