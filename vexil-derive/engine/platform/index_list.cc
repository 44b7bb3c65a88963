/*
 * Manages the list's single heap array, which `grow` replaces with a larger one when room runs
 * out.
 */
#include "platform/index_list.h"

#include <cstring>
#include <utility>

namespace vexil {

IndexList::IndexList(size_t count) {
  grow(count);
  if (count) std::memset(data_, 0, count * sizeof(uint32_t));
  size_ = static_cast<uint32_t>(count);
}

IndexList::~IndexList() { delete[] data_; }

IndexList IndexList::copy() const {
  IndexList out;
  out.reserve(size_);
  if (size_) std::memcpy(out.data_, data_, size_ * sizeof(uint32_t));
  out.size_ = size_;
  return out;
}

// Move assignment leaves the target's old array with the source, whose destructor frees it.
void IndexList::swap(IndexList& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

void IndexList::grow(size_t needed) {
  size_t doubled = 2 * static_cast<size_t>(capacity_);
  // From capacity 4, needing 5 gives 8, while needing 20 gives exactly 20.
  size_t capacity = needed > doubled ? needed : doubled;
  if (capacity == 0) return;
  uint32_t* data = new uint32_t[capacity];
  // Skipped when empty, as `data_` may still be null.
  if (size_) std::memcpy(data, data_, size_ * sizeof(uint32_t));
  delete[] data_;
  data_ = data;
  capacity_ = static_cast<uint32_t>(capacity);
}

}  // namespace vexil
