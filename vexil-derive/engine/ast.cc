#include "ast.h"

#include "platform/syntax/derive.h"

namespace vexil {
namespace {

Ident copy_ident(const TokenTree& name) {
  return Ident{std::string(name.text), name.raw, name.span};
}

}  // namespace

Result<Input> Input::from_tree(const syntax::DeriveInput& input) {
  if (const auto* s = input.data->as<syntax::DataStruct>()) {
    Result<Struct> model = Struct::from_tree(input, *s);
    if (!model) return std::move(model.error());
    return Input(std::move(*model));
  }
  if (const auto* e = input.data->as<syntax::DataEnum>()) {
    Result<Enum> model = Enum::from_tree(input, *e);
    if (!model) return std::move(model.error());
    return Input(std::move(*model));
  }
  return Error::spanning(input.tokens, "union as errors are not supported");
}

// Helper attributes are not read yet, and no format string is rewritten:
// each place gets an empty `Attrs`.
Result<Struct> Struct::from_tree(const syntax::DeriveInput& input, const syntax::DataStruct& data) {
  Result<std::vector<Field>> fields = Field::multiple_from_tree(data.fields);
  if (!fields) return std::move(fields.error());
  return Struct{Attrs{}, copy_ident(*input.ident), input.generics, std::move(*fields)};
}

Result<Enum> Enum::from_tree(const syntax::DeriveInput& input, const syntax::DataEnum& data) {
  std::vector<Variant> variants;
  variants.reserve(data.variants.size());
  for (const syntax::Variant& node : data.variants) {
    Result<Variant> variant = Variant::from_tree(node);
    if (!variant) return std::move(variant.error());
    variants.push_back(std::move(*variant));
  }
  return Enum{Attrs{}, copy_ident(*input.ident), input.generics, std::move(variants)};
}

Result<Variant> Variant::from_tree(const syntax::Variant& node) {
  Result<std::vector<Field>> fields = Field::multiple_from_tree(node.fields);
  if (!fields) return std::move(fields.error());
  return Variant{&node, Attrs{}, copy_ident(*node.ident), std::move(*fields)};
}

Result<std::vector<Field>> Field::multiple_from_tree(const syntax::Fields& fields) {
  std::vector<Field> out;
  out.reserve(fields.fields.size());
  uint32_t position = 0;
  for (const syntax::Field& node : fields.fields) {
    Result<Field> field = Field::from_tree(position++, node);
    if (!field) return std::move(field.error());
    out.push_back(std::move(*field));
  }
  return out;
}

// Whether the type mentions a type parameter is not asked yet: false.
Result<Field> Field::from_tree(uint32_t position, const syntax::Field& node) {
  MemberUnraw member = node.ident
                           ? MemberUnraw(IdentUnraw(copy_ident(*node.ident)))
                           : MemberUnraw(MemberUnraw::Positional{position, Span::call_site()});
  return Field{&node, Attrs{}, std::move(member), node.ty, false};
}

ContainerKind ContainerKind::from_struct(const syntax::DataStruct& data) {
  switch (data.fields.kind) {
    case syntax::FieldsKind::Named:
      return {Struct};
    case syntax::FieldsKind::Unnamed:
      return {TupleStruct};
    case syntax::FieldsKind::Unit:
      break;
  }
  return {UnitStruct};
}

ContainerKind ContainerKind::from_variant(const syntax::Variant& variant) {
  switch (variant.fields.kind) {
    case syntax::FieldsKind::Named:
      return {StructVariant};
    case syntax::FieldsKind::Unnamed:
      return {TupleVariant};
    case syntax::FieldsKind::Unit:
      break;
  }
  return {UnitVariant};
}

std::string_view ContainerKind::to_string() const {
  switch (kind) {
    case Struct:
      return "struct";
    case TupleStruct:
      return "tuple struct";
    case UnitStruct:
      return "unit struct";
    case StructVariant:
      return "struct variant";
    case TupleVariant:
      return "tuple variant";
    case UnitVariant:
      break;
  }
  return "unit variant";
}

}  // namespace vexil
