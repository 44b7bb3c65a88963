/*
 * Builds the model in one walk over the parsed item: `from_tree` picks the reader for a struct or
 * an enum, and both hand their fields to `read_fields`, which appends them to one shared array.
 * That array gets its full size before the first field is added, because the field lists point
 * into it. Message shorthand is expanded last, once the attributes and the fields it is given are
 * in place. The first error ends the walk and leaves the model partly filled.
 */
#include "ast.h"

#include "fmt/fmt.h"
#include "generics.h"
#include "platform/syntax/derive.h"

namespace vexil {
namespace {

// In place: a new Ident moved over the old one costs a string of its own.
void copy_ident(const TokenTree& name, Ident& out) {
  out.text.assign(name.text.data(), name.text.size());
  out.raw = name.raw;
  out.span = name.span;
}

}  // namespace

Result<void> Input::from_tree(const syntax::DeriveInput& input, Input& out) {
  // Attribute reading parses literals and paths it keeps copies of.
  syntax::Arena scratch(256);
  if (const auto* s = input.data->as<syntax::DataStruct>())
    return out.read_struct(input, *s, scratch);
  if (const auto* e = input.data->as<syntax::DataEnum>()) return out.read_enum(input, *e, scratch);
  // Data that is neither a struct nor an enum ends here, with the error spanning the whole item.
  return Error::spanning(input.tokens, "union as errors are not supported");
}

Result<void> Input::read_struct(const syntax::DeriveInput& input, const syntax::DataStruct& data,
                                syntax::Arena& scratch) {
  kind_ = Kind::Struct;
  Struct& item = struct_;
  VEXIL_TRY(attr::get(input.attrs, scratch, item.attrs));
  ParamsInScope scope(*input.generics);
  // Must come before `read_fields`, which takes the array's start for its list and adds without
  // checking the capacity.
  fields_.allocate(data.fields.fields.size());
  VEXIL_TRY(read_fields(data.fields, scope, scratch, item.fields));
  if (item.attrs.display)
    VEXIL_TRY(expand_shorthand(item.attrs.display, item.fields, ContainerKind::from_struct(data)));
  copy_ident(*input.ident, item.ident);
  item.generics = input.generics;
  item.deprecated = attr::is_deprecated(input.attrs);
  return {};
}

Result<void> Input::read_enum(const syntax::DeriveInput& input, const syntax::DataEnum& data,
                              syntax::Arena& scratch) {
  kind_ = Kind::Enum;
  Enum& item = enum_;
  VEXIL_TRY(attr::get(input.attrs, scratch, item.attrs));
  ParamsInScope scope(*input.generics);
  // Every array has its final size at once: the lists refer into them.
  size_t field_count = 0;
  // Variants with 2, 0 and 3 fields give 5 slots, and their lists start at offsets 0, 2 and 2.
  for (const syntax::Variant& node : data.variants) field_count += node.fields.fields.size();
  fields_.allocate(field_count);
  variants_.allocate(data.variants.size());
  // A variant's fields are read before the next variant's attributes.
  for (const syntax::Variant& node : data.variants) {
    Variant& variant = variants_.add();
    variant.node = &node;
    copy_ident(*node.ident, variant.ident);
    VEXIL_TRY(attr::get(node.attrs, scratch, variant.attrs));
    VEXIL_TRY(read_fields(node.fields, scope, scratch, variant.fields));
    // A variant with no way to display itself of its own takes the enum's.
    Attrs& own = variant.attrs;
    // All or nothing: a variant with any one of the three takes none from the enum, so a
    // `transparent` variant does not also get the enum's message.
    if (!own.display && !own.transparent && !own.fmt) {
      own.display.inherit(item.attrs.display);
      own.transparent = item.attrs.transparent;
      own.fmt = item.attrs.fmt;
    }
    // Runs after the inheritance, so a message taken from the enum is expanded against this
    // variant's own fields. The enum's own copy is not expanded here.
    if (own.display)
      VEXIL_TRY(expand_shorthand(own.display, variant.fields, ContainerKind::from_variant(node)));
  }
  // Set after the loop, since the sizes count only the entries added so far.
  item.variants = {variants_.data(), variants_.size()};
  item.fields = {fields_.data(), fields_.size()};
  copy_ident(*input.ident, item.ident);
  item.generics = input.generics;
  item.deprecated = attr::is_deprecated(input.attrs);
  return {};
}

Result<void> Input::read_fields(const syntax::Fields& fields, const ParamsInScope& scope,
                                syntax::Arena& scratch, FieldList& out) {
  // The list starts where the array now ends. Nothing else adds fields until this call returns, so
  // its fields form one unbroken run.
  out = {fields_.data() + fields_.size(), 0};
  uint32_t position = 0;
  for (const syntax::Field& node : fields.fields) {
    Field& field = fields_.add();
    field.node = &node;
    // Positions restart at 0 with each call, so the second field of any tuple variant is 1,
    // wherever it lies in the shared array.
    field.member = node.ident ? MemberUnraw(IdentUnraw(*node.ident))
                              : MemberUnraw(MemberUnraw::Positional{position, Span::call_site()});
    field.field_type = node.ty;
    field.uses_type_param = scope.intersects(*node.ty);
    // Most fields have no attributes.
    if (!node.attrs.empty()) VEXIL_TRY(attr::get(node.attrs, scratch, field.attrs));
    ++position;
    // Counted only once its attributes are read, so a field that fails stays outside the list.
    ++out.count;
  }
  return {};
}

ContainerKind ContainerKind::from_struct(const syntax::DataStruct& data) {
  switch (data.fields.kind) {
    case syntax::FieldsKind::Named:
      return {Struct};
    case syntax::FieldsKind::Unnamed:
      return {TupleStruct};
    case syntax::FieldsKind::Unit:
      // Unit leaves the switch for the return below, which gives every path a value.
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
