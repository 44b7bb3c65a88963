// Storage for the nodes of one parse: bump-allocated chunks, freed all at
// once. A chunk never moves, so nodes point at each other freely, and a
// parse costs a few allocations however many nodes it makes.
#ifndef VEXIL_PLATFORM_SYNTAX_ARENA_H_
#define VEXIL_PLATFORM_SYNTAX_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/span.h"

namespace vexil::syntax {

class Arena {
 public:
  /// `first_chunk`: the bytes the arena expects to need, as a parser can
  /// guess from the number of tokens it reads.
  Arena() = default;
  explicit Arena(size_t first_chunk) : next_chunk_(first_chunk) {}
  Arena(Arena&& other) noexcept { *this = static_cast<Arena&&>(other); }
  Arena& operator=(Arena&& other) noexcept;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() { release(); }

  /// `size` bytes aligned to `align`, a power of two no larger than
  /// `alignof(std::max_align_t)`.
  void* allocate(size_t size, size_t align) {
    size_t pad = -reinterpret_cast<uintptr_t>(at_) & (align - 1);
    if (size + pad > static_cast<size_t>(end_ - at_)) return allocate_in_new_chunk(size);
    char* p = at_ + pad;
    at_ = p + size;
    return p;
  }
  /// Room for `n` objects of type `T`, not constructed.
  template <class T>
  T* allocate_array(size_t n) {
    static_assert(std::is_trivially_destructible_v<T>, "nothing in an arena is destroyed");
    return static_cast<T*>(allocate(n * sizeof(T), alignof(T)));
  }
  /// How many types of this parse are being read inside one another, and
  /// where the outermost began: the parser bounds the depth, so that no
  /// input can exhaust the stack.
  struct TypeNesting {
    uint32_t depth = 0;
    Span outermost;
  };
  TypeNesting& type_nesting() { return type_nesting_; }

 private:
  struct Chunk;
  void* allocate_in_new_chunk(size_t size);
  void release();

  Chunk* last_ = nullptr;
  char* at_ = nullptr;
  char* end_ = nullptr;
  size_t next_chunk_ = 0;
  TypeNesting type_nesting_;
};

}  // namespace vexil::syntax

/// Room in `arena` for `new (arena) T{}`, aligned as anything not
/// over-aligned needs: one function for every type made there, where a
/// template would be one per type.
inline void* operator new(std::size_t size, vexil::syntax::Arena& arena) {
  return arena.allocate(size, alignof(std::max_align_t));
}
// What a throwing initializer would call; there is none, and an arena frees
// its memory all at once. Declared so that compilers do not warn of a leak.
inline void operator delete(void*, vexil::syntax::Arena&) {}

#endif  // VEXIL_PLATFORM_SYNTAX_ARENA_H_
