#include "fallback.h"

#include "expand/expand.h"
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
  return out;
}

}  // namespace vexil::fallback
