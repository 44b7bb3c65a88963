// Unicode identifier characters (XID_Start, XID_Continue), which the
// compiler reads names by, so that a placeholder such as `{größe}` names
// what the compiler would take it to name.
#ifndef VEXIL_PLATFORM_XID_H_
#define VEXIL_PLATFORM_XID_H_

#include <cstddef>
#include <string_view>

#include "platform/ascii.h"

namespace vexil::xid {

/// Codepoints `first` to `last`, both included.
struct CodepointRange {
  char32_t first, last;
};

/// Whether `c` lies in one of `ranges`, which are sorted and disjoint.
bool in_ranges(const CodepointRange* ranges, size_t count, char32_t c);
template <size_t N>
bool in_ranges(const CodepointRange (&ranges)[N], char32_t c) {
  return in_ranges(ranges, N, c);
}

// The generated tables (xid_table.cc), which leave ASCII out.
bool is_start_above_ascii(char32_t c);
bool is_continue_above_ascii(char32_t c);

/// XID_Start, or `_`: a character a name may begin with.
inline bool is_ident_start(char32_t c) {
  return c < 0x80 ? ascii::is_ident_start(static_cast<char>(c)) : is_start_above_ascii(c);
}
/// XID_Continue: a character a name may go on with.
inline bool is_ident_continue(char32_t c) {
  return c < 0x80 ? ascii::is_ident_continue(static_cast<char>(c)) : is_continue_above_ascii(c);
}

/// Decodes the codepoint `text` starts with into `c`; returns its length in
/// bytes, 0 when `text` is empty or does not start with UTF-8.
size_t decode_utf8(std::string_view text, char32_t& c);

}  // namespace vexil::xid

#endif  // VEXIL_PLATFORM_XID_H_
