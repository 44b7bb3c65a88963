/*
 * Builds the Rust tokens of the impls a derive emits by filling the quote templates below from one
 * header per item. The ImplHeader is made first, since the error and `From` builders read its name
 * and printed generics. Inferred bounds must be complete before error_impl runs, because it merges
 * them into the where clause as it writes. The `source()` and `provide()` builders fill streams of
 * their own, which error_impl then places inside the impl. Everything is appended, so the order of
 * calls is the order of the generated code.
 */
#include "expand/impl_parts.h"

#include <string>
#include <string_view>

#include "expand/expand.h"
#include "expand/helpers.h"
#include "platform/name_table.h"
#include "platform/quote.h"

namespace vexil {
namespace {

constexpr Template kErrorImpl{R"(
  #[allow(unused_qualifications)]
  #[automatically_derived]
  impl #impl_generics ::vexil::__private::Error for #name #ty_generics #where_clause {
    #source_method
    #provide_method
  }
)"};

// Importing the trait as `_` lets the body call its methods without adding a name that could clash
// with the user's.
constexpr Template kSourceMethod{R"(
  fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
    use ::vexil::__private::SourceField as _;
    #body
  }
)"};

// The runtime passes the method through where its compiler has `provide()`,
// and otherwise expands to the error alone, which says what to do.
constexpr Template kProvideMethod{R"(
  ::vexil::__private::provide_method! {
    { #unsupported }
    fn provide<'_request>(&'_request self, #request: &mut ::core::error::Request<'_request>) {
      #body
    }
  }
)"};

// The source is asked as `source()` returns it, so that `provide()` finds
// it as `source()` does, and a source that is not an error is reported
// once, by `source()`.
constexpr Template kForwardToSource{R"(
  if let ::core::option::Option::Some(source) = ::vexil::__private::Error::source(self) {
    ::vexil::__private::Error::provide(source, #request);
  }
)"};

constexpr Template kErrorBound{R"(::vexil::__private::Error)"};
constexpr Template kStaticErrorBound{R"(::vexil::__private::Error + 'static)"};

// Kept apart from kFromImpl so that it can be quoted at the call site while the impl itself takes
// the span of `#[from]`.
constexpr Template kFromAttrs{R"(
  #[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names, clippy::needless_lifetimes,)]
)"};
constexpr Template kFromImpl{R"(
  #[automatically_derived]
  impl #impl_generics ::core::convert::From<#from_type> for #name #ty_generics #where_clause {
    #from_function
  }
)"};
constexpr Template kFromFunction{R"(
  fn from(#source_var: #from_type) -> Self {
    #constructor #initializer
  }
)"};
constexpr Template kPlaceholderFromFunction{R"(
  fn from(_: #from_type) -> Self {
    ::core::unreachable!()
  }
)"};

TokenStream quoted(TemplateRef code) {
  TokenStream out;
  quote(out, Span::call_site(), code);
  return out;
}

// A conversion's header, at `span`, around `function`.
void quote_from_impl(TokenStream& out, const ImplHeader& header, Span span,
                     const syntax::Type& from_type, const TokenStream& function) {
  // The attributes go first because in Rust they apply to the item that follows them.
  quote(out, Span::call_site(), kFromAttrs);
  quote(out, span, kFromImpl,
        {{"impl_generics", header.impl_generics},
         {"from_type", from_type.tokens},
         {"name", header.name},
         {"ty_generics", header.ty_generics},
         {"where_clause", header.where_clause},
         {"from_function", function}});
}

}  // namespace

// Keeps a pointer to `item_generics`, which must therefore outlive the header: error_impl reads it
// again to add bounds. The printed where_clause holds the item's own predicates, with nothing
// inferred.
ImplHeader::ImplHeader(const Ident& ident, const syntax::Generics& item_generics)
    : name(call_site_ident(ident)), generics(&item_generics) {
  syntax::ImplGenerics{&item_generics}.to_tokens(impl_generics);
  syntax::TypeGenerics{&item_generics}.to_tokens(ty_generics);
  item_generics.where_clause.to_tokens(where_clause);
}

TokenStream error_bound() { return quoted(kErrorBound); }
TokenStream static_error_bound() { return quoted(kStaticErrorBound); }

void insert_self_bounds(InferredBounds& bounds, const syntax::Generics& generics) {
  // One type parameter is enough, because the bounds are on `Self` and not on the parameter.
  // Lifetimes and constants are passed over.
  for (const syntax::GenericParam* param : generics.params) {
    if (!param->as<syntax::TypeParam>()) continue;
    Ident self{"Self", false, Span::call_site()};
    bounds.insert(self, Trait::Debug);
    bounds.insert(self, Trait::Display);
    return;
  }
}

