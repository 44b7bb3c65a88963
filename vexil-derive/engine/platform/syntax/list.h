// Nodes, and the lists of them a parse builds in its arena: plain items, as
// in a path's segments, or items with the separators written between them,
// as in `a, b, c,` or `Clone + Send`.
#ifndef VEXIL_PLATFORM_SYNTAX_LIST_H_
#define VEXIL_PLATFORM_SYNTAX_LIST_H_

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "platform/syntax/arena.h"
#include "platform/token.h"

namespace vexil::syntax {

/// A node parsed from a run of sibling trees. Printing it copies them, so
/// the user's tokens come back with their spans.
struct Node {
  TokenRange tokens;
  void to_tokens(TokenStream& out) const { out.append(tokens); }
};

inline TokenRange tokens_of(const Node& node) { return node.tokens; }
inline TokenRange tokens_of(const Node* node) { return node->tokens; }

/// Items in arena storage, which doubles when a push finds it full. Lists
/// are plain values: a copy shares the items, but only the list that made
/// the storage grows into it, so a copy's first push moves the copy to
/// storage of its own, and pushing to one copy never shows in another.
template <class T>
class List {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  const T& operator[](size_t i) const { return items_[i]; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + size_; }

  void push(Arena& arena, const T& item) {
    if (owner_ != this || size_ == capacity_) grow(arena);
    new (items_ + size_++) T(item);
  }

 private:
  void grow(Arena& arena) {
    capacity_ = size_ ? 2 * size_ : 1;
    T* items = arena.allocate_array<T>(capacity_);
    for (uint32_t i = 0; i < size_; ++i) new (items + i) T(items_[i]);
    items_ = items;
    owner_ = this;
  }

  T* items_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
  const List* owner_ = nullptr;  // the list that may grow into the storage
};

/// Items of type `T` separated by the punctuation character `Sep`, stored as
/// `List` stores its items. Each separator is an input token, or null for
/// one added later, which prints with the call-site span.
template <class T, char Sep = ','>
class Punctuated {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  const T& operator[](size_t i) const { return items_[i]; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + size_; }

  /// Whether a separator follows the last item.
  bool trailing() const { return trailing_; }

  /// Appends an item where one is due: first, or after a separator.
  void push_value(Arena& arena, const T& item) {
    assert(size_ == 0 || trailing_);
    if (owner_ != this || size_ == capacity_) grow(arena);
    new (items_ + size_++) T(item);
    trailing_ = false;
  }
  /// Appends the separator after the last item.
  void push_punct(Arena& arena, const TokenTree* punct) {
    assert(size_ > 0 && !trailing_);
    if (owner_ != this) grow(arena);  // the slot may be a copy's to share
    puncts_[size_ - 1] = punct;
    trailing_ = true;
  }
  /// Appends an item, adding a separator first unless the list is empty or
  /// already ends with one.
  void push(Arena& arena, const T& item) {
    if (size_ > 0 && !trailing_) push_punct(arena, nullptr);
    push_value(arena, item);
  }

  /// Prints the items with `print(item, out)` and the separators between.
  template <class Print>
  void to_tokens_with(TokenStream& out, Print print) const {
    for (uint32_t i = 0; i < size_; ++i) {
      print(items_[i], out);
      if (i + 1 < size_ || trailing_) print_punct(puncts_[i], out);
    }
  }
  void to_tokens(TokenStream& out) const {
    to_tokens_with(out, [](const T& item, TokenStream& o) { o.append(tokens_of(item)); });
  }

 private:
  void grow(Arena& arena) {
    capacity_ = size_ ? 2 * size_ : 1;
    T* items = arena.allocate_array<T>(capacity_);
    const TokenTree** puncts = arena.allocate_array<const TokenTree*>(capacity_);
    for (uint32_t i = 0; i < size_; ++i) {
      new (items + i) T(items_[i]);
      puncts[i] = puncts_[i];
    }
    items_ = items;
    puncts_ = puncts;
    owner_ = this;
  }
  static void print_punct(const TokenTree* punct, TokenStream& out) {
    if (punct)
      out.append(*punct);
    else
      out.push_punct(Sep, Spacing::Alone, Span::call_site());
  }

  T* items_ = nullptr;
  const TokenTree** puncts_ = nullptr;  // puncts_[i] follows items_[i]
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
  const Punctuated* owner_ = nullptr;  // the list that may grow into the storage
  bool trailing_ = false;
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_LIST_H_
