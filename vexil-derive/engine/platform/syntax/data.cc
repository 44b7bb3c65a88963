/*
 * Reads visibilities, fields and variants from a cursor into nodes. The two Fields readers and
 * Variant::read share parse_fields, which checks the group's delimiter and calls read_field for
 * each item; that takes attributes, visibility, name and colon if named, then the type, in this
 * order. Visibility::read leaves on the cursor what turns out not to belong to a visibility, so
 * the type can still claim it. Nodes are expected zeroed, since parts that are not written are
 * left unset.
 */
#include "platform/syntax/data.h"

#include "platform/syntax/steps.h"

namespace vexil::syntax {
namespace {

// `pub(crate)`, `pub(self)`, `pub(super)` or `pub(in path)`; otherwise
// the parentheses are not the visibility's, as in `struct S(pub (A, B));`.
Result<void> parse_restriction(Cursor& c, Arena& arena, Visibility& vis) {
  // The content is examined through a second cursor. `c` passes the parentheses only once the path
  // has been read to their end, so an early return leaves them for the field's type.
  const TokenTree* paren = c.peek();
  if (!paren || !paren->is_group(Delimiter::Parenthesis)) return {};
  Cursor inside = Cursor::inside(*paren);
  const TokenTree* in_token = optional_word(inside, "in");
  if (!in_token) {
    const TokenTree* word = inside.peek();
    bool keyword =
        word && (word->is_word("crate") || word->is_word("self") || word->is_word("super"));
    // Without `in`, the keyword must stand alone: `pub(crate::a)` has a second token after
    // `crate`, so its parentheses are left unread.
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

// Whether a visibility may start at `t`: `pub`, or the invisible group of
// a `$v:vis` fragment. Anything else is the inherited one, with no tokens.
bool may_start_visibility(const TokenTree* t) {
  if (!t) return false;
  // Any invisible group passes, even a `$t:ty` one; Visibility::read looks inside and decides.
  if (t->kind == TokenKind::Group) return t->delimiter == Delimiter::None;
  return is_word_at(t, "pub");
}

// `a: T` or `T`, with attributes and visibility, appended to `list`.
Result<void> read_field(Cursor& c, Arena& arena, FieldsKind kind, ListStorage& list) {
  const TokenTree* start = c.position();
  Field field{};
  const TokenTree* t = c.peek();
  if (is_punct_at(t, '#')) {
    VEXIL_TRY(read_outer_attributes(c, arena, field.attrs));
    t = c.peek();
  }
  if (may_start_visibility(t)) {
    VEXIL_TRY(Visibility::read(c, arena, field.vis));
    t = c.peek();
  } else {
    // An unwritten visibility still gets a position: an empty range at the next token, or at the
    // end if there is none.
    const TokenTree* at = t ? t : c.end();
    field.vis.tokens = {at, at};
  }
  if (kind == FieldsKind::Named) {
    if (!t || !accepts_as_ident(*t)) return expected_ident(c);
    field.ident = c.bump();
    t = c.peek();
    if (!is_punct_at(t, ':')) return expected_token(c, ":");
    field.colon = c.bump();
  }
  VEXIL_TRY(read_type(c, arena, field.ty));
  field.tokens = c.since(start);
  // The list is handed over as untyped storage, so the item's size goes along; `list` must be the
  // storage of a list of Field.
  list.push_item(arena, &field, sizeof field);
  return {};
}

Result<void> parse_fields(Cursor& c, Arena& arena, FieldsKind kind, Delimiter delimiter,
                          Fields& fields) {
  const TokenTree* group = c.peek();
  if (!group || group->kind != TokenKind::Group || group->delimiter != delimiter)
    return expected_group(c, delimiter);
  c.bump();
  fields.group = group;
  fields.kind = kind;
  // The loop of `read_terminated`, with the item read in place.
  Cursor inside = Cursor::inside(*group);
  // An empty group never enters the loop, and after a trailing comma the loop condition ends it.
  // After an item, only a comma or the end may follow.
  while (!inside.eof()) {
    VEXIL_TRY(read_field(inside, arena, kind, fields.fields));
    const TokenTree* t = inside.peek();
    if (!t) break;
    if (!is_punct_at(t, ',')) return expected_token(inside, ",");
    fields.fields.push_punct(arena, inside.bump());
  }
  fields.tokens = {group, group->next()};
  return {};
}

}  // namespace

Result<void> Visibility::read(Cursor& c, Arena& arena, Visibility& vis) {
  const TokenTree* start = c.position();
  if (const TokenTree* group = peek_invisible_group(c)) {
    // `$v:vis`, possibly empty; any other fragment here is not a visibility.
    Cursor inside = Cursor::inside(*group);
    // The group stays on the cursor and `tokens` becomes an empty range. The kind is not written:
    // it stays Inherited, the first enumerator, in a zeroed node.
    if (!inside.eof() && !inside.peek_word("pub")) {
      vis.tokens = c.since(start);
      return {};
    }
    c.bump();
    VEXIL_TRY(read(inside, arena, vis));
    VEXIL_TRY(expect_end(inside));
    // Replaces the range set by the nested read, which covers only the group's content, with one
    // that holds the group itself.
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
  const TokenTree* t = c.peek();
  if (is_punct_at(t, '#')) {
    VEXIL_TRY(read_outer_attributes(c, arena, variant.attrs));
    t = c.peek();
  }
  if (may_start_visibility(t)) {
    // A visibility here is for the compiler to reject, after the derive.
    Visibility vis{};
    VEXIL_TRY(Visibility::read(c, arena, vis));
    t = c.peek();
  }
  if (!t || !accepts_as_ident(*t)) return expected_ident(c);
  variant.ident = c.bump();
  t = c.peek();
  // A group with another delimiter is left unread, and the fields keep the kind Unit from the
  // zeroed node.
  if (t && t->kind == TokenKind::Group) {
    if (t->delimiter == Delimiter::Brace)
      VEXIL_TRY(parse_fields(c, arena, FieldsKind::Named, Delimiter::Brace, variant.fields));
    else if (t->delimiter == Delimiter::Parenthesis)
      VEXIL_TRY(
          parse_fields(c, arena, FieldsKind::Unnamed, Delimiter::Parenthesis, variant.fields));
    t = c.peek();
  }
  if (is_punct_at(t, '=')) {
    const TokenTree* eq = c.bump();
    // Commas end the expression, so `A = 1 << 2, B` keeps `1 << 2`, and `A = ,` gives an empty
    // range and the error below.
    TokenRange expr = skip_to_comma(c);
    if (expr.empty()) return error_at(c, "expected an expression");
    // The node's own range starts at the `=`, while `expr` starts after it; both end at the same
    // token.
    Discriminant* discriminant = new (arena) Discriminant{};
    *discriminant = {{{eq, expr.end}}, eq, expr};
    variant.discriminant = discriminant;
  }
  variant.tokens = c.since(start);
  return {};
}

}  // namespace vexil::syntax
