// The model of the item a derive is written on: a struct with its fields,
// or an enum with its variants and their fields, each with its helper
// attributes. Built once from the parsed item, then only read.
#ifndef VEXIL_AST_H_
#define VEXIL_AST_H_

#include <string_view>
#include <variant>
#include <vector>

#include "attr.h"
#include "platform/error.h"
#include "platform/ident.h"
#include "unraw.h"

// The model only refers to the parsed item's nodes.
namespace vexil::syntax {
struct DataEnum;
struct DataStruct;
struct DeriveInput;
struct Field;
struct Fields;
struct Generics;
struct Type;
struct Variant;
}  // namespace vexil::syntax

namespace vexil {

/// One field. Refers into the parsed item, which outlives the model.
struct Field {
  const syntax::Field* node;
  Attrs attrs;
  MemberUnraw member;
  const syntax::Type* field_type;
  bool uses_type_param;

  static Result<Field> from_tree(uint32_t position, const syntax::Field& node);
  static Result<std::vector<Field>> multiple_from_tree(const syntax::Fields& fields);
};

struct Variant {
  const syntax::Variant* node;
  Attrs attrs;
  Ident ident;
  std::vector<Field> fields;

  static Result<Variant> from_tree(const syntax::Variant& node);
};

struct Struct {
  Attrs attrs;
  Ident ident;
  const syntax::Generics* generics;
  std::vector<Field> fields;

  static Result<Struct> from_tree(const syntax::DeriveInput& input, const syntax::DataStruct& data);
};

struct Enum {
  Attrs attrs;
  Ident ident;
  const syntax::Generics* generics;
  std::vector<Variant> variants;

  static Result<Enum> from_tree(const syntax::DeriveInput& input, const syntax::DataEnum& data);
};

/// A struct or an enum; a union is rejected.
struct Input : std::variant<Struct, Enum> {
  using variant::variant;

  static Result<Input> from_tree(const syntax::DeriveInput& input);
};

/// What kind of body a set of fields belongs to, as messages name it.
struct ContainerKind {
  enum Kind { Struct, TupleStruct, UnitStruct, StructVariant, TupleVariant, UnitVariant };
  Kind kind;

  static ContainerKind from_struct(const syntax::DataStruct& data);
  static ContainerKind from_variant(const syntax::Variant& variant);
  /// "struct", "tuple struct", ..., "unit variant".
  std::string_view to_string() const;
  friend bool operator==(ContainerKind a, ContainerKind b) { return a.kind == b.kind; }
};

}  // namespace vexil

#endif  // VEXIL_AST_H_
