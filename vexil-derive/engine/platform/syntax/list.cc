/*
 * Stores items as raw bytes in an arena block, with one separator slot per item behind them. A
 * push first calls grow when the list does not own its block or has no room for the item. The old
 * block is left untouched, so copies still pointing at it stay valid.
 */
#include "platform/syntax/list.h"

#include <cassert>
#include <cstring>

namespace vexil::syntax {

void ListStorage::push_item(Arena& arena, const void* item, uint32_t item_size) {
  assert(size_ == 0 || trailing_);
  push_plain(arena, item, item_size);
}

void ListStorage::push_plain(Arena& arena, const void* item, uint32_t item_size) {
  assert(size_ == 0 || item_size == item_size_);
  item_size_ = item_size;
  // grow sizes the new block by item_size_, so that is set first.
  if (owner_ != this || size_ == capacity_) grow(arena);
  std::memcpy(items_ + size_ * item_size_, item, item_size_);
  puncts_[size_++] = nullptr;
  trailing_ = false;
}

void ListStorage::push_punct(Arena& arena, const TokenTree* punct) {
  assert(size_ > 0 && !trailing_);
  if (owner_ != this) grow(arena);  // the slot may be a copy's to share
  puncts_[size_ - 1] = punct;
  trailing_ = true;
}

void ListStorage::push_separated(Arena& arena, const void* item, uint32_t item_size) {
  if (size_ > 0 && !trailing_) push_punct(arena, nullptr);
  push_item(arena, item, item_size);
}

void ListStorage::print_punct(size_t i, char sep, TokenStream& out) const {
  // Only the last item can lack a separator; a null slot before it means one added later.
  if (i + 1 == size_ && !trailing_) return;
  if (puncts_[i])
    out.append(*puncts_[i]);
  else
    out.push_punct(sep, Spacing::Alone, Span::call_site());
}

void ListStorage::grow(Arena& arena) {
  // Single pushes give capacities 1, 2, 4, 8; a copy holding three items moves to room for six.
  capacity_ = size_ ? 2 * size_ : 1;
  // Items and separators in one block, the separators after the items at
  // the alignment they need: one allocation per growth.
  size_t item_bytes = size_t(capacity_) * item_size_;
  item_bytes = (item_bytes + alignof(const TokenTree*) - 1) & ~(alignof(const TokenTree*) - 1);
  char* items = static_cast<char*>(arena.allocate(
      item_bytes + size_t(capacity_) * sizeof(const TokenTree*), alignof(std::max_align_t)));
  auto** puncts = reinterpret_cast<const TokenTree**>(items + item_bytes);
  if (size_) {
    std::memcpy(items, items_, size_t(size_) * item_size_);
    std::memcpy(puncts, puncts_, size_ * sizeof *puncts);
  }
  items_ = items;
  puncts_ = puncts;
  owner_ = this;
}

}  // namespace vexil::syntax
