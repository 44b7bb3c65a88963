#include "expand/struct_impl.h"

#include "expand/expand.h"
#include "expand/helpers.h"
#include "generics.h"
#include "platform/quote.h"
#include "platform/syntax/generics.h"
#include "prop.h"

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

constexpr Template kSourceMethod{R"(
  fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
    use ::vexil::__private::AsDynError as _;
    #body
  }
)"};

constexpr Template kTransparentSource{R"(
  ::vexil::__private::Error::source(self.#member.as_dyn_error())
)"};
constexpr Template kSomeSource{R"(::core::option::Option::Some(#source))"};
constexpr Template kSourceField{R"(self.#member #as_ref .as_dyn_error())"};
constexpr Template kAsRef{R"(.as_ref()?)"};

constexpr Template kErrorBound{R"(::vexil::__private::Error)"};
constexpr Template kStaticErrorBound{R"(::vexil::__private::Error + 'static)"};

constexpr Template kProvideMethod{R"(
  fn provide<'_request>(&'_request self, #request: &mut ::core::error::Request<'_request>) {
    #body
  }
)"};
constexpr Template kUseVexilProvide{R"(use ::vexil::__private::VexilProvide as _;)"};
constexpr Template kForwardOptional{R"(
  if let ::core::option::Option::Some(source) = &self.#member {
    source.vexil_provide(#request);
  }
)"};
constexpr Template kForward{R"(self.#member.vexil_provide(#request);)"};
constexpr Template kProvideOptionalBacktrace{R"(
  if let ::core::option::Option::Some(backtrace) = &self.#member {
    #request.provide_ref::<::vexil::__private::Backtrace>(backtrace);
  }
)"};
constexpr Template kProvideBacktrace{R"(
  #request.provide_ref::<::vexil::__private::Backtrace>(&self.#member);
)"};

constexpr Template kDisplayImpl{R"(
  #[allow(unused_qualifications)]
  #[automatically_derived]
  impl #impl_generics ::core::fmt::Display for #name #ty_generics #where_clause {
    #[allow(clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
      #body
    }
  }
)"};
constexpr Template kTransparentDisplay{R"(
  ::core::fmt::Display::fmt(&self.#member, __formatter)
)"};
constexpr Template kMessageDisplay{R"(
  #use_as_display
  #[allow(unused_variables, deprecated)]
  let Self #pat = self;
  #display
)"};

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
    #name #initializer
  }
)"};

// What every implementation of one struct shares.
struct StructHeader {
  const Struct& input;
  Ident name;
  syntax::SplitGenerics split;
};

TokenStream bound_tokens(TemplateRef bound) {
  TokenStream out;
  quote(out, Span::call_site(), bound);
  return out;
}

bool has_type_param(const syntax::Generics& generics) {
  for (const syntax::GenericParam* param : generics.params)
    if (param->as<syntax::TypeParam>()) return true;
  return false;
}

// `provide()`'s body: forwarding to the source, then the struct's own
// backtrace unless the source is the backtrace field.
TokenStream provide_body(const Field* source, const Field& backtrace, const Ident& request) {
  TokenStream body;
  if (source) {
    quote(body, Span::call_site(), kUseVexilProvide);
    quote(body, source->member.span(),
          type_is_option(*source->field_type) ? TemplateRef(kForwardOptional) : kForward,
          {{"member", source->member}, {"request", request}});
    if (source->member == backtrace.member) return body;
  }
  quote(body, Span::call_site(),
        type_is_option(*backtrace.field_type) ? TemplateRef(kProvideOptionalBacktrace)
                                              : kProvideBacktrace,
        {{"member", backtrace.member}, {"request", request}});
  return body;
}

