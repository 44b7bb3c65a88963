#include "platform/syntax/data.h"

namespace vexil::syntax {
namespace {

// `pub(crate)`, `pub(self)`, `pub(super)` or `pub(in path)`; otherwise
// the parentheses are not the visibility's, as in `struct S(pub (A, B));`.
Result<void> parse_restriction(Cursor& c, Visibility& vis) {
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
  Result<Path> path = parse_all(inside, &Path::parse_mod_style);
  if (!path.ok()) return std::move(path.error());
  c.bump();
  vis.kind = VisibilityKind::Restricted;
  vis.paren = paren;
  vis.in_token = in_token;
  vis.path = std::move(*path);
  return {};
}

Result<Field> parse_field(Cursor& c, FieldsKind kind) {
  const TokenTree* start = c.position();
  Result<std::vector<Attribute>> attrs = parse_outer_attributes(c);
  if (!attrs.ok()) return std::move(attrs.error());
  Result<Visibility> vis = Visibility::parse(c);
  if (!vis.ok()) return std::move(vis.error());
  const TokenTree* ident = nullptr;
  const TokenTree* colon = nullptr;
  if (kind == FieldsKind::Named) {
    Result<const TokenTree*> name = parse_ident(c);
    if (!name.ok()) return std::move(name.error());
    ident = *name;
    Result<const TokenTree*> colon_token = expect_punct(c, ':');
    if (!colon_token.ok()) return std::move(colon_token.error());
    colon = *colon_token;
  }
  Result<Type> ty = parse_type(c);
  if (!ty.ok()) return std::move(ty.error());
  return Field{{c.since(start)}, std::move(*attrs), std::move(*vis), ident, colon, std::move(*ty)};
}

Result<Fields> parse_fields(Cursor& c, FieldsKind kind, Delimiter delimiter) {
  const TokenTree* start = c.position();
  Result<const TokenTree*> group = expect_group(c, delimiter);
  if (!group.ok()) return std::move(group.error());
  Cursor inside = Cursor::inside(**group);
  Result<Punctuated<Field>> fields =
      parse_terminated<Field, ','>(inside, [kind](Cursor& in) { return parse_field(in, kind); });
  if (!fields.ok()) return std::move(fields.error());
  Fields result;
  result.kind = kind;
  result.group = *group;
  result.fields = std::move(*fields);
  result.tokens = c.since(start);
  return result;
}

}  // namespace

Result<Visibility> Visibility::parse(Cursor& c) {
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
    Result<Visibility> inner = parse_all(inside, &Visibility::parse);
    if (inner.ok()) inner->tokens = c.since(start);
    return inner;
  }
  vis.pub_token = optional_word(c, "pub");
  if (vis.pub_token) {
    vis.kind = VisibilityKind::Public;
    VEXIL_TRY(parse_restriction(c, vis));
  }
  vis.tokens = c.since(start);
  return vis;
}

Result<Fields> Fields::parse_named(Cursor& c) {
  return parse_fields(c, FieldsKind::Named, Delimiter::Brace);
}

Result<Fields> Fields::parse_unnamed(Cursor& c) {
  return parse_fields(c, FieldsKind::Unnamed, Delimiter::Parenthesis);
}

Result<Variant> Variant::parse(Cursor& c) {
  const TokenTree* start = c.position();
  Variant variant;
  Result<std::vector<Attribute>> attrs = parse_outer_attributes(c);
  if (!attrs.ok()) return std::move(attrs.error());
  variant.attrs = std::move(*attrs);
  // A visibility here is for the compiler to reject, after the derive.
  VEXIL_TRY(Visibility::parse(c));
  Result<const TokenTree*> ident = parse_ident(c);
  if (!ident.ok()) return std::move(ident.error());
  variant.ident = *ident;
  const TokenTree* body = c.peek();
  if (body && (body->is_group(Delimiter::Brace) || body->is_group(Delimiter::Parenthesis))) {
    Result<Fields> fields =
        body->is_group(Delimiter::Brace) ? Fields::parse_named(c) : Fields::parse_unnamed(c);
    if (!fields.ok()) return std::move(fields.error());
    variant.fields = std::move(*fields);
  }
  if (const TokenTree* eq = optional_punct(c, '=')) {
    TokenRange expr = skip_to_comma(c);
    if (expr.empty()) return error_at(c, "expected an expression");
    variant.discriminant = Discriminant{{{eq, expr.end}}, eq, expr};
  }
  variant.tokens = c.since(start);
  return variant;
}

}  // namespace vexil::syntax
