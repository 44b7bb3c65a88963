/*
 * Picks the fields that act as source, conversion or backtrace from attributes, names and types,
 * and answers whole-enum questions by asking the variants. An explicit attribute outranks a name
 * or type. Each field lookup gives the first match in order, or null.
 */
#include "prop.h"

#include "platform/syntax/ty.h"

namespace vexil {
namespace prop {

bool type_is_backtrace(const syntax::Type& ty) {
  const auto* path = ty.as<syntax::TypePath>();
  if (!path) return false;
  const syntax::PathSegment& last = path->path.last_segment();
  // Judged by the last path segment alone: `std::backtrace::Backtrace` matches, `Backtrace<T>`
  // does not.
  return last.ident->is_word("Backtrace") && !last.arguments;
}

}  // namespace prop

bool Field::is_backtrace() const { return prop::type_is_backtrace(*field_type); }

Span Field::source_span() const {
  if (attrs.source) return attrs.source.span;
  if (attrs.from) return attrs.from.span;
  return member.span();
}

const Field* FieldList::from_field() const {
  for (const Field& field : *this)
    if (field.attrs.from) return &field;
  return nullptr;
}

const Field* FieldList::source_field() const {
  for (const Field& field : *this)
    if (field.attrs.from || field.attrs.source) return &field;
  // A second pass, so that an attribute on a later field beats an earlier one merely named
  // `source`.
  for (const Field& field : *this)
    if (field.member.is("source")) return &field;
  return nullptr;
}

const Field* FieldList::backtrace_field() const {
  for (const Field& field : *this)
    if (field.attrs.backtrace) return &field;
  for (const Field& field : *this)
    if (field.is_backtrace()) return &field;
  return nullptr;
}

const Field* FieldList::distinct_backtrace_field() const {
  const Field* backtrace = backtrace_field();
  if (!backtrace) return nullptr;
  const Field* from = from_field();
  // Null also when the `from` field is itself the backtrace field.
  return from && from->member == backtrace->member ? nullptr : backtrace;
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
  // With no format given anywhere, every variant must be transparent; an enum without variants
  // passes.
  for (const Variant& variant : variants)
    if (!variant.attrs.transparent) return false;
  return true;
}

}  // namespace vexil
