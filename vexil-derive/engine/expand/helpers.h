// Small pieces the struct and enum expansions share: destructuring
// patterns, `From` bodies, and optional types.
#ifndef VEXIL_EXPAND_HELPERS_H_
#define VEXIL_EXPAND_HELPERS_H_

#include "ast.h"
#include "platform/token.h"

namespace vexil {

/// The `T` of `Option<T>`, whatever path leads to `Option`, also in the
/// invisible group of a `$t:ty` fragment; null when `ty` is not optional.
const syntax::Type* type_parameter_of_option(const syntax::Type& ty);
inline bool type_is_option(const syntax::Type& ty) { return type_parameter_of_option(ty); }
/// `ty` with one `Option` removed, if it has one.
const syntax::Type& unoptional_type(const syntax::Type& ty);
/// Whether `ty` is a shared reference, `&'a T`, also in parentheses or in
/// the invisible group of a `$t:ty` fragment.
bool type_is_shared_reference(const syntax::Type& ty);

/// `{ a, b }` or `(_0, _1)` for a struct or variant; `{}` without fields.
TokenStream fields_pat(FieldList fields);
/// The name `fields_pat` binds a field under: `_0` at its member's span, or
/// the local form of its name.
Ident field_binding(const Field& field);

/// Some of a list's fields, all of them or those at the positions `picked`
/// lists.
struct PickedFields {
  FieldList fields;
  const uint32_t* picked = nullptr;
  size_t count = fields.size();

  const Field& operator[](size_t i) const { return fields[picked ? picked[i] : i]; }
  size_t size() const { return count; }
};
/// The fields' members, as a range a template repeats over.
struct FieldMembers : PickedFields {
  struct Iterator {
    const PickedFields* fields;
    const MemberUnraw& operator[](size_t i) const { return (*fields)[i].member; }
  };
  Iterator begin() const { return {this}; }
};
/// The names `field_binding` gives the fields, as a range a template
/// repeats over.
struct FieldBindings : PickedFields {
  struct Iterator {
    const PickedFields* fields;
    Ident operator[](size_t i) const { return field_binding((*fields)[i]); }
  };
  Iterator begin() const { return {this}; }
};

/// The lints that code binding and reading fields may raise in the user's
/// crate. Its `#[allow]` names only these: each lint named costs the
/// compiler, in every item.
struct FieldLints {
  bool unused_variables = false;
  bool deprecated = false;
  bool non_snake_case = false;
  bool used_underscore_binding = false;

  /// `field` bound under its local (`field_binding`), `used` or not.
  void bind(const Field& field, bool used);
  /// `field` named in code, as `self.field` or in a pattern.
  void read(const Field& field);
  /// `#[allow(...)]` of the lints raised; nothing when none is.
  void to_tokens(TokenStream& out) const;
};

/// Appends `use ::vexil::__private::AsDisplay as _;` when `needed`.
void use_as_display(TokenStream& out, bool needed);
/// The braced initializer of a `From` conversion from `source_var`: the
/// from field, and a captured backtrace in the backtrace field when one is
/// given.
TokenStream from_initializer(const Field& from_field, const Field* backtrace_field,
                             const Ident& source_var);

}  // namespace vexil

#endif  // VEXIL_EXPAND_HELPERS_H_
