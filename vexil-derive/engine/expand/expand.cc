#include "expand/expand.h"

#include "ast.h"
#include "expand/struct_impl.h"
#include "fallback.h"

namespace vexil {

TokenStream derive(const syntax::DeriveInput& input) {
  Result<TokenStream> expanded = try_expand(input);
  if (expanded) return std::move(*expanded);
  return fallback::expand(input, std::move(expanded.error()));
}

// Items are not validated yet, and enums expand to nothing.
Result<TokenStream> try_expand(const syntax::DeriveInput& input) {
  Result<Input> model = Input::from_tree(input);
  if (!model) return std::move(model.error());
  if (const Struct* s = std::get_if<Struct>(&*model)) return impl_struct(*s);
  return TokenStream();
}

Ident call_site_ident(const TokenTree& name) {
  return Ident{std::string(name.text), name.raw, Span::resolved_at(name.span, Span::call_site())};
}

Ident call_site_ident(const Ident& name) {
  return Ident{name.text, name.raw, Span::resolved_at(name.span, Span::call_site())};
}

}  // namespace vexil
