// Literal text: making the source form of a new literal.
#ifndef VEXIL_PLATFORM_LITERAL_H_
#define VEXIL_PLATFORM_LITERAL_H_

#include <string>
#include <string_view>

namespace vexil {

/// The source text of a string literal whose value is `value`.
std::string string_literal(std::string_view value);

}  // namespace vexil

#endif  // VEXIL_PLATFORM_LITERAL_H_
