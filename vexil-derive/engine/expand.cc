#include "expand.h"

#include "ast.h"
#include "fallback.h"

namespace vexil {

TokenStream derive(const syntax::DeriveInput& input) {
  Result<TokenStream> expanded = try_expand(input);
  if (expanded) return std::move(*expanded);
  return fallback::expand(input, std::move(expanded.error()));
}

// Validation and the struct and enum implementations are not built yet: a
// valid struct or enum expands to nothing.
Result<TokenStream> try_expand(const syntax::DeriveInput& input) {
  Result<Input> model = Input::from_tree(input);
  if (!model) return std::move(model.error());
  return TokenStream();
}

Ident call_site_ident(const TokenTree& name) {
  return Ident{std::string(name.text), name.raw, Span::resolved_at(name.span, Span::call_site())};
}

}  // namespace vexil
