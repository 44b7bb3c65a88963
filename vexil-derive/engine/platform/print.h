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
/// The length of the text, and the text written to `out`, which has room
/// for it.
size_t printed_size(TokenRange range);
void print_into(TokenRange range, char* out);
inline std::string print(const TokenStream& s) { return print(s.range()); }

}  // namespace vexil

#endif  // VEXIL_PLATFORM_PRINT_H_