TokenStream display_impl(const StructHeader& header) {
  const Struct& input = header.input;
  TokenStream body;
  InferredBounds bounds;
  if (input.attrs.transparent && !input.fields.empty()) {
    const Field& only = input.fields[0];
    if (only.uses_type_param) bounds.insert(*only.field_type, Trait::Display);
    quote(body, Span::call_site(), kTransparentDisplay, {{"member", only.member}});
  } else if (const std::optional<Display>& display = input.attrs.display) {
    for (FieldTrait pair : display->field_traits) {
      const Field& field = input.fields[pair.field];
      if (field.uses_type_param) bounds.insert(*field.field_type, pair.trait);
    }
    quote(body, Span::call_site(), kMessageDisplay,
          {{"use_as_display", use_as_display(display->uses_display_adapter)},
           {"pat", fields_pat(input.fields)},
           {"display", *display}});
  } else {
    return body;
  }
  TokenStream out;
  quote(out, Span::call_site(), kDisplayImpl,
        {{"impl_generics", header.split.impl_generics},
         {"name", header.name},
         {"ty_generics", header.split.ty_generics},
         {"where_clause", bounds.augment_where_clause(*input.generics)},
         {"body", body}});
  return out;
}

TokenStream from_impl(const StructHeader& header, const Field& from) {
  Span span = from.attrs.from->span;
  const syntax::Type& from_type = unoptional_type(*from.field_type);
  Ident source_var{"source", false, span};
  TokenStream function;
  quote(function, Span::call_site(), kFromFunction,
        {{"source_var", source_var},
         {"from_type", from_type},
         {"name", header.name},
         {"initializer",
          from_initializer(from, header.input.distinct_backtrace_field(), source_var)}});
  TokenStream out;
  quote(out, Span::call_site(), kFromAttrs);
  quote(out, span, kFromImpl,
        {{"impl_generics", header.split.impl_generics},
         {"from_type", from_type},
         {"name", header.name},
         {"ty_generics", header.split.ty_generics},
         {"where_clause", header.split.where_clause},
         {"from_function", function}});
  return out;
}

}  // namespace

TokenStream impl_struct(const Struct& input) {
  StructHeader header{input, call_site_ident(input.ident), input.generics->split_for_impl()};
  InferredBounds error_bounds;

  TokenStream source_body;
  const Field* source = input.source_field();
  if (input.attrs.transparent && !input.fields.empty()) {
    const Field& only = input.fields[0];
    if (only.uses_type_param) error_bounds.insert(*only.field_type, bound_tokens(kErrorBound));
    quote(source_body, input.attrs.transparent->span, kTransparentSource,
          {{"member", only.member}});
  } else if (source) {
    if (source->uses_type_param)
      error_bounds.insert(unoptional_type(*source->field_type), bound_tokens(kStaticErrorBound));
    TokenStream as_ref;
    if (type_is_option(*source->field_type)) quote(as_ref, source->member.span(), kAsRef);
    TokenStream field;
    quote(field, source->source_span(), kSourceField,
          {{"member", source->member}, {"as_ref", as_ref}});
    quote(source_body, Span::call_site(), kSomeSource, {{"source", field}});
  }
  TokenStream source_method;
  if (!source_body.empty())
    quote(source_method, Span::call_site(), kSourceMethod, {{"body", source_body}});

  TokenStream provide_method;
  if (const Field* backtrace = input.backtrace_field()) {
    Ident request{"request", false, Span::call_site()};
    quote(provide_method, Span::call_site(), kProvideMethod,
          {{"request", request}, {"body", provide_body(source, *backtrace, request)}});
  }

  TokenStream display = display_impl(header);
  TokenStream from;
  if (const Field* from_field = input.from_field()) from = from_impl(header, *from_field);

  if (has_type_param(*input.generics)) {
    Ident self{"Self", false, Span::call_site()};
    error_bounds.insert(self, Trait::Debug);
    error_bounds.insert(self, Trait::Display);
  }
  TokenStream out;
  quote(out, Span::call_site(), kErrorImpl,
        {{"impl_generics", header.split.impl_generics},
         {"name", header.name},
         {"ty_generics", header.split.ty_generics},
         {"where_clause", error_bounds.augment_where_clause(*input.generics)},
         {"source_method", source_method},
         {"provide_method", provide_method}});
  out.append(display);
  out.append(from);
  return out;
}

}  // namespace vexil
