#include "ast.h"

#include "fmt/fmt.h"
#include "generics.h"
#include "platform/syntax/derive.h"

namespace vexil {
namespace {

Ident copy_ident(const TokenTree& name) {
  return Ident{std::string(name.text), name.raw, name.span};
}

}  // namespace

Result<Input> Input::from_tree(const syntax::DeriveInput& input) {
  // Attribute reading parses literals and paths it keeps copies of.
  syntax::Arena scratch(256);
  if (const auto* s = input.data->as<syntax::DataStruct>()) {
    Result<Struct> model = Struct::from_tree(input, *s, scratch);
    if (!model) return std::move(model.error());
    return Input(std::move(*model));
  }
  if (const auto* e = input.data->as<syntax::DataEnum>()) {
    Result<Enum> model = Enum::from_tree(input, *e, scratch);
    if (!model) return std::move(model.error());
    return Input(std::move(*model));
  }
  return Error::spanning(input.tokens, "union as errors are not supported");
}

Result<Struct> Struct::from_tree(const syntax::DeriveInput& input, const syntax::DataStruct& data,
                                 syntax::Arena& scratch) {
  Result<Attrs> attrs = attr::get(input.attrs, scratch);
  if (!attrs) return std::move(attrs.error());
  ParamsInScope scope(*input.generics);
  Result<std::vector<Field>> fields = Field::multiple_from_tree(data.fields, scope, scratch);
  if (!fields) return std::move(fields.error());
  if (attrs->display)
    VEXIL_TRY(expand_shorthand(*attrs->display, *fields, ContainerKind::from_struct(data)));
  return Struct{std::move(*attrs), copy_ident(*input.ident), input.generics, std::move(*fields),
                attr::is_deprecated(input.attrs)};
}

Result<Enum> Enum::from_tree(const syntax::DeriveInput& input, const syntax::DataEnum& data,
                             syntax::Arena& scratch) {
  Result<Attrs> attrs = attr::get(input.attrs, scratch);
  if (!attrs) return std::move(attrs.error());
  ParamsInScope scope(*input.generics);
  std::vector<Variant> variants;
  variants.reserve(data.variants.size());
  for (const syntax::Variant& node : data.variants) {
    Result<Variant> variant = Variant::from_tree(node, scope, scratch);
    if (!variant) return std::move(variant.error());
    // A variant with no way to display itself of its own takes the enum's.
    Attrs& own = variant->attrs;
    if (!own.display && !own.transparent && !own.fmt) {
      own.display = attrs->display;
      own.transparent = attrs->transparent;
      own.fmt = attrs->fmt;
    }
    if (own.display)
      VEXIL_TRY(expand_shorthand(*own.display, variant->fields, ContainerKind::from_variant(node)));
    variants.push_back(std::move(*variant));
  }
  return Enum{std::move(*attrs), copy_ident(*input.ident), input.generics, std::move(variants),
              attr::is_deprecated(input.attrs)};
}

Result<Variant> Variant::from_tree(const syntax::Variant& node, const ParamsInScope& scope,
                                   syntax::Arena& scratch) {
  Result<Attrs> attrs = attr::get(node.attrs, scratch);
  if (!attrs) return std::move(attrs.error());
  Result<std::vector<Field>> fields = Field::multiple_from_tree(node.fields, scope, scratch);
  if (!fields) return std::move(fields.error());
  return Variant{&node, std::move(*attrs), copy_ident(*node.ident), std::move(*fields)};
}

Result<std::vector<Field>> Field::multiple_from_tree(const syntax::Fields& fields,
                                                     const ParamsInScope& scope,
                                                     syntax::Arena& scratch) {
  std::vector<Field> out;
  out.reserve(fields.fields.size());
  uint32_t position = 0;
  for (const syntax::Field& node : fields.fields) {
    Result<Field> field = Field::from_tree(position++, node, scope, scratch);
    if (!field) return std::move(field.error());
    out.push_back(std::move(*field));
  }
  return out;
}

Result<Field> Field::from_tree(uint32_t position, const syntax::Field& node,
                               const ParamsInScope& scope, syntax::Arena& scratch) {
  Result<Attrs> attrs = attr::get(node.attrs, scratch);
  if (!attrs) return std::move(attrs.error());
  MemberUnraw member = node.ident
                           ? MemberUnraw(IdentUnraw(copy_ident(*node.ident)))
                           : MemberUnraw(MemberUnraw::Positional{position, Span::call_site()});
  return Field{&node, std::move(*attrs), std::move(member), node.ty, scope.intersects(*node.ty)};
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
