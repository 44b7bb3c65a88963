// Reads the C interface's little-endian buffers, failing at their end
// rather than reading past it.
#ifndef VEXIL_PLATFORM_BYTE_READER_H_
#define VEXIL_PLATFORM_BYTE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexil {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t len) : at_(data), end_(data + len) {}
  bool done() const { return at_ == end_; }
  bool u8(uint8_t& v) {
    if (at_ == end_) return false;
    v = *at_++;
    return true;
  }
  bool u32(uint32_t& v) {
    if (end_ - at_ < 4) return false;
    v = uint32_t(at_[0]) | uint32_t(at_[1]) << 8 | uint32_t(at_[2]) << 16 | uint32_t(at_[3]) << 24;
    at_ += 4;
    return true;
  }
  /// A u32 length, then that many bytes.
  bool text(std::string_view& v) {
    uint32_t n;
    if (!u32(n) || size_t(end_ - at_) < n) return false;
    v = std::string_view(reinterpret_cast<const char*>(at_), n);
    at_ += n;
    return true;
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

}  // namespace vexil

#endif  // VEXIL_PLATFORM_BYTE_READER_H_
