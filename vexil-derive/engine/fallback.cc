#include "fallback.h"

#include <string>

#include "expand/expand.h"
#include "expand/helpers.h"
#include "expand/impl_parts.h"
#include "platform/name_table.h"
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

/// The stand-in conversions of the struct's or every variant's `#[from]`
/// fields, in source order, less the one the error is about, and each type
/// (by its text, without `Option`) once: a second impl would conflict with
/// the first.
class Conversions {
 public:
  Conversions(TokenStream& out, const ImplHeader& header, const Error& error)
      : out_(out), header_(header), error_(error) {}

  // A `#[from]` that the error is about is one the user is told to change:
  // what its field will convert from is not known, and a conversion written
  // by hand in its place would clash with a stand-in, so it has none. Every
  // error about a field's `#[from]` lies over that attribute, and of a
  // field's two it is the second, so the first still stands in.
  void add(const syntax::Fields& fields) {
    for (const syntax::Field& field : fields.fields) {
      const syntax::Attribute* from = from_attribute(field);
      if (!from || error_.spans(from->tokens)) continue;
      std::string text = print(unoptional_type(*field.ty).tokens);
      if (types_.contains(text)) continue;
      types_.insert(texts_.keep(text), 0);
      placeholder_from_impl(out_, header_, *from, *field.ty);
    }
  }

 private:
  TokenStream& out_;
  const ImplHeader& header_;
  const Error& error_;
  NameTable types_;  // the texts of the types converted from
  TextArena texts_;
};

/// The item's own predicates, each followed by a comma.
TokenStream predicates_of(const syntax::WhereClause& where_clause) {
  TokenStream out;
  const auto& predicates = where_clause.predicates;
  predicates.to_tokens(out);
  if (!predicates.empty() && !predicates.trailing())
    out.push_punct(',', Spacing::Alone, Span::call_site());
  return out;
}

}  // namespace

TokenStream expand(const syntax::DeriveInput& input, Error error) {
  TokenStream out = error.to_compile_error();
  ImplHeader header(call_site_ident(*input.ident), *input.generics);
  quote(out, Span::call_site(), kImpls,
        {{"impl_generics", header.impl_generics},
         {"ty", header.name},
         {"ty_generics", header.ty_generics},
         {"predicates", predicates_of(input.generics->where_clause)},
         {"where_clause", header.where_clause}});
  Conversions conversions(out, header, error);
  if (const auto* s = input.data->as<syntax::DataStruct>()) conversions.add(s->fields);
  if (const auto* e = input.data->as<syntax::DataEnum>())
    for (const syntax::Variant& variant : e->variants) conversions.add(variant.fields);
  return out;
}

}  // namespace vexil::fallback
