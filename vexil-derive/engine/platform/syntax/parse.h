// What every grammar area shares: the single place parse errors are made,
// the token-level steps (punctuation, words, identifiers, lifetimes) the
// nodes are read with, and how a failed step reports.
//
// Nodes are plain structs in the arena of the parse that made them, linked
// by pointers; a node with several forms is a base with a `kind` and one
// derived struct per form, reached with `as<Form>()`, which is null for
// another form. Nodes point into the
// trees they were parsed from, which must outlive them.
//
// A node's `read` writes it through its last parameter and returns a
// `Result<void>`, so that the parser passes errors up through one result
// type; `parse`, which returns the node, is for the rest of the engine.
#ifndef VEXIL_PLATFORM_SYNTAX_PARSE_H_
#define VEXIL_PLATFORM_SYNTAX_PARSE_H_

#include <cstdint>
#include <string_view>

#include "platform/cursor.h"
#include "platform/error.h"
#include "platform/syntax/list.h"
#include "platform/token.h"

namespace vexil::syntax {

// ---- Errors ----

/// An error about the next tree in `c`, or, at the end, "unexpected end of
/// input, " followed by `message` at the cursor's end span.
Error error_at(const Cursor& c, std::string_view message);
/// "expected `token`" about the next tree in `c`.
Error expected_token(const Cursor& c, std::string_view token);
/// Succeeds when `c` is at its end; otherwise "unexpected token" at the
/// first tree left.
Result<void> expect_end(const Cursor& c);

// ---- Nesting ----

/// The deepest nesting the parser reads, of groups and of types in types:
/// past what any compiler accepts, and shallow enough that the bridge can
/// give the engine a stack for it.
inline constexpr uint32_t kMaxNesting = 16384;

// ---- Punctuation and words ----
//
// The steps every node takes for its tokens, inline so that each compares
// with the literal it is given.

/// Whether the operator `op` (`::`, `->`, `...`) comes next: its characters
/// as punctuation, all but the last joint to the next.
inline bool peek_op(const Cursor& c, std::string_view op) {
  const TokenTree* t = c.position();
  for (size_t i = 0; i < op.size(); ++i, t = t->next()) {
    if (t == c.end() || !t->is_punct(op[i])) return false;
    if (i + 1 < op.size() && t->spacing != Spacing::Joint) return false;
  }
  return true;
}
/// Consumes `op` when it comes next and returns its first character's tree.
inline const TokenTree* optional_op(Cursor& c, std::string_view op) {
  if (!peek_op(c, op)) return nullptr;
  const TokenTree* first = c.peek();
  for (size_t i = 0; i < op.size(); ++i) c.bump();
  return first;
}
inline const TokenTree* optional_punct(Cursor& c, char ch) {
  return c.peek_punct(ch) ? c.bump() : nullptr;
}
inline const TokenTree* optional_word(Cursor& c, std::string_view word) {
  return c.peek_word(word) ? c.bump() : nullptr;
}
inline Result<const TokenTree*> expect_op(Cursor& c, std::string_view op) {
  if (const TokenTree* t = optional_op(c, op)) return t;
  return expected_token(c, op);
}
inline Result<const TokenTree*> expect_punct(Cursor& c, char ch) {
  if (const TokenTree* t = optional_punct(c, ch)) return t;
  return expected_token(c, std::string_view(&ch, 1));
}
inline Result<const TokenTree*> expect_word(Cursor& c, std::string_view word) {
  if (const TokenTree* t = optional_word(c, word)) return t;
  return expected_token(c, word);
}
/// "parentheses", "curly braces", "square brackets" or "invisible group".
std::string_view delimiter_name(Delimiter delimiter);
/// "expected curly braces" and the like, about the next tree in `c`.
Error expected_group(const Cursor& c, Delimiter delimiter);
/// A group with the given delimiter.
inline Result<const TokenTree*> expect_group(Cursor& c, Delimiter delimiter) {
  const TokenTree* t = c.peek();
  if (t && t->is_group(delimiter)) return c.bump();
  return expected_group(c, delimiter);
}

/// An invisible group next, as macro_rules wraps a `$x:ty` or `$x:path`.
inline const TokenTree* peek_invisible_group(const Cursor& c) {
  const TokenTree* t = c.peek();
  return t && t->is_group(Delimiter::None) ? t : nullptr;
}

// ---- Identifiers ----

/// What a word is to the grammar: a plain identifier, one of the keywords
/// that may be a path's segment (`self`, `super`, `crate`, `Self`), or
/// another keyword.
enum class Keyword : uint8_t { None, PathSegment, Other };
Keyword keyword_of(std::string_view word);
/// The words that cannot be a plain identifier (`_`, `fn`, `self`, ...).
bool is_keyword(std::string_view word);
/// Whether `t` is an identifier that names something: raw, or no keyword.
inline bool accepts_as_ident(const TokenTree& t) {
  return t.kind == TokenKind::Ident && (t.raw || keyword_of(t.text) == Keyword::None);
}
/// Whether an identifier that is not a keyword comes next.
inline bool peek_ident(const Cursor& c) {
  const TokenTree* t = c.peek();
  return t && accepts_as_ident(*t);
}
/// "expected identifier", or "expected identifier, found keyword `fn`",
/// about the next tree in `c`.
Error expected_ident(const Cursor& c);
/// An identifier that is not a keyword.
inline Result<const TokenTree*> parse_ident(Cursor& c) {
  if (peek_ident(c)) return c.bump();
  return expected_ident(c);
}
/// An identifier of any kind, keywords included.
inline Result<const TokenTree*> parse_any_ident(Cursor& c) {
  const TokenTree* t = c.peek();
  if (t && t->kind == TokenKind::Ident) return c.bump();
  return expected_ident(c);
}

/// `'a`: a joint `'` and an identifier, alone or in the invisible group a
/// `$lt:lifetime` fragment arrives in; `tokens` then is the group.
struct Lifetime : Node {
  const TokenTree* apostrophe;
  const TokenTree* ident;

  static bool peek(const Cursor& c);
  static Result<void> read(Cursor& c, Lifetime& out);
  static Result<Lifetime> parse(Cursor& c);
  std::string_view name() const { return ident->text; }
};

// ---- Lookahead ----

/// Collects what a parser looked for at one position, so that a failure
/// says "expected X", "expected X or Y" or "expected one of: X, Y, Z".
/// Words and operators are kept by reference: pass literals.
class Lookahead {
 public:
  explicit Lookahead(const Cursor& c) : c_(c) {}
  bool punct(char ch) { return c_.peek_punct(ch) || note_punct(ch); }
  /// An operator of joint characters such as `::`.
  bool op(std::string_view op) { return peek_op(c_, op) || note(op, true); }
  /// A keyword or other fixed word.
  bool word(std::string_view word) { return c_.peek_word(word) || note(word, true); }
  /// An identifier that is not a keyword.
  bool ident() { return peek_ident(c_) || note("identifier", false); }
  bool lifetime();
  /// A string literal, `$l:literal` fragments included.
  bool lit_str();
  bool group(Delimiter delimiter);
  Error error() const;

 private:
  // Records what was not found, for the message; returns false.
  bool note(std::string_view name, bool quoted);
  bool note_punct(char ch);

  // Plain members, so that making a lookahead copies a cursor and no more.
  struct Expected {
    const char* name;
    uint32_t size;
    bool quoted;  // shown in backticks, as a token is
  };
  Cursor c_;               // a copy: the position looked at
  Expected expected_[16];  // the first `count_` are set
  uint32_t count_ = 0;
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_PARSE_H_
