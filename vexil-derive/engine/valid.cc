/*
 * Checks a parsed item against the rules for its helper attributes and returns the first breach as
 * an error located in the item's tokens. Control goes from the outside in: the item's own
 * attributes, then each variant in turn, then the fields together, and last each field alone. Each
 * step returns at its first error, so the order of the checks decides which message a user sees
 * when several rules are broken. Nothing is stored or changed between calls.
 */
#include "valid.h"

#include <cstddef>
#include <string>
#include <utility>

#include "platform/syntax/attr.h"
#include "platform/syntax/data.h"
#include "platform/syntax/ty.h"

namespace vexil {
namespace {

// An error over a whole attribute, `#` to `]`.
Error error_at_attribute(const syntax::Attribute* attr, std::string message) {
  return Error::spanning(attr->tokens, std::move(message));
}

// The rules for the attributes of a struct, an enum or a variant.
Result<void> check_non_field_attrs(const Attrs& attrs) {
  if (attrs.from)
    return error_at_attribute(
        attrs.from.attr, "not expected here; the #[from] attribute belongs on a specific field");
  if (attrs.source)
    return error_at_attribute(
        attrs.source.attr,
        "not expected here; the #[source] attribute belongs on a specific field");
  if (attrs.backtrace)
    return error_at_attribute(
        attrs.backtrace,
        "not expected here; the #[backtrace] attribute belongs on a specific field");
  // With `transparent` present the clash is reported at the other attribute, and display wins over
  // fmt when all three are there. The clash of display with fmt is looked at only without
  // `transparent`.
  if (attrs.transparent) {
    if (attrs.display)
      return error_at_attribute(attrs.display.attr,
                                "cannot have both #[error(transparent)] and a display attribute");
    if (attrs.fmt)
      return error_at_attribute(attrs.fmt.attr,
                                "cannot have both #[error(transparent)] and #[error(fmt = ...)]");
  } else if (attrs.display && attrs.fmt) {
    return error_at_attribute(
        attrs.display.attr,
        "cannot have both #[error(fmt = ...)] and a format arguments attribute");
  }
  return {};
}

// The rules across the fields of one struct or variant. The roles are
// taken from the attributes alone: a field named `source` is not examined.
Result<void> check_field_attrs(FieldList fields) {
  const Field* from_field = nullptr;
  const Field* source_field = nullptr;
  const Field* backtrace_field = nullptr;
  // Wider than `backtrace_field`: it is also set by a field that `is_backtrace()` accepts without
  // the attribute.
  bool has_backtrace = false;
  // Fields are taken in order, and within one field from, source, backtrace, transparent. A
  // duplicate is therefore reported at the later field, before any rule that compares roles.
  for (const Field& field : fields) {
    if (field.attrs.from) {
      if (from_field)
        return error_at_attribute(field.attrs.from.attr, "duplicate #[from] attribute");
      from_field = &field;
    }
    if (field.attrs.source) {
      if (source_field)
        return error_at_attribute(field.attrs.source.attr, "duplicate #[source] attribute");
      source_field = &field;
    }
    if (field.attrs.backtrace) {
      if (backtrace_field)
        return error_at_attribute(field.attrs.backtrace, "duplicate #[backtrace] attribute");
      backtrace_field = &field;
      has_backtrace = true;
    }
    if (field.attrs.transparent)
      return error_at_attribute(field.attrs.transparent.attr,
                                "#[error(transparent)] needs to go outside the enum or struct, not "
                                "on an individual field");
    if (field.is_backtrace()) has_backtrace = true;
  }

  // Both attributes may stand on one field, so the members are compared and not just the presence
  // of two roles.
  if (from_field && source_field && from_field->member != source_field->member)
    return error_at_attribute(from_field->attrs.from.attr,
                              "#[from] is only supported on the source field, not any other field");
  if (from_field) {
    // Besides the source, a `From` conversion can only fill a backtrace.
    size_t allowed = 1;
    // A marked backtrace decides first. On the `#[from]` field itself it leaves room for no other
    // field; on another field it makes two. Without a mark, a recognised backtrace also makes two:
    // `#[from] a: A, b: Backtrace, c: u32` has three fields against two and fails.
    if (backtrace_field)
      allowed = backtrace_field->member == from_field->member ? 1 : 2;
    else if (has_backtrace)
      allowed = 2;
    if (fields.size() > allowed)
      return error_at_attribute(from_field->attrs.from.attr,
                                "deriving From requires no fields other than source and backtrace");
  }
  // If both are set they are the same field by now. With neither, the lifetime check is skipped,
  // even for a field named `source`.
  const Field* source = source_field ? source_field : from_field;
  if (source && contains_non_static_lifetime(*source->field_type))
    return Error::spanning(
        source->field_type->tokens,
        "non-static lifetimes are not allowed in the source of an error, because "
        "std::error::Error requires the source is dyn Error + 'static");
  return {};
}

Result<void> validate_field(const Field& field) {
  // Display comes before fmt, so a field with both is reported at its display attribute.
  // `transparent` needs no look here, as check_field_attrs has already turned it away.
  const syntax::Attribute* message = field.attrs.display ? field.attrs.display.attr
                                     : field.attrs.fmt   ? field.attrs.fmt.attr
                                                         : nullptr;
  if (message)
    return error_at_attribute(message,
                              "not expected here; the #[error(...)] attribute belongs on top of a "
                              "struct or an enum variant");
  return {};
}

Result<void> validate_fields(FieldList fields) {
  // Must run before the loop: a duplicate role on a later field outranks a stray message on an
  // earlier one.
  VEXIL_TRY(check_field_attrs(fields));
  for (const Field& field : fields) VEXIL_TRY(validate_field(field));
  return {};
}

Result<void> validate_struct(const Struct& item) {
  VEXIL_TRY(check_non_field_attrs(item.attrs));
  if (const auto& transparent = item.attrs.transparent) {
    // The count comes first because the next check reads `fields[0]`, which an empty struct
    // doesn't have.
    if (item.fields.size() != 1)
      return error_at_attribute(transparent.attr,
                                "#[error(transparent)] requires exactly one field");
    if (const auto& source = item.fields[0].attrs.source)
      return error_at_attribute(source.attr, "transparent error struct can't contain #[source]");
  }
  // Reached only without `transparent` or display beside it, as those clashes have already
  // returned.
  if (item.attrs.fmt)
    return error_at_attribute(item.attrs.fmt.attr,
                              "#[error(fmt = ...)] is only supported in enums; for a struct, "
                              "handwrite your own Display impl");
  return validate_fields(item.fields);
}

Result<void> validate_variant(const Variant& variant) {
  VEXIL_TRY(check_non_field_attrs(variant.attrs));
  if (variant.attrs.transparent) {
    // The whole variant: its attribute may be the enum's, inherited.
    if (variant.fields.size() != 1)
      return Error::spanning(variant.node->tokens,
                             "#[error(transparent)] requires exactly one field");
    if (const auto& source = variant.fields[0].attrs.source)
      return error_at_attribute(source.attr, "transparent variant can't contain #[source]");
  }
  return validate_fields(variant.fields);
}

Result<void> validate_enum(const Enum& item) {
  VEXIL_TRY(check_non_field_attrs(item.attrs));
  const bool has_display = item.has_display();
  // A variant's own faults come before its missing display, and both before anything in the next
  // variant.
  for (const Variant& variant : item.variants) {
    VEXIL_TRY(validate_variant(variant));
    const Attrs& attrs = variant.attrs;
    // The demand holds only once `has_display()` is true for the enum; an enum with no messages at
    // all passes.
    if (has_display && !attrs.display && !attrs.transparent && !attrs.fmt)
      return Error::spanning(variant.node->tokens, "missing #[error(\"...\")] display attribute");
  }
  return {};
}

}  // namespace

Result<void> validate(const Input& input) {
  if (input.kind() == Input::Kind::Struct) return validate_struct(input.as_struct());
  return validate_enum(input.as_enum());
}

bool contains_non_static_lifetime(const syntax::Type& ty) {
  // A reference settles the answer by its own lifetime, without a look at what it points to:
  // `&'static Cow<'a, str>` and `&Cow<'a, str>` both give false.
  if (const auto* reference = ty.as<syntax::TypeReference>())
    return reference->lifetime && reference->lifetime->name() != "static";
  const auto* path = ty.as<syntax::TypePath>();
  if (!path) return false;
  // Only the last segment counts: `Outer<'a>::Inner` gives false, `Outer<'a>::Inner<'b>` true.
  const syntax::PathArguments* arguments = path->path.last_segment().arguments;
  const auto* angle_bracketed =
      arguments ? arguments->as<syntax::AngleBracketedGenericArguments>() : nullptr;
  if (!angle_bracketed) return false;
  // In `Option<&'a str>` the argument is a type, the call on it meets a reference with `'a`, and
  // true comes back up. Arguments of other kinds, such as `Item = &'a str`, are passed over, and a
  // `'static` doesn't end the search.
  for (const syntax::GenericArgument* argument : angle_bracketed->args) {
    if (const auto* lifetime = argument->as<syntax::LifetimeArgument>()) {
      if (lifetime->lifetime.name() != "static") return true;
    } else if (const auto* type = argument->as<syntax::TypeArgument>()) {
      if (contains_non_static_lifetime(*type->ty)) return true;
    }
  }
  return false;
}

}  // namespace vexil
