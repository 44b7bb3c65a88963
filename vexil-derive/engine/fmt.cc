#include "fmt.h"

namespace vexil {

// Argument values are not read yet, so no name or position is known.
FmtArguments explicit_named_args(const TokenStream&) { return {}; }

// Messages are written as given until placeholders that name fields are
// rewritten.
Result<void> expand_shorthand(Display& display, const std::vector<Field>&, ContainerKind) {
  if (display.format_value.find_first_of("{}") != std::string::npos)
    display.needs_formatting = true;
  return {};
}

}  // namespace vexil
