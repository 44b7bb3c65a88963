// A map from names to small numbers, written once for the whole engine:
// open addressing over string views, so a lookup stays constant time in
// items of hundreds of fields without a hash table template per key type.
#ifndef VEXIL_PLATFORM_NAME_TABLE_H_
#define VEXIL_PLATFORM_NAME_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexil {

class NameTable {
 public:
  /// What `find` gives for a name that is not there; never a value.
  static constexpr uint32_t kAbsent = UINT32_MAX;

  NameTable() = default;
  NameTable(NameTable&& other) noexcept { swap(other); }
  NameTable& operator=(NameTable&& other) noexcept {
    swap(other);
    return *this;
  }
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;
  ~NameTable();

  /// The value of `name`, or `kAbsent`.
  uint32_t find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != kAbsent; }
  /// Adds `name` with `value` unless it is there, and returns the value it
  /// has now. The table refers to the characters of `name`, which must
  /// outlive it.
  uint32_t insert(std::string_view name, uint32_t value);

  /// The names in the order they were first inserted, with their values.
  uint32_t size() const { return count_; }
  std::string_view name(uint32_t i) const { return {entries_[i].data, entries_[i].len}; }
  uint32_t value(uint32_t i) const { return entries_[i].value; }

 private:
  struct Entry {
    const char* data;
    uint32_t len;
    uint32_t value;
  };
  void swap(NameTable& other) noexcept;
  // Where `name` is among the slots, or the free slot it would take.
  uint32_t& slot_of(std::string_view name) const;
  void grow();

  Entry* entries_ = nullptr;   // in insertion order, `count_` of `capacity_ / 2`
  uint32_t* slots_ = nullptr;  // entry indices, or kAbsent; `capacity_` of them
  uint32_t capacity_ = 0;      // a power of two, or 0
  uint32_t count_ = 0;
};

}  // namespace vexil

#endif  // VEXIL_PLATFORM_NAME_TABLE_H_
