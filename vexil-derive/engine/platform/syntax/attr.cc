#include "platform/syntax/attr.h"

#include <string>

namespace vexil::syntax {
namespace {

// `#[other::error(...)]` as the messages about an attribute show it.
std::string display_attr(const Attribute& attr) {
  std::string text = attr.bang ? "#![" : "#[";
  if (attr.path().leading_colon) text += "::";
  for (size_t i = 0; i < attr.path().segments.size(); ++i) {
    const TokenTree* ident = attr.path().segments[i].ident;
    if (i > 0) text += "::";
    if (ident->raw) text += "r#";
    text += ident->text;
  }
  return text + "(...)]";
}

// Reads what the brackets hold into `meta`.
Result<void> read_meta(Cursor& c, Arena& arena, Meta& meta) {
  const TokenTree* start = c.position();
  Result<Path> path = Path::parse_mod_style(c, arena);
  if (!path.ok()) return std::move(path.error());
  meta.path = *path;
  const TokenTree* t = c.peek();
  if (t && t->is_group() && !t->is_group(Delimiter::None)) {
    meta.kind = MetaKind::List;
    meta.group = c.bump();
  } else if (t && t->is_punct('=')) {
    meta.kind = MetaKind::NameValue;
    meta.eq = c.bump();
    if (c.eof()) return error_at(c, "expected an expression");
    meta.value = c.rest();
    while (!c.eof()) c.bump();
  }
  meta.tokens = c.since(start);
  return {};
}

// Reads an attribute into `attr`.
Result<void> read_attribute(Cursor& c, Arena& arena, Attribute& attr) {
  const TokenTree* start = c.position();
  Result<const TokenTree*> pound = expect_punct(c, '#');
  if (!pound.ok()) return std::move(pound.error());
  attr.pound = *pound;
  attr.bang = optional_punct(c, '!');
  Result<const TokenTree*> bracket = expect_group(c, Delimiter::Bracket);
  if (!bracket.ok()) return std::move(bracket.error());
  attr.bracket = *bracket;
  Cursor inside = Cursor::inside(*attr.bracket);
  // `#[$m]`: the brackets hold one invisible group holding the meta.
  if (const TokenTree* group = peek_invisible_group(inside); group && group->next() == inside.end())
    inside = Cursor::inside(*group);
  VEXIL_TRY(read_meta(inside, arena, attr.meta));
  VEXIL_TRY(expect_end(inside));
  attr.tokens = c.since(start);
  return {};
}

}  // namespace

Result<Meta> Meta::parse(Cursor& c, Arena& arena) {
  Meta meta;
  VEXIL_TRY(read_meta(c, arena, meta));
  return meta;
}

Result<Attribute> Attribute::parse(Cursor& c, Arena& arena) {
  Attribute attr;
  VEXIL_TRY(read_attribute(c, arena, attr));
  return attr;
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

Result<List<Attribute>> parse_outer_attributes(Cursor& c, Arena& arena) {
  List<Attribute> attrs;
  while (c.peek_punct('#')) {
    if (const TokenTree* bang = c.peek(1); bang && bang->is_punct('!'))
      return Error::at(bang->span, "expected square brackets");
    Attribute attr;
    VEXIL_TRY(read_attribute(c, arena, attr));
    attrs.push(arena, attr);
  }
  return attrs;
}

}  // namespace vexil::syntax
