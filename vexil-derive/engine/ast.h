// The model of the item a derive is written on: a struct with its fields,
// or an enum with its variants and their fields, each with its helper
// attributes. Built once from the parsed item, then only read.
#ifndef VEXIL_AST_H_
#define VEXIL_AST_H_

#include <string_view>
#include <variant>
#include <vector>

#include "attr/attr.h"
#include "platform/error.h"
#include "platform/ident.h"
#include "unraw.h"

// The model only refers to the parsed item's nodes.
namespace vexil::syntax {
class Arena;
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

class ParamsInScope;

/// One field. Refers into the parsed item, which outlives the model.
struct Field {
  const syntax::Field* node;
  Attrs attrs;
  MemberUnraw member;
  const syntax::Type* field_type;
  bool uses_type_param;

  static Result<Field> from_tree(uint32_t position, const syntax::Field& node,
                                 const ParamsInScope& scope, syntax::Arena& scratch);
  static Result<std::vector<Field>> multiple_from_tree(const syntax::Fields& fields,
                                                       const ParamsInScope& scope,
                                                       syntax::Arena& scratch);

  // Roles, in prop.cc.
  /// Whether the type is a `Backtrace`.
  bool is_backtrace() const;
  /// Where code generated about the field as a source points: its
  /// `#[source]`, else its `#[from]`, else its name.
  Span source_span() const;
};

struct Variant {
  const syntax::Variant* node;
  Attrs attrs;
  Ident ident;
  std::vector<Field> fields;

  static Result<Variant> from_tree(const syntax::Variant& node, const ParamsInScope& scope,
                                   syntax::Arena& scratch);

  // Roles, in prop.cc.
  const Field* from_field() const;
  const Field* source_field() const;
  const Field* backtrace_field() const;
  const Field* distinct_backtrace_field() const;
};

struct Struct {
  Attrs attrs;
  Ident ident;
  const syntax::Generics* generics;
  std::vector<Field> fields;
  /// Marked `#[deprecated]`, which its fields inherit.
  bool deprecated = false;

  static Result<Struct> from_tree(const syntax::DeriveInput& input, const syntax::DataStruct& data,
                                  syntax::Arena& scratch);

  // Roles, in prop.cc.
  const Field* from_field() const;
  const Field* source_field() const;
  const Field* backtrace_field() const;
  const Field* distinct_backtrace_field() const;
};

struct Enum {
  Attrs attrs;
  Ident ident;
  const syntax::Generics* generics;
  std::vector<Variant> variants;
  /// Marked `#[deprecated]`, which its variants and fields inherit.
  bool deprecated = false;

  static Result<Enum> from_tree(const syntax::DeriveInput& input, const syntax::DataEnum& data,
                                syntax::Arena& scratch);

  // Roles, in prop.cc.
  /// Some variant has a source field or is transparent.
  bool has_source() const;
  bool has_backtrace() const;
  /// The enum can display itself: it has a message, `transparent` or `fmt`
  /// of its own, a variant has a message or `fmt`, or every variant is
  /// transparent.
  bool has_display() const;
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
