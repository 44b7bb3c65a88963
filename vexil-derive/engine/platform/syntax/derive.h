// The item a derive is written on: a struct, enum or union.
#ifndef VEXIL_PLATFORM_SYNTAX_DERIVE_H_
#define VEXIL_PLATFORM_SYNTAX_DERIVE_H_

#include <cstdint>

#include "platform/syntax/arena.h"
#include "platform/syntax/attr.h"
#include "platform/syntax/data.h"
#include "platform/syntax/generics.h"
#include "platform/syntax/parse.h"

namespace vexil::syntax {

enum class DataKind : uint8_t { Struct, Enum, Union };

/// The body of the item; its form is one of the structs below.
struct Data {
  DataKind kind;

  template <class T>
  const T* as() const {
    return kind == T::kKind ? static_cast<const T*>(this) : nullptr;
  }
};

/// `struct S { .. }`, `struct S(..);` or `struct S;`.
struct DataStruct : Data {
  static constexpr DataKind kKind = DataKind::Struct;
  const TokenTree* struct_token;
  Fields fields;
  const TokenTree* semi;  // after unnamed or no fields
};

/// `enum E { .. }`.
struct DataEnum : Data {
  static constexpr DataKind kKind = DataKind::Enum;
  const TokenTree* enum_token;
  const TokenTree* brace;
  Punctuated<Variant> variants;
};

/// `union U { .. }`.
struct DataUnion : Data {
  static constexpr DataKind kKind = DataKind::Union;
  const TokenTree* union_token;
  Fields fields;  // named
};

/// The whole item: its attributes, visibility, name, generics (with the
/// where clause, wherever it stands) and body. It owns the arena its nodes
/// are in, which keeps their addresses when it moves; they point into the
/// trees it was parsed from, which must outlive it.
struct DeriveInput : Node {
  List<Attribute> attrs;
  Visibility vis;
  const TokenTree* ident;
  const Generics* generics;
  const Data* data;
  Arena arena;

  /// Reads the item into `out`, whose arena takes its nodes.
  static Result<void> read(Cursor& c, DeriveInput& out);
};

/// Parses the tokens a derive is handed, all of them: what follows the item
/// is "unexpected token".
Result<DeriveInput> parse_derive_input(const TokenStream& input);

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_DERIVE_H_
