/*
 * Maps names to numbers with two arrays: entries in insertion order, and hashed slots holding
 * indices into them. Lookup and insertion share one probe, and growth rebuilds the slots from the
 * entries.
 */
#include "platform/name_table.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace vexil {
namespace {

// FNV-1a: enough for names, and cheap to compile.
uint32_t hash_name(std::string_view name) {
  uint64_t h = 14695981039346656037ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  // Folds the high half in, since the mask keeps low bits alone.
  return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

NameTable::~NameTable() {
  delete[] entries_;
  delete[] slots_;
}

void NameTable::swap(NameTable& other) noexcept {
  std::swap(entries_, other.entries_);
  std::swap(slots_, other.slots_);
  std::swap(capacity_, other.capacity_);
  std::swap(count_, other.count_);
}

uint32_t& NameTable::slot_of(std::string_view name) const {
  uint32_t mask = capacity_ - 1;
  for (uint32_t at = hash_name(name) & mask;; at = (at + 1) & mask) {
    uint32_t& slot = slots_[at];
    // `kAbsent` is tested first because it is no entry index.
    if (slot == kAbsent || this->name(slot) == name) return slot;
  }
}

uint32_t NameTable::find(std::string_view name) const {
  // An empty table may have no slots to probe.
  if (count_ == 0) return kAbsent;
  uint32_t slot = slot_of(name);
  return slot == kAbsent ? kAbsent : entries_[slot].value;
}

uint32_t NameTable::insert(std::string_view name, uint32_t value) {
  assert(value != kAbsent);
  // At most half full, so probes stay short and a free slot always exists.
  if (2 * (count_ + 1) > capacity_) grow();
  // Found after growing, which replaces the slots and would leave the reference dangling.
  uint32_t& slot = slot_of(name);
  if (slot != kAbsent) return entries_[slot].value;
  slot = count_;
  entries_[count_++] = {name.data(), static_cast<uint32_t>(name.size()), value};
  return value;
}

void NameTable::grow() {
  // 16 slots hold 8 names; a ninth makes 18 > 16 and doubles them.
  capacity_ = capacity_ ? 2 * capacity_ : 16;
  Entry* entries = new Entry[capacity_ / 2];
  if (count_) std::memcpy(entries, entries_, count_ * sizeof(Entry));
  delete[] entries_;
  entries_ = entries;
  delete[] slots_;
  slots_ = new uint32_t[capacity_];
  std::memset(slots_, 0xff, capacity_ * sizeof(uint32_t));  // every slot kAbsent
  for (uint32_t i = 0; i < count_; ++i) slot_of(name(i)) = i;
}

}  // namespace vexil
