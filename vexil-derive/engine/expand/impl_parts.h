// What the struct and enum expansions write alike: the impl header, the
// error implementation around its methods, the error bounds, and `From`.
#ifndef VEXIL_EXPAND_IMPL_PARTS_H_
#define VEXIL_EXPAND_IMPL_PARTS_H_

#include "ast.h"
#include "generics.h"
#include "platform/ident.h"
#include "platform/syntax/generics.h"
#include "platform/token.h"

namespace vexil {

/// The item's name and generics as every impl header of it writes them.
struct ImplHeader {
  ImplHeader(const Ident& ident, const syntax::Generics& item_generics);

  Ident name;
  const syntax::Generics* generics;
  // Printed once for every impl that writes them.
  TokenStream impl_generics;
  TokenStream ty_generics;
  TokenStream where_clause;
};

/// `::vexil::__private::Error`, the bound of a transparent field.
TokenStream error_bound();
/// `::vexil::__private::Error + 'static`, the bound of a source field.
TokenStream static_error_bound();
/// `Self: Debug + Display`, which the error trait needs, for an item with a
/// type parameter (without one, the compiler checks it at the impl).
void insert_self_bounds(InferredBounds& bounds, const syntax::Generics& generics);

/// The traits `display`'s placeholders ask of `fields`, as bounds on the
/// types that mention a type parameter, by field, then by trait.
void insert_trait_bounds(InferredBounds& bounds, FieldList fields, const Display& display);

/// Appends `fn source(&self) -> ... { use SourceField; body }`.
void source_method(TokenStream& out, const TokenStream& body);
/// Appends `fn provide<'_request>(&'_request self, request: ...) { body }`,
/// or, where the compiler lacks `provide()`, one error over `backtrace`'s
/// `#[backtrace]` or its type.
void provide_method(TokenStream& out, const Field& backtrace, const Ident& request,
                    const TokenStream& body);
/// Appends the statement of `provide()` that asks the source first, at
/// `span`.
void forward_to_source(TokenStream& out, Span span, const Ident& request);
/// Appends the error implementation with its methods, either of which may
/// be empty.
void error_impl(TokenStream& out, const ImplHeader& header, const InferredBounds& bounds,
                const TokenStream& source_method, const TokenStream& provide_method);

/// The formatter parameter of a generated `fmt`: `__formatter`, or, when one
/// of `fields` is bound under that name, the first of `__formatter1`,
/// `__formatter2`, ... that none is, so no field hides it.
Ident formatter_param(FieldList fields);

/// Appends `From<T>` for the `#[from]` field's type, building `constructor`
/// (the item's or a variant's path) with a captured backtrace when
/// `backtrace` is given.
void from_impl(TokenStream& out, const ImplHeader& header, const TokenStream& constructor,
               const Field& from, const Field* backtrace);
/// Appends the `From<T>` that `from_impl` would for a field of `field_type`
/// marked by the bare `#[from]` at `from`, with a body never reached: it
/// stands in for the conversion of an item the derive rejects.
void placeholder_from_impl(TokenStream& out, const ImplHeader& header,
                           const syntax::Attribute& from, const syntax::Type& field_type);

}  // namespace vexil

#endif  // VEXIL_EXPAND_IMPL_PARTS_H_
