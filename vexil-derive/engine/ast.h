// The model of the item a derive is written on: a struct with its fields,
// or an enum with its variants and their fields, each with its helper
// attributes. Built once from the parsed item, then only read.
#ifndef VEXIL_AST_H_
#define VEXIL_AST_H_

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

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

namespace detail {

/// Storage allocated once at its final size, since lists refer into it;
/// cheaper to compile than a vector.
template <class T>
class FixedArray {
 public:
  FixedArray() = default;
  FixedArray(const FixedArray&) = delete;
  FixedArray& operator=(const FixedArray&) = delete;
  ~FixedArray() {
    for (uint32_t i = 0; i < size_; ++i) data_[i].~T();
    ::operator delete(data_);
  }

  /// Once, before the first `add`.
  void allocate(size_t capacity) { data_ = static_cast<T*>(::operator new(capacity * sizeof(T))); }
  /// A new item in place, to be filled there: nothing is moved.
  T& add() { return *new (data_ + size_++) T(); }
  T* data() const { return data_; }
  uint32_t size() const { return size_; }

 private:
  T* data_ = nullptr;
  uint32_t size_ = 0;
};

}  // namespace detail

/// One field. Refers into the parsed item, which outlives the model.
struct Field {
  const syntax::Field* node;
  Attrs attrs;
  MemberUnraw member{MemberUnraw::Positional{0, {}}};
  const syntax::Type* field_type;
  bool uses_type_param;

  // Roles, in prop.cc.
  /// Whether the type is a `Backtrace`.
  bool is_backtrace() const;
  /// Where code generated about the field as a source points: its
  /// `#[source]`, else its `#[from]`, else its name.
  Span source_span() const;
};

/// The fields of a struct or variant: a run of the item's one array of
/// fields.
struct FieldList {
  const Field* data = nullptr;
  uint32_t count = 0;

  const Field* begin() const { return data; }
  const Field* end() const { return data + count; }
  uint32_t size() const { return count; }
  bool empty() const { return count == 0; }
  const Field& operator[](uint32_t i) const { return data[i]; }

  // Roles, in prop.cc.
  const Field* from_field() const;
  /// A `#[source]` or `#[from]` field, else a field named `source`.
  const Field* source_field() const;
  /// A `#[backtrace]` field, else a field whose type is a `Backtrace`.
  const Field* backtrace_field() const;
  /// The backtrace field, unless it is the `#[from]` field.
  const Field* distinct_backtrace_field() const;
};

struct Variant {
  const syntax::Variant* node;
  Attrs attrs;
  Ident ident;
  FieldList fields;

  const Field* from_field() const { return fields.from_field(); }
  const Field* source_field() const { return fields.source_field(); }
  const Field* backtrace_field() const { return fields.backtrace_field(); }
  const Field* distinct_backtrace_field() const { return fields.distinct_backtrace_field(); }
};

/// The variants of an enum, in the item's one array of them.
struct VariantList {
  const Variant* data = nullptr;
  uint32_t count = 0;

  const Variant* begin() const { return data; }
  const Variant* end() const { return data + count; }
  uint32_t size() const { return count; }
  bool empty() const { return count == 0; }
  const Variant& operator[](uint32_t i) const { return data[i]; }
};

struct Struct {
  Attrs attrs;
  Ident ident;
  const syntax::Generics* generics = nullptr;
  FieldList fields;
  /// Marked `#[deprecated]`, which its fields inherit.
  bool deprecated = false;

  const Field* from_field() const { return fields.from_field(); }
  const Field* source_field() const { return fields.source_field(); }
  const Field* backtrace_field() const { return fields.backtrace_field(); }
  const Field* distinct_backtrace_field() const { return fields.distinct_backtrace_field(); }
};

struct Enum {
  Attrs attrs;
  Ident ident;
  const syntax::Generics* generics = nullptr;
  VariantList variants;
  /// Every variant's fields, in turn.
  FieldList fields;
  /// Marked `#[deprecated]`, which its variants and fields inherit.
  bool deprecated = false;

  // Roles, in prop.cc.
  /// Some variant has a source field or is transparent.
  bool has_source() const;
  bool has_backtrace() const;
  /// The enum can display itself: it has a message, `transparent` or `fmt`
  /// of its own, a variant has a message or `fmt`, or every variant is
  /// transparent.
  bool has_display() const;
};

/// The model of a struct or an enum; a union is rejected. The fields and
/// variants are kept in one array each, which `Struct` and `Enum` refer
/// into: the model stays where it was built.
class Input {
 public:
  enum class Kind : uint8_t { Struct, Enum };

  Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  /// Builds the model of `input` into `out`, a new one.
  static Result<void> from_tree(const syntax::DeriveInput& input, Input& out);

  Kind kind() const { return kind_; }
  /// The struct or the enum, by `kind`.
  const Struct& as_struct() const { return struct_; }
  const Enum& as_enum() const { return enum_; }

 private:
  Result<void> read_struct(const syntax::DeriveInput& input, const syntax::DataStruct& data,
                           syntax::Arena& scratch);
  Result<void> read_enum(const syntax::DeriveInput& input, const syntax::DataEnum& data,
                         syntax::Arena& scratch);
  Result<void> read_fields(const syntax::Fields& fields, const ParamsInScope& scope,
                           syntax::Arena& scratch, FieldList& out);

  Kind kind_ = Kind::Struct;
  Struct struct_;
  Enum enum_;
  detail::FixedArray<Field> fields_;
  detail::FixedArray<Variant> variants_;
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
