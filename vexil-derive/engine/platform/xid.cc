/*
 * Looks a codepoint up in a sorted range table by binary search, and decodes strictly the UTF-8
 * codepoint at the front of a string.
 */
#include "platform/xid.h"

#include <algorithm>

namespace vexil::xid {

bool in_ranges(const CodepointRange* ranges, size_t count, char32_t c) {
  const CodepointRange* end = ranges + count;
  const CodepointRange* after = std::upper_bound(
      ranges, end, c, [](char32_t x, const CodepointRange& r) { return x < r.first; });
  // `after` is the first range starting past `c`, so only its predecessor can hold `c`; an empty
  // table has none.
  return after != ranges && c <= after[-1].last;
}

size_t decode_utf8(std::string_view text, char32_t& c) {
  if (text.empty()) return 0;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  size_t len = lead < 0x80                   ? 1
               : lead >= 0xC2 && lead < 0xE0 ? 2
               : lead >= 0xE0 && lead < 0xF0 ? 3
               : lead >= 0xF0 && lead < 0xF5 ? 4
                                             : 0;
  if (len == 0 || text.size() < len) return 0;
  static constexpr char32_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t cp = lead & kLeadMask[len];
  for (size_t i = 1; i < len; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (byte(i) & 0x3F);
  }
  // Refuses overlong forms and surrogates: E0 80 80 is well shaped but gives 0, below the 0x800
  // three bytes must reach.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  c = cp;
  return len;
}

}  // namespace vexil::xid
