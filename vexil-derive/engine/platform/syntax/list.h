// Nodes, and the lists of them a parse builds in its arena: plain items, as
// in a path's segments, or items with the separators written between them,
// as in `a, b, c,` or `Clone + Send`.
#ifndef VEXIL_PLATFORM_SYNTAX_LIST_H_
#define VEXIL_PLATFORM_SYNTAX_LIST_H_

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/syntax/arena.h"
#include "platform/token.h"

namespace vexil::syntax {

/// A node parsed from a run of sibling trees. Printing it copies them, so
/// the user's tokens come back with their spans.
///
/// Nodes and lists have no default member values, so they need no
/// constructor: they are made with `{}`, which zeroes them, and each kind
/// enum starts with the kind a zeroed node has.
struct Node {
  TokenRange tokens;
  void to_tokens(TokenStream& out) const { out.append(tokens); }
};

inline TokenRange tokens_of(const Node& node) { return node.tokens; }
inline TokenRange tokens_of(const Node* node) { return node->tokens; }

/// What every list holds, whatever its items: their bytes in arena storage,
/// which doubles when a push finds it full, and the separator after each.
/// Items are trivially copyable, so one untyped list serves every type, and
/// the typed lists below only name the type.
///
/// Lists are plain values: a copy shares the items, but only the list that
/// made the storage grows into it, so a copy's first push moves the copy to
/// storage of its own, and pushing to one copy never shows in another.
class ListStorage {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  /// Whether a separator follows the last item.
  bool trailing() const { return trailing_; }

  /// Appends an item where one is due: first, or after a separator. Every
  /// item of a list has the same `item_size`.
  void push_item(Arena& arena, const void* item, uint32_t item_size);
  /// Appends an item to a list written without separators.
  void push_plain(Arena& arena, const void* item, uint32_t item_size);
  /// Appends the separator after the last item: an input token, or null for
  /// one added later, which prints with the call-site span.
  void push_punct(Arena& arena, const TokenTree* punct);
  /// Appends an item, adding a separator first unless the list is empty or
  /// already ends with one.
  void push_separated(Arena& arena, const void* item, uint32_t item_size);
  /// Prints the separator that follows item `i`, if one does: as written,
  /// or `sep` at the call site for one added later.
  void print_punct(size_t i, char sep, TokenStream& out) const;

 protected:
  const void* items() const { return items_; }

 private:
  void grow(Arena& arena);

  char* items_;
  const TokenTree** puncts_;  // puncts_[i] follows item i
  uint32_t size_;
  uint32_t capacity_;
  uint32_t item_size_;
  bool trailing_;
  const ListStorage* owner_;  // the list that may grow into the storage
};

/// Items of type `T`.
template <class T>
struct List : ListStorage {
  const T& operator[](size_t i) const { return begin()[i]; }
  const T* begin() const { return static_cast<const T*>(items()); }
  const T* end() const { return begin() + size(); }

  void push(Arena& arena, const T& item) {
    static_assert(std::is_trivially_copyable_v<T>, "items are copied as bytes");
    push_plain(arena, &item, sizeof(T));
  }
};

/// Items of type `T` separated by the punctuation character `Sep`. It
/// names its items as `List` does rather than deriving from it, which would
/// cost a constructor per item type.
template <class T, char Sep = ','>
struct Punctuated : ListStorage {
  const T& operator[](size_t i) const { return begin()[i]; }
  const T* begin() const { return static_cast<const T*>(items()); }
  const T* end() const { return begin() + size(); }

  void push_value(Arena& arena, const T& item) {
    static_assert(std::is_trivially_copyable_v<T>, "items are copied as bytes");
    push_item(arena, &item, sizeof(T));
  }
  /// Appends an item, adding a separator first unless the list is empty or
  /// already ends with one.
  void push(Arena& arena, const T& item) {
    static_assert(std::is_trivially_copyable_v<T>, "items are copied as bytes");
    push_separated(arena, &item, sizeof(T));
  }

  void to_tokens(TokenStream& out) const {
    for (size_t i = 0; i < size(); ++i) {
      out.append(tokens_of(begin()[i]));
      print_punct(i, Sep, out);
    }
  }
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_LIST_H_
