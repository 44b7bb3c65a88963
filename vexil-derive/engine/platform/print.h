// The text form of token trees: a stable key for comparing types and bounds,
// and what tests compare.
#ifndef VEXIL_PLATFORM_PRINT_H_
#define VEXIL_PLATFORM_PRINT_H_

#include <cstddef>
#include <string>

#include "platform/token.h"

namespace vexil {

/// Trees separated by one space, none after a joint punctuation character;
/// groups as their delimiters around their contents (`(a , b)`, `{}`); an
/// invisible group as its contents; raw identifiers as `r#name`.
std::string print(TokenRange range);
/// The same, appended to `out`.
void print_to(TokenRange range, std::string& out);
inline std::string print(const TokenStream& s) { return print(s.range()); }

/// Bytes being written: `len` of them used, room for `cap`. The memory is
/// malloc'd, for whoever holds the buffer to free, unless `string` is set:
/// then it is that string's characters.
struct TextBuffer {
  char* data;
  size_t len;
  size_t cap;
  std::string* string;
};
/// Makes room for `n` more bytes, at least doubling the room; false when
/// memory runs out.
bool reserve_more(TextBuffer& out, size_t n);
/// Appends the text of `range` in one walk, growing `out` as it goes;
/// false when memory runs out.
bool print_append(TokenRange range, TextBuffer& out);
/// The same, keeping the groups still open in `open`, which has room for
/// as many pointers as `range` has entries: for a caller that prints many
/// ranges and has that room already.
bool print_append(TokenRange range, TextBuffer& out, const TokenTree** open);

}  // namespace vexil

#endif  // VEXIL_PLATFORM_PRINT_H_
