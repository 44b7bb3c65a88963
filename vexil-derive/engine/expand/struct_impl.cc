#include "expand/struct_impl.h"

#include "expand/helpers.h"
#include "expand/impl_parts.h"
#include "platform/quote.h"

namespace vexil {
namespace {

// `source()` is a method of the runtime's `SourceField` on an array of one
// reference to the field (see vexil/src/source.rs): the method call finds
// the error as auto-deref would, and a field that is not one fails a trait
// bound whose message names its type.
constexpr Template kStructTransparentSource{R"([&self.#member].vexil_transparent())"};
constexpr Template kStructSource{R"([&self.#member].vexil_source())"};
// A field written as a reference: what it points to is tried first, as a
// method call on the field would.
constexpr Template kStructPlaceSource{
    R"([::vexil::__private::Place(&self.#member)].vexil_source())"};
constexpr Template kStructOptionalSource{R"([self.#member #as_ref].vexil_source())"};
constexpr Template kStructAsRef{R"(.as_ref())"};

constexpr Template kStructProvideOptionalBacktrace{R"(
  if let ::core::option::Option::Some(backtrace) = &self.#member {
    #request.provide_ref::<::vexil::__private::Backtrace>(backtrace);
  }
)"};
constexpr Template kStructProvideBacktrace{R"(
  #request.provide_ref::<::vexil::__private::Backtrace>(&self.#member);
)"};

constexpr Template kStructDisplayImpl{R"(
  #[allow(unused_qualifications)]
  #[automatically_derived]
  impl #impl_generics ::core::fmt::Display for #name #ty_generics #where_clause {
    #fn_lints
    fn fmt(&self, #formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
      #body
    }
  }
)"};
constexpr Template kStructTransparentDisplay{R"(
  ::core::fmt::Display::fmt(&self.#member, #formatter)
)"};
// The fields a message mentions become locals; a pattern would bind them
// too, but the compiler's cost of a struct pattern grows with the square of
// the struct's field count, `..` or not. The other fields are read all the
// same, or one that only Debug shows would be reported as never read.
constexpr Template kStructMentionedFields{R"(
  #lints
  let (#(#locals,)*) = (#(&self.#members,)*);
)"};
constexpr Template kStructUnmentionedFields{R"(
  #lints
  let _ = (#(&self.#members,)*);
)"};

// A transparent struct's one field. Validation rejects one with another
// count, but the expansion must not read past an empty list before it does.
const Field* transparent_field(const Struct& input) {
  return input.attrs.transparent && !input.fields.empty() ? &input.fields[0] : nullptr;
}

// `source()`'s body, which bounds the source's type in `bounds`; empty
// without a source.
TokenStream struct_source_body(const Struct& input, InferredBounds& bounds) {
  TokenStream body;
  if (const Field* only = transparent_field(input)) {
    if (only->uses_type_param) bounds.insert(*only->field_type, error_bound());
    quote(body, Span::call_site_at(input.attrs.transparent.span), kStructTransparentSource,
          {{"member", only->member}});
  } else if (const Field* source = input.source_field()) {
    if (source->uses_type_param)
      bounds.insert(unoptional_type(*source->field_type), static_error_bound());
    Span span = Span::call_site_at(source->source_span());
    if (type_is_option(*source->field_type)) {
      TokenStream as_ref;
      quote(as_ref, Span::call_site_at(source->member.span()), kStructAsRef);
      quote(body, span, kStructOptionalSource, {{"member", source->member}, {"as_ref", as_ref}});
    } else {
      quote(body, span,
            type_is_shared_reference(*source->field_type) ? TemplateRef(kStructPlaceSource)
                                                          : kStructSource,
            {{"member", source->member}});
    }
  }
  return body;
}

// `provide()`'s body: forwarding to the source, then the struct's own
// backtrace unless the source is the backtrace field.
TokenStream struct_provide_body(const Field* source, const Field& backtrace, const Ident& request) {
  TokenStream body;
  if (source) {
    forward_to_source(body, source->member.span(), request);
    if (source->member == backtrace.member) return body;
  }
  quote(body, Span::call_site(),
        type_is_option(*backtrace.field_type) ? TemplateRef(kStructProvideOptionalBacktrace)
                                              : kStructProvideBacktrace,
        {{"member", backtrace.member}, {"request", request}});
  return body;
}

// The locals a message's `fmt` reads its fields through. The lints their
// names raise where the message uses them go to `fn_lints`.
TokenStream struct_message_fields(const Struct& input, const Display& display,
                                  FieldLints& fn_lints) {
  FieldList fields = input.fields;
  const IndexList& mentioned = display.mentioned_fields;
  // Placeholders use what they bind; a field mentioned by the arguments
  // may be a word they only seem to hold.
  bool all_used = display.arguments.empty();
  FieldLints bound, read;
  bound.deprecated = read.deprecated = input.deprecated;
  IndexList unmentioned;
  unmentioned.reserve(fields.size() - mentioned.size());
  size_t next = 0;
  for (uint32_t i = 0; i < fields.size(); ++i) {
    if (next < mentioned.size() && mentioned[next] == i) {
      ++next;
      bound.bind(fields[i], all_used);
    } else {
      unmentioned.push_back(i);
      read.read(fields[i]);
    }
  }
  // The bindings' names are reported where they are used, in `fmt`.
  fn_lints.non_snake_case = bound.non_snake_case;
  fn_lints.used_underscore_binding = bound.used_underscore_binding;
  bound.non_snake_case = bound.used_underscore_binding = false;
  TokenStream out;
  if (!mentioned.empty())
    quote(out, Span::call_site(), kStructMentionedFields,
          {{"lints", bound},
           {"locals", FieldBindings{fields, mentioned.data(), mentioned.size()}},
           {"members", FieldMembers{fields, mentioned.data(), mentioned.size()}}});
  if (!unmentioned.empty())
    quote(out, Span::call_site(), kStructUnmentionedFields,
          {{"lints", read},
           {"members", FieldMembers{fields, unmentioned.data(), unmentioned.size()}}});
  return out;
}

void struct_display_impl(TokenStream& out, const ImplHeader& header, const Struct& input) {
  const Field* only = transparent_field(input);
  const Display& display = input.attrs.display;
  if (!only && !display) return;
  InferredBounds bounds;
  if (only) {
    if (only->uses_type_param) bounds.insert(*only->field_type, Trait::Display);
  } else {
    insert_trait_bounds(bounds, input.fields, display);
  }
  Ident formatter = formatter_param(input.fields);
  FieldLints fn_lints;
  TokenStream body;
  if (only) {
    quote(body, Span::call_site(), kStructTransparentDisplay,
          {{"member", only->member}, {"formatter", formatter}});
  } else {
    use_as_display(body, display.uses_display_adapter);
    body.append(struct_message_fields(input, display, fn_lints));
    display.render(body, formatter);
  }
  quote(out, Span::call_site(), kStructDisplayImpl,
        {{"impl_generics", header.impl_generics},
         {"name", header.name},
         {"ty_generics", header.ty_generics},
         {"where_clause", bounds.augment_where_clause(*header.generics)},
         {"fn_lints", fn_lints},
         {"formatter", formatter},
         {"body", body}});
}

}  // namespace

void impl_struct(const Struct& input, TokenStream& out) {
  ImplHeader header(input.ident, *input.generics);
  InferredBounds error_bounds;
  TokenStream source;
  if (TokenStream body = struct_source_body(input, error_bounds); !body.empty())
    source_method(source, body);
  TokenStream provide;
  if (const Field* backtrace = input.backtrace_field()) {
    Ident request{"request", false, Span::call_site()};
    provide_method(provide, *backtrace, request,
                   struct_provide_body(input.source_field(), *backtrace, request));
  }
  insert_self_bounds(error_bounds, *input.generics);

  error_impl(out, header, error_bounds, source, provide);
  struct_display_impl(out, header, input);
  if (const Field* from_field = input.from_field()) {
    TokenStream constructor;
    header.name.to_tokens(constructor);
    from_impl(out, header, constructor, *from_field, input.distinct_backtrace_field());
  }
}

}  // namespace vexil
