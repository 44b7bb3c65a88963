#include "platform/syntax/parse.h"

#include <cassert>
#include <string>
#include <vector>

#include "platform/syntax/lit.h"
#include "platform/syntax/steps.h"

namespace vexil::syntax {

Error error_at(const Cursor& c, std::string_view message) {
  if (c.eof()) return Error::at(c.end_span(), "unexpected end of input, " + std::string(message));
  return Error::at(c.span(), std::string(message));
}

Error expected_token(const Cursor& c, std::string_view token) {
  return error_at(c, "expected `" + std::string(token) + "`");
}

Result<void> expect_end(const Cursor& c) {
  if (c.eof()) return {};
  return Error::at(c.span(), "unexpected token");
}

Result<void> check_group_nesting(TokenRange range) {
  // Nesting needs a tree per level: a short input is shallow enough.
  if (range.end - range.begin <= static_cast<ptrdiff_t>(kMaxNesting)) return {};
  std::vector<const TokenTree*> open;  // the groups around the tree looked at
  for (const TokenTree* t = range.begin; t != range.end; ++t) {
    while (!open.empty() && t == open.back()->next()) open.pop_back();
    if (!t->is_group()) continue;
    open.push_back(t);
    if (open.size() > kMaxNesting) {
      const TokenTree* outermost = open.front();
      return Error::spanning({outermost, outermost->next()}, "nested too deeply");
    }
  }
  return {};
}

Result<void> TypeNesting::check(const Cursor& c) const {
  if (nesting_.depth <= kMaxNesting) return {};
  return Error::between(nesting_.outermost, c.span(), "nested too deeply");
}

bool Lookahead::note(std::string_view name, bool quoted) {
  if (count_ < sizeof expected_ / sizeof expected_[0])
    expected_[count_++] = {name.data(), static_cast<uint32_t>(name.size()), quoted};
  return false;
}

bool Lookahead::note_punct(char ch) {
  // One-character names for the message, kept in a table so that the view
  // outlives this call.
  static constexpr std::string_view kPuncts = "!#$%&*+,-./:;<=>?@^|~";
  size_t at = kPuncts.find(ch);
  assert(at != std::string_view::npos);
  return note(kPuncts.substr(at, 1), true);
}

bool Lookahead::lifetime() { return Lifetime::peek(c_) || note("lifetime", false); }
bool Lookahead::lit_str() { return LitStr::peek(c_) || note("string literal", false); }

bool Lookahead::group(Delimiter delimiter) {
  const TokenTree* t = c_.peek();
  return (t && t->is_group(delimiter)) || note(delimiter_name(delimiter), false);
}

Error Lookahead::error() const {
  auto name = [&](size_t i) {
    const Expected& e = expected_[i];
    std::string name(e.name, e.size);
    return e.quoted ? "`" + name + "`" : name;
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

Error expected_group(const Cursor& c, Delimiter delimiter) {
  return error_at(c, "expected " + std::string(delimiter_name(delimiter)));
}

bool is_keyword(std::string_view word) {
  // By first character, so that most identifiers are rejected at once.
  if (word.empty()) return false;
  switch (word[0]) {
    case 'S':
      return word == "Self";
    case '_':
      return word == "_";
    case 'a':
      return word == "abstract" || word == "as" || word == "async" || word == "await";
    case 'b':
      return word == "become" || word == "box" || word == "break";
    case 'c':
      return word == "const" || word == "continue" || word == "crate";
    case 'd':
      return word == "do" || word == "dyn";
    case 'e':
      return word == "else" || word == "enum" || word == "extern";
    case 'f':
      return word == "false" || word == "final" || word == "fn" || word == "for";
    case 'i':
      return word == "if" || word == "impl" || word == "in";
    case 'l':
      return word == "let" || word == "loop";
    case 'm':
      return word == "macro" || word == "match" || word == "mod" || word == "move" || word == "mut";
    case 'o':
      return word == "override";
    case 'p':
      return word == "priv" || word == "pub";
    case 'r':
      return word == "ref" || word == "return";
    case 's':
      return word == "self" || word == "static" || word == "struct" || word == "super";
    case 't':
      return word == "trait" || word == "true" || word == "try" || word == "type" ||
             word == "typeof";
    case 'u':
      return word == "unsafe" || word == "unsized" || word == "use";
    case 'v':
      return word == "virtual";
    case 'w':
      return word == "where" || word == "while";
    case 'y':
      return word == "yield";
    default:
      return false;
  }
}

Error expected_ident(const Cursor& c) {
  const TokenTree* t = c.peek();
  if (t && t->kind == TokenKind::Ident)
    return error_at(c, "expected identifier, found keyword `" + std::string(t->text) + "`");
  return error_at(c, "expected identifier");
}

namespace {

// `'a` at `t`, short of `end`.
bool is_lifetime_at(const TokenTree* t, const TokenTree* end) {
  return t != end && t->is_punct('\'') && t->spacing == Spacing::Joint && t->next() != end &&
         t->next()->kind == TokenKind::Ident;
}

// The invisible group at `t` when it holds exactly a lifetime, as a
// `$lt:lifetime` fragment arrives.
const TokenTree* lifetime_group_at(const TokenTree* t, const TokenTree* end) {
  if (t == end || !t->is_group(Delimiter::None)) return nullptr;
  TokenRange inside = TokenRange::inside(*t);
  bool sole =
      is_lifetime_at(inside.begin, inside.end) && inside.begin->next()->next() == inside.end;
  return sole ? t : nullptr;
}

}  // namespace

bool Lifetime::peek(const Cursor& c) {
  return is_lifetime_at(c.position(), c.end()) || lifetime_group_at(c.position(), c.end());
}

Result<void> Lifetime::read(Cursor& c, Lifetime& out) {
  if (!peek(c)) return error_at(c, "expected lifetime");
  if (const TokenTree* group = lifetime_group_at(c.position(), c.end())) {
    c.bump();
    out.apostrophe = group + 1;
    out.ident = group + 2;
    out.tokens = {group, group->next()};
    return {};
  }
  out.apostrophe = c.bump();
  out.ident = c.bump();
  out.tokens = {out.apostrophe, out.ident->next()};
  return {};
}

Result<Lifetime> Lifetime::parse(Cursor& c) {
  Lifetime lifetime{};
  VEXIL_TRY(read(c, lifetime));
  return lifetime;
}

Result<void> read_lifetime_item(Cursor& c, Arena& arena, ListStorage& list) {
  Lifetime lifetime{};
  VEXIL_TRY(Lifetime::read(c, lifetime));
  list.push_item(arena, &lifetime, sizeof lifetime);
  return {};
}

Result<void> expect_op(Cursor& c, std::string_view op, const TokenTree*& out) {
  out = optional_op(c, op);
  if (!out) return expected_token(c, op);
  return {};
}

Result<void> expect_punct(Cursor& c, char ch, const TokenTree*& out) {
  out = optional_punct(c, ch);
  if (!out) return expected_token(c, std::string_view(&ch, 1));
  return {};
}

Result<void> expect_word(Cursor& c, std::string_view word, const TokenTree*& out) {
  out = optional_word(c, word);
  if (!out) return expected_token(c, word);
  return {};
}

Result<void> expect_group(Cursor& c, Delimiter delimiter, const TokenTree*& out) {
  const TokenTree* t = c.peek();
  if (!t || !t->is_group(delimiter)) return expected_group(c, delimiter);
  out = c.bump();
  return {};
}

Result<void> parse_ident(Cursor& c, const TokenTree*& out) {
  if (!peek_ident(c)) return expected_ident(c);
  out = c.bump();
  return {};
}

Result<void> parse_any_ident(Cursor& c, const TokenTree*& out) {
  const TokenTree* t = c.peek();
  if (!t || t->kind != TokenKind::Ident) return expected_ident(c);
  out = c.bump();
  return {};
}

Result<void> read_terminated(Cursor& c, Arena& arena, ListStorage& list, char sep, ReadItem read) {
  while (!c.eof()) {
    VEXIL_TRY(read(c, arena, list));
    if (c.eof()) break;
    const TokenTree* punct = nullptr;
    VEXIL_TRY(expect_punct(c, sep, punct));
    list.push_punct(arena, punct);
  }
  return {};
}

Result<void> read_until_gt(Cursor& c, Arena& arena, ListStorage& list, ReadItem read) {
  while (!c.peek_punct('>')) {
    VEXIL_TRY(read(c, arena, list));
    if (c.peek_punct('>')) break;
    const TokenTree* comma = nullptr;
    VEXIL_TRY(expect_punct(c, ',', comma));
    list.push_punct(arena, comma);
  }
  return {};
}

Result<void> read_bounds_until(Cursor& c, Arena& arena, ListStorage& list, ReadItem read,
                               bool (*stop)(const Cursor& c)) {
  while (!stop(c)) {
    VEXIL_TRY(read(c, arena, list));
    const TokenTree* plus = optional_punct(c, '+');
    if (!plus) break;
    list.push_punct(arena, plus);
  }
  return {};
}

// A comma inside generic arguments (`f::<A, B>()`, `<T as Tr<A, B>>::N`)
// does not end the expression. A `<` opens them after `::`, where an operand
// starts (first, or after an operator), or inside them; elsewhere it
// compares. The `>` of `->` closes nothing.
TokenRange skip_to_comma(Cursor& c) {
  const TokenTree* start = c.position();
  const TokenTree* before = nullptr;  // the two trees before the next one
  const TokenTree* last = nullptr;
  uint32_t angles = 0;
  while (!c.eof() && (angles > 0 || !c.peek_punct(','))) {
    const TokenTree* t = c.bump();
    bool after_path_sep =
        before && before->is_punct(':') && before->spacing == Spacing::Joint && last->is_punct(':');
    bool in_arrow = last && last->is_punct('-') && last->spacing == Spacing::Joint;
    bool operand_starts = !last || (last->kind == TokenKind::Punct && !last->is_punct('>'));
    if (t->is_punct('<') && (angles > 0 || after_path_sep || operand_starts)) ++angles;
    if (t->is_punct('>') && angles > 0 && !in_arrow) --angles;
    before = last;
    last = t;
  }
  return c.since(start);
}

}  // namespace vexil::syntax