void insert_trait_bounds(InferredBounds& bounds, FieldList fields, const Display& display) {
  // traited_fields and trait_masks run in parallel: entry i of the first is a field's index, entry
  // i of the second the traits asked of it.
  for (size_t i = 0; i < display.traited_fields.size(); ++i) {
    const Field& field = fields[display.traited_fields[i]];
    if (!field.uses_type_param) continue;
    // Bit n of the mask stands for the Trait whose value is n, so a mask of 5 inserts traits 0 and
    // 2. The loop ends once no set bit is left.
    for (uint32_t trait = 0, mask = display.trait_masks[i]; mask; ++trait, mask >>= 1)
      if (mask & 1) bounds.insert(*field.field_type, static_cast<Trait>(trait));
  }
}

void source_method(TokenStream& out, const TokenStream& body) {
  quote(out, Span::call_site(), kSourceMethod, {{"body", body}});
}

void provide_method(TokenStream& out, const Field& backtrace, const Ident& request,
                    const TokenStream& body) {
  // A backtrace field may be recognised without the attribute, in which case the pointer is null
  // and the error points at the field's type.
  const syntax::Attribute* attr = backtrace.attrs.backtrace;
  Error unsupported = Error::spanning(
      attr ? attr->tokens : backtrace.field_type->tokens,
      "backtrace fields need a nightly compiler and #![feature(error_generic_member_access)]");
  quote(out, Span::call_site(), kProvideMethod,
        {{"unsupported", unsupported.to_compile_error()}, {"request", request}, {"body", body}});
}

void forward_to_source(TokenStream& out, Span span, const Ident& request) {
  quote(out, Span::call_site_at(span), kForwardToSource, {{"request", request}});
}

void error_impl(TokenStream& out, const ImplHeader& header, const InferredBounds& bounds,
                const TokenStream& source_method, const TokenStream& provide_method) {
  // The where clause is built from the generics and `bounds` together, not copied from
  // header.where_clause, which lacks the inferred bounds.
  quote(out, Span::call_site(), kErrorImpl,
        {{"impl_generics", header.impl_generics},
         {"name", header.name},
         {"ty_generics", header.ty_generics},
         {"where_clause", bounds.augment_where_clause(*header.generics)},
         {"source_method", source_method},
         {"provide_method", provide_method}});
}

Ident formatter_param(FieldList fields) {
  constexpr std::string_view kFormatter = "__formatter";
  NameTable taken;
  // Only names starting with `__formatter` can collide, so others are left out. Tuple fields have
  // no name to test. Raw names are compared without their `r#`.
  for (const Field& field : fields) {
    const IdentUnraw* named = field.member.named();
    if (named && named->unraw().starts_with(kFormatter)) taken.insert(named->unraw(), 0);
  }
  std::string name(kFormatter);
  // With fields `__formatter` and `__formatter1` the loop tries both and settles on
  // `__formatter2`. It ends because the fields are finite in number.
  for (uint64_t k = 1; taken.contains(name); ++k)
    name = std::string(kFormatter) + std::to_string(k);
  return Ident{std::move(name), false, Span::call_site()};
}

void from_impl(TokenStream& out, const ImplHeader& header, const TokenStream& constructor,
               const Field& from, const Field* backtrace) {
  Span span = from.attrs.from.span;
  // A field of type `Option<T>` converts from `T`, so `?` works on the plain error;
  // from_initializer puts the value back into `Some`.
  const syntax::Type& from_type = unoptional_type(*from.field_type);
  Ident source_var{"source", false, span};
  TokenStream function;
  quote(function, Span::call_site(), kFromFunction,
        {{"source_var", source_var},
         {"from_type", from_type.tokens},
         {"constructor", constructor},
         {"initializer", from_initializer(from, backtrace, source_var)}});
  // The function was quoted at the call site, while the impl around it is quoted at `span`, so the
  // two report errors at different places.
  quote_from_impl(out, header, span, from_type, function);
}

void placeholder_from_impl(TokenStream& out, const ImplHeader& header,
                           const syntax::Attribute& from, const syntax::Type& field_type) {
  const syntax::Type& from_type = unoptional_type(field_type);
  TokenStream function;
  quote(function, Span::call_site(), kPlaceholderFromFunction, {{"from_type", from_type.tokens}});
  quote_from_impl(out, header, attr::attribute_span(from), from_type, function);
}

}  // namespace vexil
