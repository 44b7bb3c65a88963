#include "platform/syntax/data.h"

#include "platform/syntax/steps.h"

namespace vexil::syntax {
namespace {

// `pub(crate)`, `pub(self)`, `pub(super)` or `pub(in path)`; otherwise
// the parentheses are not the visibility's, as in `struct S(pub (A, B));`.
Result<void> parse_restriction(Cursor& c, Arena& arena, Visibility& vis) {
  const TokenTree* paren = c.peek();
  if (!paren || !paren->is_group(Delimiter::Parenthesis)) return {};
  Cursor inside = Cursor::inside(*paren);
  const TokenTree* in_token = optional_word(inside, "in");
  if (!in_token) {
    const TokenTree* word = inside.peek();
    bool keyword =
        word && (word->is_word("crate") || word->is_word("self") || word->is_word("super"));
    if (!keyword || inside.peek(1)) return {};
  }
  Path* path = new (arena) Path{};
  VEXIL_TRY(Path::read_mod_style(inside, arena, *path));
  VEXIL_TRY(expect_end(inside));
  c.bump();
  vis.kind = VisibilityKind::Restricted;
  vis.paren = paren;
  vis.in_token = in_token;
  vis.path = path;
  return {};
}

Result<void> parse_field(Cursor& c, Arena& arena, FieldsKind kind, Field& field) {
  const TokenTree* start = c.position();
  VEXIL_TRY(read_outer_attributes(c, arena, field.attrs));
  VEXIL_TRY(Visibility::read(c, arena, field.vis));
  if (kind == FieldsKind::Named) {
    VEXIL_TRY(parse_ident(c, field.ident));
    VEXIL_TRY(expect_punct(c, ':', field.colon));
  }
  VEXIL_TRY(read_type(c, arena, field.ty));
  field.tokens = c.since(start);
  return {};
}

Result<void> read_field_item(Cursor& c, Arena& arena, ListStorage& list, FieldsKind kind) {
  Field field{};
  VEXIL_TRY(parse_field(c, arena, kind, field));
  list.push_item(arena, &field, sizeof field);
  return {};
}

Result<void> read_named_field_item(Cursor& c, Arena& arena, ListStorage& list) {
  return read_field_item(c, arena, list, FieldsKind::Named);
}

Result<void> read_unnamed_field_item(Cursor& c, Arena& arena, ListStorage& list) {
  return read_field_item(c, arena, list, FieldsKind::Unnamed);
}

Result<void> parse_fields(Cursor& c, Arena& arena, FieldsKind kind, Delimiter delimiter,
                          Fields& fields) {
  const TokenTree* start = c.position();
  VEXIL_TRY(expect_group(c, delimiter, fields.group));
  fields.kind = kind;
  Cursor inside = Cursor::inside(*fields.group);
  ReadItem read = kind == FieldsKind::Named ? &read_named_field_item : &read_unnamed_field_item;
  VEXIL_TRY(read_terminated(inside, arena, fields.fields, ',', read));
  fields.tokens = c.since(start);
  return {};
}

}  // namespace

Result<void> Visibility::read(Cursor& c, Arena& arena, Visibility& vis) {
  const TokenTree* start = c.position();
  if (const TokenTree* group = peek_invisible_group(c)) {
    // `$v:vis`, possibly empty; any other fragment here is not a visibility.
    Cursor inside = Cursor::inside(*group);
    if (!inside.eof() && !inside.peek_word("pub")) {
      vis.tokens = c.since(start);
      return {};
    }
    c.bump();
    VEXIL_TRY(read(inside, arena, vis));
    VEXIL_TRY(expect_end(inside));
    vis.tokens = c.since(start);
    return {};
  }
  vis.pub_token = optional_word(c, "pub");
  if (vis.pub_token) {
    vis.kind = VisibilityKind::Public;
    VEXIL_TRY(parse_restriction(c, arena, vis));
  }
  vis.tokens = c.since(start);
  return {};
}

Result<void> Fields::read_named(Cursor& c, Arena& arena, Fields& out) {
  return parse_fields(c, arena, FieldsKind::Named, Delimiter::Brace, out);
}

Result<void> Fields::read_unnamed(Cursor& c, Arena& arena, Fields& out) {
  return parse_fields(c, arena, FieldsKind::Unnamed, Delimiter::Parenthesis, out);
}

Result<void> Variant::read(Cursor& c, Arena& arena, Variant& variant) {
  const TokenTree* start = c.position();
  VEXIL_TRY(read_outer_attributes(c, arena, variant.attrs));
  // A visibility here is for the compiler to reject, after the derive.
  Visibility vis{};
  VEXIL_TRY(Visibility::read(c, arena, vis));
  VEXIL_TRY(parse_ident(c, variant.ident));
  const TokenTree* body = c.peek();
  if (body && body->is_group(Delimiter::Brace))
    VEXIL_TRY(Fields::read_named(c, arena, variant.fields));
  else if (body && body->is_group(Delimiter::Parenthesis))
    VEXIL_TRY(Fields::read_unnamed(c, arena, variant.fields));
  if (const TokenTree* eq = optional_punct(c, '=')) {
    TokenRange expr = skip_to_comma(c);
    if (expr.empty()) return error_at(c, "expected an expression");
    Discriminant* discriminant = new (arena) Discriminant{};
    *discriminant = {{{eq, expr.end}}, eq, expr};
    variant.discriminant = discriminant;
  }
  variant.tokens = c.since(start);
  return {};
}

}  // namespace vexil::syntax
