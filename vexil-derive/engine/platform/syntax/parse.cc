/*
 * Implements the token-level steps that the grammar is read with, and the wording of their errors.
 * A step looks at the next tree, consumes it on a match, and otherwise reports the tree still in
 * front of the cursor, so nothing may be consumed before the error is made. The list readers
 * repeat an item reader passed in as a function and push items and separators into untyped list
 * storage. Trees lie flat in memory, a group followed by its contents, and several functions walk
 * them directly.
 */
#include "platform/syntax/parse.h"

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

#include "platform/syntax/lit.h"
#include "platform/syntax/steps.h"

namespace vexil::syntax {

Error error_at(const Cursor& c, std::string_view message) {
  // There is no tree to point at, so the end span stands in; for a cursor inside a group that is
  // the closing delimiter.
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
  // Steps with `++` and not `next()`, so that a group's contents are visited right after it,
  // without recursion. A group is over when `t` reaches its `next()`, and several can end at one
  // tree: in `((a)) b`, reaching `b` pops both.
  for (const TokenTree* t = range.begin; t != range.end; ++t) {
    while (!open.empty() && t == open.back()->next()) open.pop_back();
    if (!t->is_group()) continue;
    open.push_back(t);
    // Exactly kMaxNesting open groups pass; one more fails, and the error covers the whole
    // outermost group.
    if (open.size() > kMaxNesting) {
      const TokenTree* outermost = open.front();
      return Error::spanning({outermost, outermost->next()}, "nested too deeply");
    }
  }
  return {};
}

Error TypeNesting::error(const Cursor& c) const {
  return Error::between(nesting_.outermost, c.span(), "nested too deeply");
}

bool is_punct_at(const TokenTree* t, char ch) {
  return t && t->kind == TokenKind::Punct && t->ch == ch;
}

// Only the first colon must be joint: `::` passes and `: :` does not, while the spacing of the
// second has no say. `t` may equal `end` but must not lie past it.
bool is_path_sep(const TokenTree* t, const TokenTree* end) {
  if (t == end || t->kind != TokenKind::Punct || t->ch != ':' || t->spacing != Spacing::Joint)
    return false;
  const TokenTree* second = t + 1;  // a leaf covers itself only
  return second != end && second->kind == TokenKind::Punct && second->ch == ':';
}

bool is_word_at(const TokenTree* t, const char* word, size_t size) {
  if (!t || t->kind != TokenKind::Ident || t->raw) return false;
  std::string_view text = t->text;
  return text.size() == size && std::memcmp(text.data(), word, size) == 0;
}

// Wider than a plain identifier by `self`, `super`, `crate` and `Self`; `fn` passes only as
// `r#fn`.
bool is_segment_ident(const TokenTree* t) {
  return t && t->kind == TokenKind::Ident && (t->raw || keyword_of(t->text) != Keyword::Other);
}

// Returns false so that callers can write `found || note(...)`. Once the 16 places are taken,
// further names are dropped and the message lists the first 16.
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
  // A character handed to `punct` must be in the table, so a new one has to be added there first.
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

Keyword keyword_of(std::string_view word) {
  size_t n = word.size();
  // The switch below reads the first character, which an empty word does not have.
  if (n == 0) return Keyword::None;
  const char* p = word.data();
  // By first character, then by length, with no call unless the length
  // matches: the parser asks about every identifier it reads.
#define VEXIL_IS(k) (n == sizeof(k) - 1 && std::memcmp(p, k, sizeof(k) - 1) == 0)
  bool other = false;
  switch (p[0]) {
    case 'S':
      return VEXIL_IS("Self") ? Keyword::PathSegment : Keyword::None;
    case '_':
      other = n == 1;
      break;
    case 'a':
      other = VEXIL_IS("abstract") || VEXIL_IS("as") || VEXIL_IS("async") || VEXIL_IS("await");
      break;
    case 'b':
      other = VEXIL_IS("become") || VEXIL_IS("box") || VEXIL_IS("break");
      break;
    case 'c':
      if (VEXIL_IS("crate")) return Keyword::PathSegment;
      other = VEXIL_IS("const") || VEXIL_IS("continue");
      break;
    case 'd':
      other = VEXIL_IS("do") || VEXIL_IS("dyn");
      break;
    case 'e':
      other = VEXIL_IS("else") || VEXIL_IS("enum") || VEXIL_IS("extern");
      break;
    case 'f':
      other = VEXIL_IS("false") || VEXIL_IS("final") || VEXIL_IS("fn") || VEXIL_IS("for");
      break;
    case 'i':
      other = VEXIL_IS("if") || VEXIL_IS("impl") || VEXIL_IS("in");
      break;
    case 'l':
      other = VEXIL_IS("let") || VEXIL_IS("loop");
      break;
    case 'm':
      other = VEXIL_IS("macro") || VEXIL_IS("match") || VEXIL_IS("mod") || VEXIL_IS("move") ||
              VEXIL_IS("mut");
      break;
    case 'o':
      other = VEXIL_IS("override");
      break;
    case 'p':
      other = VEXIL_IS("priv") || VEXIL_IS("pub");
      break;
    case 'r':
      other = VEXIL_IS("ref") || VEXIL_IS("return");
      break;
    case 's':
      if (VEXIL_IS("self") || VEXIL_IS("super")) return Keyword::PathSegment;
      other = VEXIL_IS("static") || VEXIL_IS("struct");
      break;
    case 't':
      other = VEXIL_IS("trait") || VEXIL_IS("true") || VEXIL_IS("try") || VEXIL_IS("type") ||
              VEXIL_IS("typeof");
      break;
    case 'u':
      // `union` is not listed, since it is a keyword only in certain places and stays usable as a
      // name.
      other = VEXIL_IS("unsafe") || VEXIL_IS("unsized") || VEXIL_IS("use");
      break;
    case 'v':
      other = VEXIL_IS("virtual");
      break;
    case 'w':
      other = VEXIL_IS("where") || VEXIL_IS("while");
      break;
    case 'y':
      other = VEXIL_IS("yield");
      break;
    default:
      break;
  }
#undef VEXIL_IS
  return other ? Keyword::Other : Keyword::None;
}

bool is_keyword(std::string_view word) { return keyword_of(word) != Keyword::None; }

// Meant for a tree already refused as a name: an identifier found here is reported as a keyword
// without another check.
Error expected_ident(const Cursor& c) {
  const TokenTree* t = c.peek();
  if (t && t->kind == TokenKind::Ident)
    return error_at(c, "expected identifier, found keyword `" + std::string(t->text) + "`");
  return error_at(c, "expected identifier");
}

namespace {

// `'a` at `t`, short of `end`.
bool is_lifetime_at(const TokenTree* t, const TokenTree* end) {
  // An apostrophe may be the last tree of its range, so the end is tested again before the tree
  // after it is read.
  return t != end && t->is_punct('\'') && t->spacing == Spacing::Joint && t->next() != end &&
         t->next()->kind == TokenKind::Ident;
}

// The invisible group at `t` when it holds exactly a lifetime, as a
// `$lt:lifetime` fragment arrives.
const TokenTree* lifetime_group_at(const TokenTree* t, const TokenTree* end) {
  if (t == end || !t->is_group(Delimiter::None)) return nullptr;
  TokenRange inside = TokenRange::inside(*t);
  // The first test proves that both trees exist, so the two `next()` calls stay inside the group;
  // landing on its end then rules out `'a 'b`.
  bool sole =
      is_lifetime_at(inside.begin, inside.end) && inside.begin->next()->next() == inside.end;
  return sole ? t : nullptr;
}

}  // namespace

bool Lifetime::peek(const Cursor& c) {
  // Most trees asked about are neither an apostrophe nor a group.
  const TokenTree* t = c.peek();
  if (!t) return false;
  if (t->kind == TokenKind::Punct) return t->ch == '\'' && is_lifetime_at(t, c.end());
  return t->kind == TokenKind::Group && lifetime_group_at(t, c.end());
}

Result<void> Lifetime::read(Cursor& c, Lifetime& out) {
  // The bare form below takes two trees without looking at them, which this check allows.
  if (!peek(c)) return error_at(c, "expected lifetime");
  if (const TokenTree* group = lifetime_group_at(c.position(), c.end())) {
    c.bump();
    // The contents follow the group in memory, the apostrophe at +1 and the identifier at +2. The
    // one bump above has passed them along with the group.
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

// The list knows only an address and a size, so this reader must be paired with a list whose items
// are `Lifetime`.
Result<void> read_lifetime_item(Cursor& c, Arena& arena, ListStorage& list) {
  Lifetime lifetime{};
  VEXIL_TRY(Lifetime::read(c, lifetime));
  list.push_item(arena, &lifetime, sizeof lifetime);
  return {};
}

// On failure `out` is null here and in the next two functions, while the group and identifier
// steps after them leave it as it was.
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

// Reads up to the end of `c`, with an optional trailing separator; empty input gives no items. For
// `'a, 'b,` the second comma is pushed, the cursor is then at its end, and the loop stops with the
// list trailing.
Result<void> read_terminated(Cursor& c, Arena& arena, ListStorage& list, char sep, ReadItem read) {
  while (!c.eof()) {
    VEXIL_TRY(read(c, arena, list));
    const TokenTree* t = c.peek();
    if (!t) break;
    if (t->kind != TokenKind::Punct || t->ch != sep)
      return expected_token(c, std::string_view(&sep, 1));
    list.push_punct(arena, c.bump());
  }
  return {};
}

Result<void> read_until_gt(Cursor& c, Arena& arena, ListStorage& list, ReadItem read) {
  // The end of input also enters the loop, so that `read` reports the missing item. The closing
  // `>` is left for the caller, and its spacing is not looked at, so in `A>>` the first `>` ends
  // the list. Reading `t` again after a comma lets a trailing comma stand before the `>`.
  for (const TokenTree* t = c.peek(); !t || t->kind != TokenKind::Punct || t->ch != '>';) {
    VEXIL_TRY(read(c, arena, list));
    t = c.peek();
    if (t && t->kind == TokenKind::Punct && t->ch == '>') break;
    if (!t || t->kind != TokenKind::Punct || t->ch != ',') return expected_token(c, ",");
    list.push_punct(arena, c.bump());
    t = c.peek();
  }
  return {};
}

Result<void> read_bounds_until(Cursor& c, Arena& arena, ListStorage& list, ReadItem read,
                               bool (*stop)(const Cursor& c)) {
  // `stop` is asked before each bound, which allows an empty list and a trailing `+`. After a
  // bound with no `+` the loop ends without asking, and whatever comes next is left for the caller
  // to judge.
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
  // A group is one tree to the cursor, so commas inside parentheses are not met here.
  while (!c.eof() && (angles > 0 || !c.peek_punct(','))) {
    const TokenTree* t = c.bump();
    // `last` needs no null test, since it is set whenever `before` is.
    bool after_path_sep =
        before && before->is_punct(':') && before->spacing == Spacing::Joint && last->is_punct(':');
    bool in_arrow = last && last->is_punct('-') && last->spacing == Spacing::Joint;
    // In `a < b, c` the `<` follows an identifier and compares, so the result is `a < b`. In
    // `f::<A, B>(), x` it follows `::` and the count goes to 1, the comma after `A` is passed, `>`
    // brings the count back to 0, and the comma after `()` ends the walk.
    bool operand_starts = !last || (last->kind == TokenKind::Punct && !last->is_punct('>'));
    if (t->is_punct('<') && (angles > 0 || after_path_sep || operand_starts)) ++angles;
    if (t->is_punct('>') && angles > 0 && !in_arrow) --angles;
    before = last;
    last = t;
  }
  // The comma is left for the caller; the range is empty when a comma or the end came first.
  return c.since(start);
}

}  // namespace vexil::syntax
