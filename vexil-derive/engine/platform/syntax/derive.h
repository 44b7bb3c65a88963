// The item a derive is written on: a struct, enum or union.
#ifndef VEXIL_PLATFORM_SYNTAX_DERIVE_H_
#define VEXIL_PLATFORM_SYNTAX_DERIVE_H_

#include <variant>
#include <vector>

#include "platform/syntax/attr.h"
#include "platform/syntax/data.h"
#include "platform/syntax/generics.h"
#include "platform/syntax/parse.h"
#include "platform/syntax/punctuated.h"

namespace vexil::syntax {

/// `struct S { .. }`, `struct S(..);` or `struct S;`.
struct DataStruct {
  const TokenTree* struct_token = nullptr;
  Fields fields;
  const TokenTree* semi = nullptr;  // after unnamed or no fields
};

/// `enum E { .. }`.
struct DataEnum {
  const TokenTree* enum_token = nullptr;
  const TokenTree* brace = nullptr;
  Punctuated<Variant> variants;
};

/// `union U { .. }`.
struct DataUnion {
  const TokenTree* union_token = nullptr;
  Fields fields;  // named
};

using Data = std::variant<DataStruct, DataEnum, DataUnion>;

/// The whole item: its attributes, visibility, name, generics (with the
/// where clause, wherever it stands) and body. Its nodes point into the
/// trees it was parsed from, which must outlive it.
struct DeriveInput : Node {
  std::vector<Attribute> attrs;
  Visibility vis;
  const TokenTree* ident = nullptr;
  Generics generics;
  Data data;

  static Result<DeriveInput> parse(Cursor& c);
};

/// Parses the tokens a derive is handed, all of them: what follows the item
/// is "unexpected token".
Result<DeriveInput> parse_derive_input(const TokenStream& input);

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_DERIVE_H_
