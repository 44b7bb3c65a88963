#include "attr/attr.h"
#include "platform/quote.h"

namespace vexil {
namespace {

// An item whose call the compiler sees as endless recursion: at the
// literal's span, it makes the compiler point a message that formats
// `self` with `Display` at that message.
constexpr Template kRecursionGuard{R"(
  #[warn(unconditional_recursion)]
  fn _fmt() { _fmt() }
)"};

constexpr Template kWriteStr{R"(#formatter.write_str(#lit))"};
constexpr Template kWrite{R"(::core::write!(#formatter, #lit #args))"};

constexpr Template kMatchBindings{R"(
  match (#(#values,)*) { (#(#idents,)*) => #write }
)"};

}  // namespace

void Display::render(TokenStream& out, const Ident& formatter) const {
  if (formats_self) quote(out, format.span, kRecursionGuard);
  TokenStream write;
  if (needs_formatting)
    quote(write, Span::call_site(), kWrite,
          {{"formatter", formatter}, {"lit", format}, {"args", arguments}});
  else
    quote(write, Span::call_site(), kWriteStr, {{"formatter", formatter}, {"lit", format}});
  if (local_bindings.empty()) {
    out.append(write);
    return;
  }
  std::vector<const TokenStream*> values;
  std::vector<const Ident*> idents;
  values.reserve(local_bindings.size());
  idents.reserve(local_bindings.size());
  for (const LocalBinding& binding : local_bindings) {
    values.push_back(&binding.value);
    idents.push_back(&binding.ident);
  }
  quote(out, Span::call_site(), kMatchBindings,
        {{"values", values}, {"idents", idents}, {"write", write}});
}

}  // namespace vexil
