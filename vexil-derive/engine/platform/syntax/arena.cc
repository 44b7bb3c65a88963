#include "platform/syntax/arena.h"

#include <new>  // placement new

namespace vexil::syntax {
namespace {

constexpr size_t kMinChunk = 4096;
// Chunks double up to this size, so a large item costs few allocations and
// wastes at most one chunk's tail per chunk.
constexpr size_t kMaxChunk = size_t(1) << 20;

}  // namespace

// Chunks are kept in a list through their own first bytes; the header's
// alignment keeps what follows it aligned for any node.
struct alignas(alignof(std::max_align_t)) Arena::Chunk {
  Chunk* previous;
};

Arena& Arena::operator=(Arena&& other) noexcept {
  if (this != &other) {
    release();
    last_ = other.last_;
    at_ = other.at_;
    end_ = other.end_;
    next_chunk_ = other.next_chunk_;
    type_nesting_ = other.type_nesting_;
    other.last_ = nullptr;
    other.at_ = other.end_ = nullptr;
  }
  return *this;
}

void* Arena::allocate_in_new_chunk(size_t size) {
  size_t bytes = next_chunk_ < kMinChunk ? kMinChunk : next_chunk_;
  if (bytes < size) bytes = size;
  char* memory = new char[sizeof(Chunk) + bytes];
  last_ = new (memory) Chunk{last_};
  char* start = memory + sizeof(Chunk);
  at_ = start + size;
  end_ = start + bytes;
  next_chunk_ = bytes < kMaxChunk ? 2 * bytes : bytes;
  return start;
}

void Arena::release() {
  while (last_) {
    Chunk* previous = last_->previous;
    delete[] reinterpret_cast<char*>(last_);
    last_ = previous;
  }
}

}  // namespace vexil::syntax
