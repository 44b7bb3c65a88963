#include "fmt/fmt.h"
#include "platform/syntax/parse.h"
#include "scan_expr.h"

namespace vexil {
namespace {

// `name =` at the `at`-th tree of `c`, any identifier as the name, keywords
// included, and the `=` not the start of `==`.
bool named_argument_at(const Cursor& c, size_t at) {
  const TokenTree* name = c.peek(at);
  const TokenTree* eq = c.peek(at + 1);
  if (!name || name->kind != TokenKind::Ident || !eq || !eq->is_punct('=')) return false;
  const TokenTree* after = eq->spacing == Spacing::Joint ? c.peek(at + 2) : nullptr;
  return !after || !after->is_punct('=');
}

// Consumes `name =`, keeping the name without its raw prefix.
void take_named_argument(Cursor& c, FmtArguments& args) {
  args.explicit_names.insert(c.bump()->text, 0);
  c.bump();
}

}  // namespace

FmtArguments explicit_named_args(const TokenStream& arguments) {
  Cursor start(arguments.range(), Span::call_site());
  Cursor exact = start.fork();
  FmtArguments read;
  if (try_explicit_named_args(exact, read).ok()) return read;
  Cursor lenient = start.fork();
  return fallback_explicit_named_args(lenient);
}

Result<void> try_explicit_named_args(Cursor& c, FmtArguments& args) {
  while (!c.eof()) {
    VEXIL_TRY(syntax::expect_punct(c, ','));
    if (c.eof()) break;
    bool named = named_argument_at(c, 0);
    if (named) take_named_argument(c, args);
    Cursor value = c.fork();
    VEXIL_TRY(scan_expr(c));
    if (!named && !args.has_positional) {
      args.has_positional = true;
      between(value, c, args.first_positional);
    }
  }
  return {};
}

FmtArguments fallback_explicit_named_args(Cursor& c) {
  FmtArguments args;
  while (!c.eof()) {
    if (c.peek_punct(',') && named_argument_at(c, 1)) {
      c.bump();
      take_named_argument(c, args);
    } else {
      c.bump();
    }
  }
  return args;
}

// The syntax layer keeps no expression grammar, so the scanner skips every value.
bool full_expressions_supported() { return false; }

void between(const Cursor& begin, const Cursor& end, TokenStream& out) {
  size_t start = out.trees().size();
  const TokenTree* stop = end.position();
  for (const TokenTree* at = begin.position(); at < stop;) {
    const TokenTree* after = at->next();
    if (stop < after) {
      if (at->is_group(Delimiter::None)) {
        ++at;  // its first tree, which the flat layout places right after it
        continue;
      }
      if (out.trees().size() == start) out.append(*at);
      break;
    }
    out.append(*at);
    at = after;
  }
}

}  // namespace vexil
