#include "expand/expand.h"

#include "ast.h"
#include "expand/enum_impl.h"
#include "expand/struct_impl.h"
#include "fallback.h"
#include "valid.h"

namespace vexil {

TokenStream derive(const syntax::DeriveInput& input) {
  Result<TokenStream> expanded = try_expand(input);
  if (expanded) return std::move(*expanded);
  return fallback::expand(input, std::move(expanded.error()));
}

Result<TokenStream> try_expand(const syntax::DeriveInput& input) {
  Result<Input> model = Input::from_tree(input);
  if (!model) return std::move(model.error());
  VEXIL_TRY(validate(*model));
  if (const Struct* s = std::get_if<Struct>(&*model)) return impl_struct(*s);
  return impl_enum(std::get<Enum>(*model));
}

Ident call_site_ident(const TokenTree& name) {
  return Ident{std::string(name.text), name.raw, Span::resolved_at(name.span, Span::call_site())};
}

Ident call_site_ident(const Ident& name) {
  return Ident{name.text, name.raw, Span::resolved_at(name.span, Span::call_site())};
}

}  // namespace vexil
