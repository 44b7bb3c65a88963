// The parser's own steps, which its grammar areas share and the rest of the
// engine does not call: making nodes, reading tokens into a node's fields,
// the loops that read lists, and the bounds on nesting.
#ifndef VEXIL_PLATFORM_SYNTAX_STEPS_H_
#define VEXIL_PLATFORM_SYNTAX_STEPS_H_

#include <cstdint>
#include <new>  // placement new
#include <string_view>

#include "platform/cursor.h"
#include "platform/error.h"
#include "platform/syntax/arena.h"
#include "platform/syntax/list.h"
#include "platform/syntax/parse.h"
#include "platform/token.h"

namespace vexil::syntax {

/// A node of the form `T`, its kind set, in `arena`.
template <class T>
T* make_node(Arena& arena) {
  T* node = new (arena.allocate(sizeof(T), alignof(T))) T{};
  node->kind = T::kKind;
  return node;
}

// ---- Trees tested in place ----
//
// The hot paths test the next tree's fields themselves: unoptimized, each
// of a cursor's helpers is a call, and a literal handed to one is measured
// with `strlen` each time.

/// Whether `t`, null at the end, is the punctuation character `ch`.
bool is_punct_at(const TokenTree* t, char ch);
/// Whether `t`, short of `end`, and the tree after it are a joint `::`.
bool is_path_sep(const TokenTree* t, const TokenTree* end);
/// Whether `t`, null at the end, can be a segment of a type or expression
/// path: an identifier that is raw, no keyword, or `self`, `super`,
/// `crate` or `Self`.
bool is_segment_ident(const TokenTree* t);
/// Whether `t`, null at the end, is the identifier `word` and not raw.
bool is_word_at(const TokenTree* t, const char* word, size_t size);
template <size_t N>
bool is_word_at(const TokenTree* t, const char (&word)[N]) {
  return is_word_at(t, word, N - 1);
}

// ---- Tokens into fields ----
//
// Each writes the tree it consumed to `out`, or fails as its counterpart in
// parse.h does.

Result<void> expect_op(Cursor& c, std::string_view op, const TokenTree*& out);
Result<void> expect_punct(Cursor& c, char ch, const TokenTree*& out);
Result<void> expect_word(Cursor& c, std::string_view word, const TokenTree*& out);
Result<void> expect_group(Cursor& c, Delimiter delimiter, const TokenTree*& out);
Result<void> parse_ident(Cursor& c, const TokenTree*& out);
Result<void> parse_any_ident(Cursor& c, const TokenTree*& out);

// ---- Lists ----

/// Reads one item and appends it to `list`.
using ReadItem = Result<void> (*)(Cursor& c, Arena& arena, ListStorage& list);

/// Items separated by `sep` up to the end of `c`, a trailing one allowed:
/// the contents of a group. A missing separator is "expected `,`".
Result<void> read_terminated(Cursor& c, Arena& arena, ListStorage& list, char sep, ReadItem read);
/// Items separated by `,` until `>`, which is left for the caller: the
/// inside of `<...>`. A missing separator is "expected `,`".
Result<void> read_until_gt(Cursor& c, Arena& arena, ListStorage& list, ReadItem read);
/// Bounds joined by `+` until `stop(c)` holds before a bound or no `+`
/// follows one: `'a + 'b`, `Clone + Send`; the list may be empty.
Result<void> read_bounds_until(Cursor& c, Arena& arena, ListStorage& list, ReadItem read,
                               bool (*stop)(const Cursor& c));

/// List items: each reads one and appends it.
Result<void> read_type_item(Cursor& c, Arena& arena, ListStorage& list);
Result<void> read_generic_argument_item(Cursor& c, Arena& arena, ListStorage& list);
Result<void> read_lifetime_item(Cursor& c, Arena& arena, ListStorage& list);
Result<void> read_bound_item(Cursor& c, Arena& arena, ListStorage& list);

/// Consumes trees up to the next `,` among them or the end: an expression
/// whose inside the grammar does not need.
TokenRange skip_to_comma(Cursor& c);

// ---- Nesting ----

/// Succeeds when no group in `range` lies deeper than `kMaxNesting`;
/// otherwise "nested too deeply" over the outermost group of the nest.
Result<void> check_group_nesting(TokenRange range);

/// One more type read inside the types being read, from the next tree of
/// `c`, for as long as it lives.
class TypeNesting {
 public:
  TypeNesting(const Cursor& c, Arena& arena) : nesting_(arena.type_nesting()) {
    if (nesting_.depth++ == 0) nesting_.outermost = c.span();
  }
  ~TypeNesting() { --nesting_.depth; }
  TypeNesting(const TypeNesting&) = delete;
  TypeNesting& operator=(const TypeNesting&) = delete;

  /// Whether this type lies past `kMaxNesting`.
  bool too_deep() const { return nesting_.depth > kMaxNesting; }
  /// "nested too deeply", from the outermost type to the next tree of `c`.
  Error error(const Cursor& c) const;

 private:
  Arena::TypeNesting& nesting_;
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_STEPS_H_
