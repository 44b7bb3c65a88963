#include "platform/syntax/parse.h"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "platform/syntax/lit.h"

namespace vexil::syntax {

Error error_at(const Cursor& c, std::string_view message) {
  if (c.eof()) return Error::at(c.end_span(), "unexpected end of input, " + std::string(message));
  return Error::at(c.span(), std::string(message));
}

Result<void> expect_end(const Cursor& c) {
  if (c.eof()) return {};
  return Error::at(c.span(), "unexpected token");
}

bool Lookahead::note(bool found, std::string_view name, bool quoted) {
  if (!found && count_ < expected_.size()) expected_[count_++] = {name, quoted};
  return found;
}

bool Lookahead::punct(char ch) {
  // One-character names for the message, kept in a table so that the view
  // outlives this call.
  static constexpr std::string_view kPuncts = "!#$%&*+,-./:;<=>?@^|~";
  size_t at = kPuncts.find(ch);
  assert(at != std::string_view::npos);
  return note(c_.peek_punct(ch), kPuncts.substr(at, 1), true);
}

bool Lookahead::op(std::string_view op) { return note(peek_op(c_, op), op, true); }
bool Lookahead::word(std::string_view word) { return note(c_.peek_word(word), word, true); }
bool Lookahead::ident() { return note(peek_ident(c_), "identifier", false); }
bool Lookahead::lifetime() { return note(Lifetime::peek(c_), "lifetime", false); }
bool Lookahead::lit_str() { return note(LitStr::peek(c_), "string literal", false); }

bool Lookahead::group(Delimiter delimiter) {
  const TokenTree* t = c_.peek();
  return note(t && t->is_group(delimiter), delimiter_name(delimiter), false);
}

Error Lookahead::error() const {
  auto name = [&](size_t i) {
    const Expected& e = expected_[i];
    return e.quoted ? "`" + std::string(e.name) + "`" : std::string(e.name);
  };
  if (count_ == 0) return error_at(c_, "unexpected token");
  std::string message;
  if (count_ == 1) {
    message = "expected " + name(0);
  } else if (count_ == 2) {
    message = "expected " + name(0) + " or " + name(1);
  } else {
    message = "expected one of: ";
    for (size_t i = 0; i < count_; ++i) message += (i ? ", " : "") + name(i);
  }
  return error_at(c_, message);
}

bool peek_op(const Cursor& c, std::string_view op) {
  const TokenTree* t = c.position();
  for (size_t i = 0; i < op.size(); ++i, t = t->next()) {
    if (t == c.end() || !t->is_punct(op[i])) return false;
    if (i + 1 < op.size() && t->spacing != Spacing::Joint) return false;
  }
  return true;
}

const TokenTree* optional_op(Cursor& c, std::string_view op) {
  if (!peek_op(c, op)) return nullptr;
  const TokenTree* first = c.peek();
  for (size_t i = 0; i < op.size(); ++i) c.bump();
  return first;
}

const TokenTree* optional_punct(Cursor& c, char ch) {
  return c.peek_punct(ch) ? c.bump() : nullptr;
}

const TokenTree* optional_word(Cursor& c, std::string_view word) {
  return c.peek_word(word) ? c.bump() : nullptr;
}

Result<const TokenTree*> expect_op(Cursor& c, std::string_view op) {
  if (const TokenTree* t = optional_op(c, op)) return t;
  return error_at(c, "expected `" + std::string(op) + "`");
}

Result<const TokenTree*> expect_punct(Cursor& c, char ch) {
  if (const TokenTree* t = optional_punct(c, ch)) return t;
  return error_at(c, std::string("expected `") + ch + "`");
}

Result<const TokenTree*> expect_word(Cursor& c, std::string_view word) {
  if (const TokenTree* t = optional_word(c, word)) return t;
  return error_at(c, "expected `" + std::string(word) + "`");
}

std::string_view delimiter_name(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::Parenthesis:
      return "parentheses";
    case Delimiter::Brace:
      return "curly braces";
    case Delimiter::Bracket:
      return "square brackets";
    case Delimiter::None:
      break;
  }
  return "invisible group";
}

Result<const TokenTree*> expect_group(Cursor& c, Delimiter delimiter) {
  const TokenTree* t = c.peek();
  if (t && t->is_group(delimiter)) return c.bump();
  return error_at(c, "expected " + std::string(delimiter_name(delimiter)));
}

const TokenTree* peek_invisible_group(const Cursor& c) {
  const TokenTree* t = c.peek();
  return t && t->is_group(Delimiter::None) ? t : nullptr;
}

bool is_keyword(std::string_view word) {
  static constexpr std::string_view kKeywords[] = {
      "Self",    "_",     "abstract", "as",     "async",  "await",  "become",  "box",
      "break",   "const", "continue", "crate",  "do",     "dyn",    "else",    "enum",
      "extern",  "false", "final",    "fn",     "for",    "if",     "impl",    "in",
      "let",     "loop",  "macro",    "match",  "mod",    "move",   "mut",     "override",
      "priv",    "pub",   "ref",      "return", "self",   "static", "struct",  "super",
      "trait",   "true",  "try",      "type",   "typeof", "unsafe", "unsized", "use",
      "virtual", "where", "while",    "yield"};
  static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords)));
  return std::binary_search(std::begin(kKeywords), std::end(kKeywords), word);
}

bool accepts_as_ident(const TokenTree& t) {
  return t.kind == TokenKind::Ident && (t.raw || !is_keyword(t.text));
}

bool peek_ident(const Cursor& c) {
  const TokenTree* t = c.peek();
  return t && accepts_as_ident(*t);
}

Result<const TokenTree*> parse_ident(Cursor& c) {
  const TokenTree* t = c.peek();
  if (t && t->kind == TokenKind::Ident && !accepts_as_ident(*t))
    return error_at(c, "expected identifier, found keyword `" + std::string(t->text) + "`");
  if (!t || t->kind != TokenKind::Ident) return error_at(c, "expected identifier");
  return c.bump();
}

Result<const TokenTree*> parse_any_ident(Cursor& c) {
  const TokenTree* t = c.peek();
  if (!t || t->kind != TokenKind::Ident) return error_at(c, "expected identifier");
  return c.bump();
}

bool Lifetime::peek(const Cursor& c) {
  const TokenTree* t = c.peek();
  return t && t->is_punct('\'') && t->spacing == Spacing::Joint && t->next() != c.end() &&
         t->next()->kind == TokenKind::Ident;
}

Result<Lifetime> Lifetime::parse(Cursor& c) {
  if (!peek(c)) return error_at(c, "expected lifetime");
  Lifetime lifetime;
  lifetime.apostrophe = c.bump();
  lifetime.ident = c.bump();
  lifetime.tokens = {lifetime.apostrophe, lifetime.ident->next()};
  return lifetime;
}

TokenRange skip_to_comma(Cursor& c) {
  const TokenTree* start = c.position();
  while (!c.eof() && !c.peek_punct(',')) c.bump();
  return c.since(start);
}

}  // namespace vexil::syntax
