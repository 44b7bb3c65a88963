#include "prop.h"

#include "platform/syntax/ty.h"

namespace vexil {
namespace prop {

const Field* from_field(const std::vector<Field>& fields) {
  for (const Field& field : fields)
    if (field.attrs.from) return &field;
  return nullptr;
}

const Field* source_field(const std::vector<Field>& fields) {
  for (const Field& field : fields)
    if (field.attrs.from || field.attrs.source) return &field;
  for (const Field& field : fields)
    if (field.member.is("source")) return &field;
  return nullptr;
}

const Field* backtrace_field(const std::vector<Field>& fields) {
  for (const Field& field : fields)
    if (field.attrs.backtrace) return &field;
  for (const Field& field : fields)
    if (field.is_backtrace()) return &field;
  return nullptr;
}

const Field* distinct_backtrace_field(const std::vector<Field>& fields) {
  const Field* backtrace = backtrace_field(fields);
  if (!backtrace) return nullptr;
  const Field* from = from_field(fields);
  return from && from->member == backtrace->member ? nullptr : backtrace;
}

bool type_is_backtrace(const syntax::Type& ty) {
  const auto* path = ty.as<syntax::TypePath>();
  if (!path) return false;
  const syntax::PathSegment& last = path->path.last_segment();
  return last.ident->is_word("Backtrace") && !last.arguments;
}

}  // namespace prop

bool Field::is_backtrace() const { return prop::type_is_backtrace(*field_type); }

Span Field::source_span() const {
  if (attrs.source) return attrs.source->span;
  if (attrs.from) return attrs.from->span;
  return member.span();
}

const Field* Struct::from_field() const { return prop::from_field(fields); }
const Field* Struct::source_field() const { return prop::source_field(fields); }
const Field* Struct::backtrace_field() const { return prop::backtrace_field(fields); }
const Field* Struct::distinct_backtrace_field() const {
  return prop::distinct_backtrace_field(fields);
}

const Field* Variant::from_field() const { return prop::from_field(fields); }
const Field* Variant::source_field() const { return prop::source_field(fields); }
const Field* Variant::backtrace_field() const { return prop::backtrace_field(fields); }
const Field* Variant::distinct_backtrace_field() const {
  return prop::distinct_backtrace_field(fields);
}

bool Enum::has_source() const {
  for (const Variant& variant : variants)
    if (variant.source_field() || variant.attrs.transparent) return true;
  return false;
}

bool Enum::has_backtrace() const {
  for (const Variant& variant : variants)
    if (variant.backtrace_field()) return true;
  return false;
}

bool Enum::has_display() const {
  if (attrs.display || attrs.transparent || attrs.fmt) return true;
  for (const Variant& variant : variants)
    if (variant.attrs.display || variant.attrs.fmt) return true;
  for (const Variant& variant : variants)
    if (!variant.attrs.transparent) return false;
  return true;
}

}  // namespace vexil
