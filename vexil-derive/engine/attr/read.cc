#include <cstring>

#include "attr/attr.h"
#include "attr/token_expr.h"
#include "platform/syntax/attr.h"
#include "platform/syntax/lit.h"
#include "platform/syntax/path.h"

namespace vexil {

void to_tokens(Trait trait, TokenStream& out) {
  static constexpr std::string_view kNames[] = {
      "Debug",   "Display", "Octal",    "LowerHex", "UpperHex",
      "Pointer", "Binary",  "LowerExp", "UpperExp",
  };
  Span span = Span::call_site();
  out.push_op("::", span);
  out.push_ident("core", span);
  out.push_op("::", span);
  out.push_ident("fmt", span);
  out.push_op("::", span);
  out.push_ident(kNames[static_cast<size_t>(trait)], span);
}

namespace attr {
namespace {

using syntax::Attribute;

// `text` is `word`, a literal.
template <size_t N>
bool is(std::string_view text, const char (&word)[N]) {
  return text.size() == N - 1 && std::memcmp(text.data(), word, N - 1) == 0;
}

// The arguments after a message's literal, the rest of `c`, into `arguments`
// and `shorthands`.
Result<void> parse_arguments(Cursor& c, syntax::Arena& scratch, TokenStream& arguments,
                             IndexList& shorthands) {
  const TokenTree* comma = c.peek();
  if (comma && comma->is_punct(',') && comma->next() == c.end()) {
    c.bump();
  } else if (!c.eof()) {
    VEXIL_TRY(parse_token_expr(c, false, scratch, arguments, shorthands));
  }
  return {};
}

// A second message is an error once its arguments are read.
Result<void> parse_second_display(Cursor& c, syntax::Arena& scratch, const Attribute& attr) {
  TokenStream arguments;
  IndexList shorthands;
  VEXIL_TRY(parse_arguments(c, scratch, arguments, shorthands));
  return Error::spanning(attr.tokens, "only one #[error(...)] attribute is allowed");
}

// `#[error("...", args...)]`, the literal next in `c`.
Result<void> parse_display(Cursor& c, syntax::Arena& scratch, Attrs& attrs, const Attribute& attr) {
  Result<const syntax::LitStr*> lit = syntax::LitStr::parse(c, scratch);
  if (!lit) return std::move(lit.error());
  const syntax::LitStr& read = **lit;
  // The compiler accepts any literal among an attribute's tokens; a message
  // must not lose what it cannot print.
  if (!read.suffix.empty())
    return Error::at(read.span(), "suffixes on string literals are invalid");
  if (attrs.display) return parse_second_display(c, scratch, attr);
  Display& display = attrs.display;
  VEXIL_TRY(parse_arguments(c, scratch, display.arguments, display.shorthands));
  const TokenTree& token = *read.token;
  display.attr = &attr;
  // Assigned in place, where a temporary string would be made and moved.
  display.format.text.assign(token.text.data(), token.text.size());
  display.format.span = token.span;
  display.format_value.assign(read.value.data(), read.value.size());
  display.needs_formatting = !display.arguments.empty();
  return {};
}

// `#[error(fmt = path)]`, the word `fmt` next in `c`.
Result<void> parse_fmt(Cursor& c, syntax::Arena& scratch, Attrs& attrs, const Attribute& attr) {
  c.bump();
  VEXIL_TRY(syntax::expect_punct(c, '='));
  syntax::ExprPath path{};
  VEXIL_TRY(syntax::ExprPath::read(c, scratch, path));
  if (attrs.fmt) return Error::spanning(attr.tokens, "duplicate #[error(fmt = ...)] attribute");
  attrs.fmt = Fmt{&attr, path.tokens};
  return {};
}

}  // namespace

// The word, as one span cannot cover the attribute without joining spans.
Span attribute_span(const Attribute& attr) { return attr.path().segments[0].ident->span; }

bool is_deprecated(const syntax::List<Attribute>& attrs) {
  for (const Attribute& attr : attrs)
    if (attr.path().is_ident("deprecated")) return true;
  return false;
}

Result<void> parse_error_attribute(Attrs& attrs, const Attribute& attr, syntax::Arena& scratch) {
  Result<Cursor> args = attr.args();
  if (!args) return std::move(args.error());
  Cursor& c = *args;
  syntax::Lookahead lookahead(c);
  if (lookahead.lit_str()) {
    VEXIL_TRY(parse_display(c, scratch, attrs, attr));
  } else if (lookahead.word("transparent")) {
    Span span = c.bump()->span;
    if (attrs.transparent)
      return Error::spanning(attr.tokens, "duplicate #[error(transparent)] attribute");
    attrs.transparent = SpannedAttr{&attr, span};
  } else if (lookahead.word("fmt")) {
    VEXIL_TRY(parse_fmt(c, scratch, attrs, attr));
  } else {
    return lookahead.error();
  }
  return syntax::expect_end(c);
}

Result<void> get(const syntax::List<Attribute>& list, syntax::Arena& scratch, Attrs& attrs) {
  for (const Attribute& attr : list) {
    // The path's word, compared by hand: four `is_ident` calls for each
    // attribute are most of the work for the attributes that are not ours.
    const TokenTree* word = attr.path().get_ident();
    if (!word || word->kind != TokenKind::Ident || word->raw) continue;
    std::string_view name = word->text;
    if (is(name, "error")) {
      VEXIL_TRY(parse_error_attribute(attrs, attr, scratch));
    } else if (is(name, "source")) {
      VEXIL_TRY(attr.require_path_only());
      if (attrs.source) return Error::spanning(attr.tokens, "duplicate #[source] attribute");
      attrs.source = SpannedAttr{&attr, attribute_span(attr)};
    } else if (is(name, "backtrace")) {
      VEXIL_TRY(attr.require_path_only());
      if (attrs.backtrace) return Error::spanning(attr.tokens, "duplicate #[backtrace] attribute");
      attrs.backtrace = &attr;
    } else if (is(name, "from")) {
      // `#[from(...)]` and `#[from = ...]` belong to someone else.
      if (attr.meta.kind != syntax::MetaKind::Path) continue;
      if (attrs.from) return Error::spanning(attr.tokens, "duplicate #[from] attribute");
      attrs.from = SpannedAttr{&attr, attribute_span(attr)};
    }
  }
  return {};
}

}  // namespace attr
}  // namespace vexil
