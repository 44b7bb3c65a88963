/*
 * Turns a parsed item into its generated implementations by building a model, validating it and
 * expanding it as a struct or an enum, with the fallback output taking over on an error.
 */
#include "expand/expand.h"

#include "ast.h"
#include "expand/enum_impl.h"
#include "expand/struct_impl.h"
#include "fallback.h"
#include "valid.h"

namespace vexil {

TokenStream derive(const syntax::DeriveInput& input) {
  TokenStream out;
  Result<void> expanded = try_expand(input, out);
  if (expanded) return out;
  return fallback::expand(input, std::move(expanded.error()));
}

// Both steps that can fail come before anything is appended, so after an error `out` holds nothing
// from this item.
Result<void> try_expand(const syntax::DeriveInput& input, TokenStream& out) {
  Input model;
  VEXIL_TRY(Input::from_tree(input, model));
  VEXIL_TRY(validate(model));
  if (model.kind() == Input::Kind::Struct)
    impl_struct(model.as_struct(), out);
  else
    impl_enum(model.as_enum(), out);
  return {};
}

Ident call_site_ident(const TokenTree& name) {
  return Ident{std::string(name.text), name.raw, Span::resolved_at(name.span, Span::call_site())};
}

Ident call_site_ident(const Ident& name) {
  return Ident{name.text, name.raw, Span::resolved_at(name.span, Span::call_site())};
}

}  // namespace vexil
