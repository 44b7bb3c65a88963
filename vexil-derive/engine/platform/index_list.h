// A growable array of indices (of fields, trees, bounds), written once for
// the whole engine: a vector of them is machinery of its own in every unit
// that grows, moves or sizes one.
#ifndef VEXIL_PLATFORM_INDEX_LIST_H_
#define VEXIL_PLATFORM_INDEX_LIST_H_

#include <cstddef>
#include <cstdint>

namespace vexil {

class IndexList {
 public:
  IndexList() = default;
  /// `count` zeros.
  explicit IndexList(size_t count);
  IndexList(IndexList&& other) noexcept { swap(other); }
  IndexList& operator=(IndexList&& other) noexcept {
    swap(other);
    return *this;
  }
  IndexList(const IndexList&) = delete;
  IndexList& operator=(const IndexList&) = delete;
  ~IndexList();

  /// An equal list of its own.
  IndexList copy() const;
  void push_back(uint32_t value) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = value;
  }
  void clear() { size_ = 0; }
  /// Makes room for `n` in all, so pushing up to there does not allocate.
  void reserve(size_t n) {
    if (n > capacity_) grow(n);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const uint32_t* data() const { return data_; }
  const uint32_t* begin() const { return data_; }
  const uint32_t* end() const { return data_ + size_; }
  uint32_t operator[](size_t i) const { return data_[i]; }
  uint32_t& operator[](size_t i) { return data_[i]; }

 private:
  void swap(IndexList& other) noexcept;
  // At least `needed`, doubling as a vector does.
  void grow(size_t needed);

  uint32_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace vexil

#endif  // VEXIL_PLATFORM_INDEX_LIST_H_
