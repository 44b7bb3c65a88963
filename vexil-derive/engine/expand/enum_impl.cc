#include "expand/enum_impl.h"

#include <cstdint>

#include "expand/helpers.h"
#include "expand/impl_parts.h"
#include "platform/quote.h"
#include "platform/syntax/data.h"

namespace vexil {
namespace {

// The body of `source()` and of `provide()`: one arm per variant.
constexpr Template kEnumMatchSelf{R"(
  #lints
  match self { #arms }
)"};
constexpr Template kEnumTransparentArm{R"(
  #name::#variant {#member: transparent} => #forward,
)"};
// `source()` of a variant is a method of the runtime's `SourceField` on an
// array of one reference to the field, the binding (see
// vexil/src/source.rs).
constexpr Template kEnumTransparentSource{R"([transparent].vexil_transparent())"};
constexpr Template kEnumSourceArm{R"(
  #name::#variant {#member: source, ..} => #source,
)"};
constexpr Template kEnumSource{R"([source #as_ref].vexil_source())"};
constexpr Template kEnumAsRef{R"(.as_ref())"};
constexpr Template kEnumNoSourceArm{R"(
  #name::#variant {..} => ::core::option::Option::None,
)"};
// Variants without a source share one arm: fewer arms for the compiler to
// check than one each.
constexpr Template kEnumNoSourceRest{R"(
  _ => ::core::option::Option::None,
)"};

constexpr Template kEnumNoBacktraceArm{R"(#name::#variant {..} => {})"};
constexpr Template kEnumForwardAndOwnArm{R"(
  #name::#variant {#backtrace_member: backtrace, ..} => {
    #forward
    #own
  }
)"};
constexpr Template kEnumForwardArm{R"(#name::#variant {..} => { #forward })"};
constexpr Template kEnumOwnArm{R"(
  #name::#variant {#backtrace_member: backtrace, ..} => { #own }
)"};
constexpr Template kEnumOwnOptional{R"(
  if let ::core::option::Option::Some(backtrace) = backtrace {
    #request.provide_ref::<::vexil::__private::Backtrace>(backtrace);
  }
)"};
constexpr Template kEnumOwn{R"(
  #request.provide_ref::<::vexil::__private::Backtrace>(backtrace);
)"};

constexpr Template kEnumDisplayImpl{R"(
  #[allow(unused_qualifications)]
  #[automatically_derived]
  impl #impl_generics ::core::fmt::Display for #name #ty_generics #where_clause {
    fn fmt(&self, #formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
      #use_as_display
      #lints
      match #void_deref self { #arms }
    }
  }
)"};
constexpr Template kEnumDisplayArm{R"(#name::#variant #pat => #body,)"};
constexpr Template kEnumFmtCall{R"(#path(#(#bindings,)* #formatter))"};
constexpr Template kEnumTransparentDisplay{R"(::core::fmt::Display::fmt(#binding, #formatter))"};
constexpr Template kEnumVariantPath{R"(#name::#variant)"};

// The transparent variant's one field; null for another count, which
// validation rejects.
const Field* transparent_field_of(const Variant& variant) {
  return variant.attrs.transparent && variant.fields.size() == 1 ? &variant.fields[0] : nullptr;
}

// Whether the variant has an arm of its own in `source()`.
bool has_source(const Variant& variant) {
  return transparent_field_of(variant) || variant.source_field();
}

// The variant's arm of `source()`, for a variant with a source.
void source_arm(const ImplHeader& header, const Variant& variant, InferredBounds& bounds,
                TokenStream& out) {
  if (const Field* only = transparent_field_of(variant)) {
    if (only->uses_type_param) bounds.insert(*only->field_type, error_bound());
    TokenStream forward;
    quote(forward, Span::call_site_at(variant.attrs.transparent.span), kEnumTransparentSource);
    quote(out, Span::call_site(), kEnumTransparentArm,
          {{"name", header.name},
           {"variant", variant.ident},
           {"member", only->member},
           {"forward", forward}});
  } else if (const Field* source = variant.source_field()) {
    if (source->uses_type_param)
      bounds.insert(unoptional_type(*source->field_type), static_error_bound());
    TokenStream as_ref, call;
    if (type_is_option(*source->field_type))
      quote(as_ref, Span::call_site_at(source->member.span()), kEnumAsRef);
    quote(call, Span::call_site_at(source->source_span()), kEnumSource, {{"as_ref", as_ref}});
    quote(out, Span::call_site(), kEnumSourceArm,
          {{"name", header.name},
           {"variant", variant.ident},
           {"member", source->member},
           {"source", call}});
  }
}

// The arms of `source()`. A lone variant without a source keeps an arm of
// its own: a wildcard for one variant is what clippy's
// `match_wildcard_for_single_variants` asks users to spell out.
TokenStream source_arms(const ImplHeader& header, const Enum& input, InferredBounds& bounds) {
  size_t sourceless = 0;
  for (const Variant& variant : input.variants) sourceless += !has_source(variant);
  TokenStream arms;
  for (const Variant& variant : input.variants) {
    if (has_source(variant))
      source_arm(header, variant, bounds, arms);
    else if (sourceless == 1)
      quote(arms, Span::call_site(), kEnumNoSourceArm,
            {{"name", header.name}, {"variant", variant.ident}});
  }
  if (sourceless > 1) quote(arms, Span::call_site(), kEnumNoSourceRest);
  return arms;
}

TokenStream forward_statement(Span span, const Ident& request) {
  TokenStream out;
  forward_to_source(out, span, request);
  return out;
}

TokenStream own_statement(const Field& backtrace, const Ident& request) {
  TokenStream out;
  quote(out, Span::call_site(),
        type_is_option(*backtrace.field_type) ? TemplateRef(kEnumOwnOptional) : kEnumOwn,
        {{"request", request}});
  return out;
}

// A variant forwards to its source when its backtrace is found by type, or
// when the `#[backtrace]` field is the source; otherwise it offers only its
// own backtrace.
void provide_arm(const ImplHeader& header, const Variant& variant, const Ident& request,
                 TokenStream& out) {
  const Field* backtrace = variant.backtrace_field();
  const Field* source = variant.source_field();
  if (!backtrace) {
    quote(out, Span::call_site(), kEnumNoBacktraceArm,
          {{"name", header.name}, {"variant", variant.ident}});
  } else if (source && !backtrace->attrs.backtrace) {
    quote(out, Span::call_site(), kEnumForwardAndOwnArm,
          {{"name", header.name},
           {"variant", variant.ident},
           {"backtrace_member", backtrace->member},
           {"forward", forward_statement(source->member.span(), request)},
           {"own", own_statement(*backtrace, request)}});
  } else if (source && backtrace->member == source->member) {
    quote(out, Span::call_site(), kEnumForwardArm,
          {{"name", header.name},
           {"variant", variant.ident},
           {"forward", forward_statement(backtrace->member.span(), request)}});
  } else {
    quote(out, Span::call_site(), kEnumOwnArm,
          {{"name", header.name},
           {"variant", variant.ident},
           {"backtrace_member", backtrace->member},
           {"own", own_statement(*backtrace, request)}});
  }
}

// Whether the variant or the enum is marked `#[deprecated]`: its pattern
// then names what the lint reports, and so do its fields'.
bool deprecated(const Enum& input, const Variant& variant) {
  return input.deprecated || (variant.node && attr::is_deprecated(variant.node->attrs));
}

// The lints of a pattern binding each field of `variant`, of which those
// listed in `used` (sorted, `used_count` of them) are used, or all of them
// for `kAllUsed`.
constexpr size_t kAllUsed = SIZE_MAX;
void bind_fields(const Variant& variant, const uint32_t* used, size_t used_count,
                 FieldLints& lints) {
  size_t next = 0;
  for (uint32_t i = 0; i < variant.fields.size(); ++i) {
    bool is_used = used_count == kAllUsed || (next < used_count && used[next] == i);
    if (is_used) ++next;
    lints.bind(variant.fields[i], is_used);
  }
}

void display_arm(const ImplHeader& header, const Variant& variant, const Ident& formatter,
                 InferredBounds& bounds, FieldLints& lints, TokenStream& out) {
  TokenStream body;
  static constexpr uint32_t kFirst[] = {0};
  const uint32_t* used = nullptr;
  size_t used_count = 0;
  if (const Display& display = variant.attrs.display; display) {
    used = display.mentioned_fields.data();
    used_count = display.mentioned_fields.size();
    if (!display.arguments.empty()) lints.unused_variables = true;  // a mention may be a word
    insert_trait_bounds(bounds, variant.fields, display);
    // A guarded message is an item and an expression: a block holds both.
    if (display.formats_self) body.open_group(Delimiter::Brace, Span::call_site());
    display.render(body, formatter);
    if (display.formats_self) body.close_group();
  } else if (const Fmt& fmt = variant.attrs.fmt; fmt) {
    used_count = kAllUsed;
    quote(body, Span::call_site(), kEnumFmtCall,
          {{"path", fmt.path},
           {"bindings", FieldBindings{variant.fields}},
           {"formatter", formatter}});
  } else if (const Field* only = transparent_field_of(variant)) {
    if (only->uses_type_param) bounds.insert(*only->field_type, Trait::Display);
    used = kFirst;
    used_count = 1;
    quote(body, Span::call_site(), kEnumTransparentDisplay,
          {{"binding", field_binding(*only)}, {"formatter", formatter}});
  } else {
    // Only a transparent variant with a field count validation rejects.
    body.open_group(Delimiter::Brace, Span::call_site());
    body.close_group();
  }
  // Every field is bound, mentioned or not: a variant's field that only
  // Debug shows would be reported as never read otherwise.
  bind_fields(variant, used, used_count, lints);
  quote(out, Span::call_site(), kEnumDisplayArm,
        {{"name", header.name},
         {"variant", variant.ident},
         {"pat", fields_pat(variant.fields)},
         {"body", body}});
}

void enum_display_impl(TokenStream& out, const ImplHeader& header, const Enum& input) {
  bool adapter = false;
  for (const Variant& variant : input.variants)
    adapter = adapter || (variant.attrs.display && variant.attrs.display.uses_display_adapter);
  Ident formatter = formatter_param(input.fields);
  InferredBounds bounds;
  FieldLints lints;
  TokenStream arms;
  for (const Variant& variant : input.variants) {
    if (deprecated(input, variant)) lints.deprecated = true;
    display_arm(header, variant, formatter, bounds, lints, arms);
  }
  TokenStream use_adapter, void_deref;
  use_as_display(use_adapter, adapter);
  if (input.variants.empty()) void_deref.push_punct('*', Spacing::Alone, Span::call_site());
  quote(out, Span::call_site(), kEnumDisplayImpl,
        {{"impl_generics", header.impl_generics},
         {"name", header.name},
         {"ty_generics", header.ty_generics},
         {"where_clause", bounds.augment_where_clause(*header.generics)},
         {"formatter", formatter},
         {"use_as_display", use_adapter},
         {"lints", lints},
         {"void_deref", void_deref},
         {"arms", arms}});
}

}  // namespace

