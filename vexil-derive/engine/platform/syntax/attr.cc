/*
 * Reads attributes from a token cursor and then answers questions about their shape.
 * Attribute::read takes `#`, an optional `!` and the bracket group from the caller's cursor, then
 * hands a second cursor over the brackets' content to Meta::read, which picks the shape from the
 * token after the path. read_outer_attributes repeats this while a `#` comes next. The checks
 * require_path_only and args run on a finished node and place their errors at tokens it kept.
 */
#include "platform/syntax/attr.h"

#include <string>

#include "platform/syntax/steps.h"

namespace vexil::syntax {
namespace {

// `#[other::error(...)]` as the messages about an attribute show it.
std::string display_attr(const Attribute& attr) {
  std::string text = attr.bang ? "#![" : "#[";
  if (attr.path().leading_colon) text += "::";
  for (size_t i = 0; i < attr.path().segments.size(); ++i) {
    const TokenTree* ident = attr.path().segments[i].ident;
    if (i > 0) text += "::";
    // The text of a raw identifier lacks its prefix, so it is put back: `r#type` has the text
    // `type`.
    if (ident->raw) text += "r#";
    text += ident->text;
  }
  return text + "(...)]";
}

}  // namespace

Result<void> Meta::read(Cursor& c, Arena& arena, Meta& meta) {
  const TokenTree* start = c.position();
  VEXIL_TRY(Path::read_mod_style(c, arena, meta.path));
  const TokenTree* t = c.peek();
  // An invisible group is not an argument list; it stays on the cursor for the caller's end check.
  if (t && t->kind == TokenKind::Group && t->delimiter != Delimiter::None) {
    meta.kind = MetaKind::List;
    meta.group = c.bump();
  } else if (t && t->kind == TokenKind::Punct && t->ch == '=') {
    meta.kind = MetaKind::NameValue;
    meta.eq = c.bump();
    if (c.eof()) return error_at(c, "expected an expression");
    // The value is kept unparsed, and the cursor must then run to the end so that `meta.tokens`
    // covers it.
    meta.value = c.rest();
    while (!c.eof()) c.bump();
  }
  meta.tokens = c.since(start);
  return {};
}

Result<void> Attribute::read(Cursor& c, Arena& arena, Attribute& attr) {
  const TokenTree* start = c.position();
  const TokenTree* t = c.peek();
  if (!t || t->kind != TokenKind::Punct || t->ch != '#') return expected_token(c, "#");
  attr.pound = c.bump();
  t = c.peek();
  if (t && t->kind == TokenKind::Punct && t->ch == '!') {
    attr.bang = c.bump();
    t = c.peek();
  }
  if (!t || t->kind != TokenKind::Group || t->delimiter != Delimiter::Bracket)
    return expected_group(c, Delimiter::Bracket);
  attr.bracket = c.bump();
  Cursor inside = Cursor::inside(*t);
  // `#[$m]`: the brackets hold one invisible group holding the meta.
  const TokenTree* group = inside.peek();
  // Unwraps only a group that is the sole content, which holds when the token after it is the end.
  if (group && group->kind == TokenKind::Group && group->delimiter == Delimiter::None &&
      group->next() == inside.end())
    inside = Cursor::inside(*group);
  VEXIL_TRY(Meta::read(inside, arena, attr.meta));
  if (!inside.eof()) return expect_end(inside);
  attr.tokens = c.since(start);
  return {};
}

Result<void> Attribute::require_path_only() const {
  switch (meta.kind) {
    case MetaKind::Path:
      return {};
    case MetaKind::List:
      return Error::at(meta.group->open, "unexpected token in attribute");
    case MetaKind::NameValue:
      break;
  }
  return Error::at(meta.eq->span, "unexpected token in attribute");
}

Result<Cursor> Attribute::args() const {
  switch (meta.kind) {
    case MetaKind::List:
      return Cursor::inside(*meta.group);
    case MetaKind::Path:
      return Error::spanning(meta.path.tokens,
                             "expected attribute arguments in parentheses: " + display_attr(*this));
    case MetaKind::NameValue:
      break;
  }
  return Error::at(meta.eq->span, "expected parentheses: " + display_attr(*this));
}

Result<void> read_outer_attributes(Cursor& c, Arena& arena, List<Attribute>& out) {
  for (const TokenTree* t = c.peek(); t && t->kind == TokenKind::Punct && t->ch == '#';
       t = c.peek()) {
    // Checked before reading, because Attribute::read would accept `#![x]` as an inner attribute.
    if (const TokenTree* bang = c.peek(1); bang && bang->is_punct('!'))
      return Error::at(bang->span, "expected square brackets");
    Attribute attr{};
    VEXIL_TRY(Attribute::read(c, arena, attr));
    out.push(arena, attr);
  }
  return {};
}

}  // namespace vexil::syntax
