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

}  // namespace

Result<Meta> Meta::parse(Cursor& c) {
  const TokenTree* start = c.position();
  Result<Path> path = Path::parse_mod_style(c);
  if (!path.ok()) return std::move(path.error());
  Meta meta;
  meta.path = std::move(*path);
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
  return meta;
}

Result<Attribute> Attribute::parse(Cursor& c) {
  const TokenTree* start = c.position();
  Attribute attr;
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
  Result<Meta> meta = parse_all(inside, &Meta::parse);
  if (!meta.ok()) return std::move(meta.error());
  attr.meta = std::move(*meta);
  attr.tokens = c.since(start);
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

Result<std::vector<Attribute>> parse_outer_attributes(Cursor& c) {
  std::vector<Attribute> attrs;
  while (c.peek_punct('#')) {
    if (const TokenTree* bang = c.peek(1); bang && bang->is_punct('!'))
      return Error::at(bang->span, "expected square brackets");
    Result<Attribute> attr = Attribute::parse(c);
    if (!attr.ok()) return std::move(attr.error());
    attrs.push_back(std::move(*attr));
  }
  return attrs;
}

}  // namespace vexil::syntax