void impl_enum(const Enum& input, TokenStream& out) {
  ImplHeader header(input.ident, *input.generics);
  InferredBounds error_bounds;
  // `source()` and `provide()` name variants and fields in their patterns.
  FieldLints match_lints;
  for (const Variant& variant : input.variants) {
    if (deprecated(input, variant)) match_lints.deprecated = true;
    for (const Field& field : variant.fields) match_lints.read(field);
  }

  TokenStream source;
  if (input.has_source()) {
    TokenStream body;
    quote(body, Span::call_site(), kEnumMatchSelf,
          {{"lints", match_lints}, {"arms", source_arms(header, input, error_bounds)}});
    source_method(source, body);
  }
  TokenStream provide;
  // A compiler without `provide()` is told so once, at the first backtrace.
  const Field* first_backtrace = nullptr;
  for (const Variant& variant : input.variants)
    if ((first_backtrace = variant.backtrace_field())) break;
  if (first_backtrace) {
    Ident request{"request", false, Span::call_site()};
    TokenStream arms;
    for (const Variant& variant : input.variants) provide_arm(header, variant, request, arms);
    TokenStream body;
    quote(body, Span::call_site(), kEnumMatchSelf, {{"lints", match_lints}, {"arms", arms}});
    provide_method(provide, *first_backtrace, request, body);
  }
  insert_self_bounds(error_bounds, *input.generics);

  error_impl(out, header, error_bounds, source, provide);
  if (input.has_display()) enum_display_impl(out, header, input);
  for (const Variant& variant : input.variants) {
    const Field* from = variant.from_field();
    if (!from) continue;
    TokenStream constructor;
    quote(constructor, Span::call_site(), kEnumVariantPath,
          {{"name", header.name}, {"variant", variant.ident}});
    from_impl(out, header, constructor, *from, variant.distinct_backtrace_field());
  }
}

}  // namespace vexil
