#include "platform/syntax/data.h"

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
  Result<Path> path = parse_all(inside, arena, &Path::parse_mod_style);
  if (!path.ok()) return std::move(path.error());
  c.bump();
  vis.kind = VisibilityKind::Restricted;
  vis.paren = paren;
  vis.in_token = in_token;
  vis.path = arena.make(*path);
  return {};
}

Result<Field> parse_field(Cursor& c, Arena& arena, FieldsKind kind) {
  const TokenTree* start = c.position();
  Field field;
  Result<List<Attribute>> attrs = parse_outer_attributes(c, arena);
  if (!attrs.ok()) return std::move(attrs.error());
  field.attrs = *attrs;
  Result<Visibility> vis = Visibility::parse(c, arena);
  if (!vis.ok()) return std::move(vis.error());
  field.vis = *vis;
  if (kind == FieldsKind::Named) {
    Result<const TokenTree*> ident = parse_ident(c);
    if (!ident.ok()) return std::move(ident.error());
    field.ident = *ident;
    Result<const TokenTree*> colon = expect_punct(c, ':');
    if (!colon.ok()) return std::move(colon.error());
    field.colon = *colon;
  }
  Result<const Type*> ty = parse_type(c, arena);
  if (!ty.ok()) return std::move(ty.error());
  field.ty = *ty;
  field.tokens = c.since(start);
  return field;
}

Result<Fields> parse_fields(Cursor& c, Arena& arena, FieldsKind kind, Delimiter delimiter) {
  const TokenTree* start = c.position();
  Result<const TokenTree*> group = expect_group(c, delimiter);
  if (!group.ok()) return std::move(group.error());
  Fields fields;
  fields.kind = kind;
  fields.group = *group;
  Cursor inside = Cursor::inside(*fields.group);
  VEXIL_TRY(parse_terminated(inside, arena, fields.fields,
                             [kind](Cursor& in, Arena& a) { return parse_field(in, a, kind); }));
  fields.tokens = c.since(start);
  return fields;
}

}  // namespace

Result<Visibility> Visibility::parse(Cursor& c, Arena& arena) {
  const TokenTree* start = c.position();
  Visibility vis;
  if (const TokenTree* group = peek_invisible_group(c)) {
    // `$v:vis`, possibly empty; any other fragment here is not a visibility.
    Cursor inside = Cursor::inside(*group);
    if (!inside.eof() && !inside.peek_word("pub")) {
      vis.tokens = c.since(start);
      return vis;
    }
    c.bump();
    Result<Visibility> inner = parse_all(inside, arena, &Visibility::parse);
    if (inner.ok()) inner->tokens = c.since(start);
    return inner;
  }
  vis.pub_token = optional_word(c, "pub");
  if (vis.pub_token) {
    vis.kind = VisibilityKind::Public;
    VEXIL_TRY(parse_restriction(c, arena, vis));
  }
  vis.tokens = c.since(start);
  return vis;
}

Result<Fields> Fields::parse_named(Cursor& c, Arena& arena) {
  return parse_fields(c, arena, FieldsKind::Named, Delimiter::Brace);
}

Result<Fields> Fields::parse_unnamed(Cursor& c, Arena& arena) {
  return parse_fields(c, arena, FieldsKind::Unnamed, Delimiter::Parenthesis);
}

Result<Variant> Variant::parse(Cursor& c, Arena& arena) {
  const TokenTree* start = c.position();
  Variant variant;
  Result<List<Attribute>> attrs = parse_outer_attributes(c, arena);
  if (!attrs.ok()) return std::move(attrs.error());
  variant.attrs = *attrs;
  // A visibility here is for the compiler to reject, after the derive.
  VEXIL_TRY(Visibility::parse(c, arena));
  Result<const TokenTree*> ident = parse_ident(c);
  if (!ident.ok()) return std::move(ident.error());
  variant.ident = *ident;
  const TokenTree* body = c.peek();
  if (body && (body->is_group(Delimiter::Brace) || body->is_group(Delimiter::Parenthesis))) {
    Result<Fields> fields = body->is_group(Delimiter::Brace) ? Fields::parse_named(c, arena)
                                                             : Fields::parse_unnamed(c, arena);
    if (!fields.ok()) return std::move(fields.error());
    variant.fields = *fields;
  }
  if (const TokenTree* eq = optional_punct(c, '=')) {
    TokenRange expr = skip_to_comma(c);
    if (expr.empty()) return error_at(c, "expected an expression");
    variant.discriminant = arena.make(Discriminant{{{eq, expr.end}}, eq, expr});
  }
  variant.tokens = c.since(start);
  return variant;
}

}  // namespace vexil::syntax
