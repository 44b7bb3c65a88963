// The driver: model, validate, expand, and on failure the error with the
// fallback implementations.
#ifndef VEXIL_EXPAND_EXPAND_H_
#define VEXIL_EXPAND_EXPAND_H_

#include "platform/error.h"
#include "platform/ident.h"

namespace vexil::syntax {
struct DeriveInput;
}  // namespace vexil::syntax

namespace vexil {

/// The output for a parsed item; never fails.
TokenStream derive(const syntax::DeriveInput& input);
/// The generated implementations into `out`, or the first error met.
Result<void> try_expand(const syntax::DeriveInput& input, TokenStream& out);
/// The item's name for an impl header: located at the name, so errors in
/// generated code point there, and resolved at the call site, as
/// hand-written code would be.
Ident call_site_ident(const TokenTree& name);
Ident call_site_ident(const Ident& name);

}  // namespace vexil

#endif  // VEXIL_EXPAND_EXPAND_H_
