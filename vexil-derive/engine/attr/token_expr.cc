#include "attr/token_expr.h"

#include <cstdint>
#include <string_view>

#include "platform/ident.h"
#include "platform/literal.h"
#include "platform/syntax/lit.h"

namespace vexil::attr {
namespace {

// Whether an expression may start right after `t`: after a binary or
// prefix operator character, a comma, or a keyword that takes an operand.
bool token_expr_begins_after(const TokenTree& t) {
  static constexpr std::string_view kWords[] = {"break", "continue", "if",     "in",
                                                "match", "mut",      "return", "while"};
  if (t.kind == TokenKind::Punct) {
    static constexpr std::string_view kPuncts = "+&!^,/=><|%;*-";
    return kPuncts.find(t.ch) != std::string_view::npos;
  }
  for (std::string_view word : kWords)
    if (t.is_word(word)) return true;
  return false;
}

// A piece of a float literal as a field position: decimal digits (and
// underscores) without suffix that fit in 32 bits; false for another.
bool token_expr_float_piece(std::string_view piece, uint32_t& position) {
  if (piece.empty() || piece[0] < '0' || piece[0] > '9') return false;
  uint64_t value = 0;
  for (char ch : piece) {
    if (ch == '_') continue;
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + static_cast<uint64_t>(ch - '0');
    if (value > UINT32_MAX) return false;
  }
  position = static_cast<uint32_t>(value);
  return true;
}

class TokenExprRewriter {
 public:
  TokenExprRewriter(syntax::Arena& scratch, TokenStream& out, IndexList& shorthands)
      : out_(out), shorthands_(shorthands), scratch_(scratch) {}

  // Copies the trees of `c`, rewriting shorthands where an expression may
  // start; groups are rebuilt with their contents rewritten.
  Result<void> trees(Cursor& c, bool begin_expr) {
    while (const TokenTree* t = c.peek()) {
      if (t->is_group(Delimiter::None)) {
        parenthesized(*c.bump());
        begin_expr = false;
        continue;
      }
      if (begin_expr && t->is_punct('.')) {
        bool rewritten = false;
        VEXIL_TRY(shorthand(c, rewritten));
        if (rewritten) {
          begin_expr = false;
          continue;
        }
      }
      c.bump();
      begin_expr = token_expr_begins_after(*t);
      if (t->is_group()) {
        out_.open_group(t->delimiter, t->span);
        Cursor inside = Cursor::inside(*t);
        VEXIL_TRY(trees(inside, true));
        out_.close_group();
      } else {
        out_.append(*t);
      }
    }
    return {};
  }

 private:
  // A macro_rules fragment (`$e:expr`) arrives in an invisible group, whose
  // grouping the compiler drops when it parses the arguments again: `$e * 2`
  // with `3 + 4` would read `3 + 4 * 2`. Parentheses keep it; resolved at
  // the call site, they raise no `unused_parens`. A single token needs none
  // and keeps what it was (`$p!()` of a one-word path stays a call), as does
  // an empty group (an empty `$v:vis`), which parentheses would make `()`.
  void parenthesized(const TokenTree& group) {
    TokenRange inside = TokenRange::inside(group);
    bool single = !inside.empty() && inside.begin->next() == inside.end;
    if (inside.empty() || (single && !inside.begin->is_group())) {
      out_.append(group);
      return;
    }
    if (single && inside.begin->is_group(Delimiter::None)) {
      parenthesized(*inside.begin);
      return;
    }
    out_.open_group(Delimiter::Parenthesis, Span::call_site_at(group.span));
    copy_parenthesizing(inside);
    out_.close_group();
  }

  // A fragment's trees, as written but for the invisible groups in them.
  void copy_parenthesizing(TokenRange range) {
    for (const TokenTree* t = range.begin; t != range.end; t = t->next()) {
      if (t->is_group(Delimiter::None)) {
        parenthesized(*t);
      } else if (t->is_group()) {
        out_.open_group(t->delimiter, t->span);
        copy_parenthesizing(TokenRange::inside(*t));
        out_.close_group();
      } else {
        out_.append(*t);
      }
    }
  }

  uint32_t next_tree() const { return static_cast<uint32_t>(out_.trees().size()); }

  // The `.` next in `c` with what follows it, when that is a field
  // shorthand: consumed and written without the `.`, and `rewritten` set.
  // Nothing is consumed when it is not one.
  Result<void> shorthand(Cursor& c, bool& rewritten) {
    const TokenTree* after = c.peek(1);
    if (!after) return {};
    if (syntax::accepts_as_ident(*after)) {
      c.bump();
      shorthands_.push_back(next_tree());
      out_.append(*c.bump());
      rewritten = true;
      return {};
    }
    if (after->kind != TokenKind::Literal) return {};
    Cursor literal = c.fork();
    literal.bump();
    const syntax::Lit* lit = nullptr;
    if (!syntax::Lit::read(literal, scratch_, lit).ok())
      return {};  // not a number: copied as written
    if (const auto* integer = lit->as<syntax::LitInt>()) {
      if (!integer->suffix.empty()) return Error::at(after->span, "expected unsuffixed integer");
      Result<uint32_t> position = integer->to_u32();
      if (!position) return std::move(position.error());
      shorthands_.push_back(next_tree());
      Ident::format(after->span, "_{}", *position).to_tokens(out_);
    } else if (!lit->as<syntax::LitFloat>() || !nested_positions(after->text, after->span)) {
      return {};
    }
    c.advance_to(literal);
    rewritten = true;
    return {};
  }

  // `0.1`, read as the lexer reads `.0.1`: written as `_0.1` when both
  // pieces are positions.
  bool nested_positions(std::string_view text, Span span) {
    size_t dot = text.find('.');
    if (dot == std::string_view::npos) return false;
    uint32_t outer = 0, inner = 0;
    if (!token_expr_float_piece(text.substr(0, dot), outer) ||
        !token_expr_float_piece(text.substr(dot + 1), inner))
      return false;
    shorthands_.push_back(next_tree());
    Ident::format(span, "_{}", outer).to_tokens(out_);
    out_.push_punct('.', Spacing::Alone, span);
    Literal::unsuffixed(inner, span).to_tokens(out_);
    return true;
  }

  TokenStream& out_;
  IndexList& shorthands_;
  syntax::Arena& scratch_;  // the literals read on the way
};

}  // namespace

Result<void> parse_token_expr(Cursor& c, bool begin_expr, syntax::Arena& scratch,
                              TokenStream& tokens, IndexList& shorthands) {
  return TokenExprRewriter(scratch, tokens, shorthands).trees(c, begin_expr);
}

}  // namespace vexil::attr
