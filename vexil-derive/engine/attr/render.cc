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
// Bindings go in as named arguments: the compiler checks less code than
// for a `match` on a tuple of them, and the message prints the same.
constexpr Template kWriteBound{R"(
  ::core::write!(#formatter, #lit #args #(, #idents = #values)*)
)"};
constexpr Template kWriteBoundAfterComma{R"(
  ::core::write!(#formatter, #lit #args #(#idents = #values,)*)
)"};

}  // namespace

void Display::inherit(const Display& from) {
  attr = from.attr;
  format.text = from.format.text;
  format.span = from.format.span;
  format_value = from.format_value;
  arguments.append(from.arguments);
  needs_formatting = from.needs_formatting;
  shorthands = from.shorthands.copy();
}

void Display::render(TokenStream& out, const Ident& formatter) const {
  if (formats_self) quote(out, format.span, kRecursionGuard);
  if (binding_names.empty()) {
    if (needs_formatting)
      quote(out, Span::call_site(), kWrite,
            {{"formatter", formatter}, {"lit", format}, {"args", arguments}});
    else
      quote(out, Span::call_site(), kWriteStr, {{"formatter", formatter}, {"lit", format}});
    return;
  }
  // The user's arguments may end with a comma of their own.
  const TokenTree* last = nullptr;
  for (const TokenTree* t = arguments.range().begin; t != arguments.range().end; t = t->next())
    last = t;
  bool after_comma = last && last->is_punct(',');
  quote(out, Span::call_site(), after_comma ? TemplateRef(kWriteBoundAfterComma) : kWriteBound,
        {{"formatter", formatter},
         {"lit", format},
         {"args", arguments},
         {"values", binding_values},
         {"idents", binding_names}});
}

}  // namespace vexil
