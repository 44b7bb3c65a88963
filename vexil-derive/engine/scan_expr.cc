#include "scan_expr.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/syntax/arena.h"
#include "platform/syntax/lit.h"
#include "platform/syntax/parse.h"
#include "platform/syntax/path.h"
#include "platform/syntax/ty.h"

namespace vexil {
namespace {
// A namespace of its own, so that the short names the rules are written
// with stay apart from the rest of the engine in a unity build.
namespace expr_scanner {

// What a rule tests the next tokens for.
enum class Input : uint8_t {
  Word,           // an identifier of exactly `text`, not raw
  Symbol,         // the punctuation `text`, all but its last character joint
  AnyTree,        // any tree
  BinaryOp,       // one of `kBinaryOps`
  Braces,         // a `{...}` group
  AnyGroup,       // a group of any delimiter
  Name,           // an identifier that is no keyword
  LifetimeToken,  // `'a`
  LiteralToken,   // a literal
  BracesInside,   // a `{...}` group under an open condition
  PathExpr,       // a path expression, or the scan fails
  GenericArgs,    // `::<...>` when `::` follows, or the scan fails
  TypeNoBounds,   // a type without `+`, or the scan fails
  ExprStart,      // a token that can begin an expression
  Always,         // nothing
  EndOrComma,     // the end, or a `,`
};

// The tables, one per place in an expression.
enum Table : uint8_t {
  INIT,
  POSTFIX,
  ASYNC,
  BLOCK,
  BREAK_LABEL,
  BREAK_VALUE,
  CLOSURE,
  CLOSURE_ARGS,
  CLOSURE_RET,
  CONST,
  CONTINUE,
  DOT,
  FOR,
  IF_ELSE,
  IF_THEN,
  METHOD,
  PATH,
  PATTERN,
  RANGE,
  RAW,
  REFERENCE,
  RETURN,
  ATTR,
  LABEL,
  CAST,
  CLOSURE_TYPE,
  kTableCount,
};

enum class Step : uint8_t {
  Goto,   // to `next`
  Enter,  // into a condition, which ends at a brace block
  Leave,  // out of a condition and its blocks
  Done,   // the expression is complete
};

struct Test {
  Input input;
  std::string_view text;  // of `Word` and `Symbol`
};
struct Action {
  Step step;
  Table next;  // unused by `Done`
};
struct Rule {
  Test test;
  Action action;
};

// The rules' vocabulary.
constexpr Test Word(std::string_view text) { return {Input::Word, text}; }
constexpr Test Symbol(std::string_view text) { return {Input::Symbol, text}; }
constexpr Test AnyTree{Input::AnyTree, {}};
constexpr Test BinaryOp{Input::BinaryOp, {}};
constexpr Test Braces{Input::Braces, {}};
constexpr Test AnyGroup{Input::AnyGroup, {}};
constexpr Test Name{Input::Name, {}};
constexpr Test LifetimeToken{Input::LifetimeToken, {}};
constexpr Test LiteralToken{Input::LiteralToken, {}};
constexpr Test BracesInside{Input::BracesInside, {}};
constexpr Test PathExpr{Input::PathExpr, {}};
constexpr Test GenericArgs{Input::GenericArgs, {}};
constexpr Test TypeNoBounds{Input::TypeNoBounds, {}};
constexpr Test ExprStart{Input::ExprStart, {}};
constexpr Test Always{Input::Always, {}};
constexpr Test EndOrComma{Input::EndOrComma, {}};

constexpr Action Goto(Table next) { return {Step::Goto, next}; }
constexpr Action Enter{Step::Enter, INIT};
constexpr Action Leave{Step::Leave, POSTFIX};
constexpr Action Done{Step::Done, INIT};

// Longer operators first, so that `<<=` is not read as `<<` and `=`.
constexpr std::string_view kBinaryOps[] = {
    "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>=", "&&", "||", "<<", ">>",
    "==", "<=", "!=", ">=", "+",  "-",  "*",  "/",  "%",   "^",   "&",  "|",  "<",  ">",
};

// One rule a line, in the order they are tried.
// clang-format off

// The start of an expression.
constexpr Rule kInitRules[] = {
    {AnyGroup, Goto(POSTFIX)},
    {Word("async"), Goto(ASYNC)},
    {Word("break"), Goto(BREAK_LABEL)},
    {Word("const"), Goto(CONST)},
    {Word("continue"), Goto(CONTINUE)},
    {Word("for"), Goto(FOR)},
    {Word("if"), Enter},
    {Word("let"), Goto(PATTERN)},
    {Word("loop"), Goto(BLOCK)},
    {Word("match"), Enter},
    {Word("move"), Goto(CLOSURE)},
    {Word("return"), Goto(RETURN)},
    {Word("static"), Goto(CLOSURE)},
    {Word("unsafe"), Goto(BLOCK)},
    {Word("while"), Enter},
    {Word("yield"), Goto(RETURN)},
    {Word("_"), Goto(POSTFIX)},
    {Symbol("!"), Goto(INIT)},
    {Symbol("#"), Goto(ATTR)},
    {Symbol("&"), Goto(REFERENCE)},
    {Symbol("*"), Goto(INIT)},
    {Symbol("-"), Goto(INIT)},
    {Symbol("..="), Goto(INIT)},
    {Symbol(".."), Goto(RANGE)},
    {Symbol("|"), Goto(CLOSURE_ARGS)},
    {LifetimeToken, Goto(LABEL)},
    {LiteralToken, Goto(POSTFIX)},
    {PathExpr, Goto(PATH)},
};

// After a complete operand.
constexpr Rule kPostfixRules[] = {
    {Word("as"), Goto(CAST)},
    {Symbol("..="), Goto(INIT)},
    {Symbol(".."), Goto(RANGE)},
    {Symbol("."), Goto(DOT)},
    {Symbol("?"), Goto(POSTFIX)},
    {BinaryOp, Goto(INIT)},
    {Symbol("="), Goto(INIT)},
    {BracesInside, Goto(IF_THEN)},
    {AnyGroup, Goto(POSTFIX)},
    {EndOrComma, Done},
};

// After `async`.
constexpr Rule kAsyncRules[] = {
    {Word("move"), Goto(ASYNC)},
    {Symbol("|"), Goto(CLOSURE_ARGS)},
    {Braces, Goto(POSTFIX)},
};

// After `loop`, `unsafe`, or a closure's return type.
constexpr Rule kBlockRules[] = {
    {Braces, Goto(POSTFIX)},
};

// After `break`.
constexpr Rule kBreakLabelRules[] = {
    {LifetimeToken, Goto(BREAK_VALUE)},
    {Always, Goto(BREAK_VALUE)},
};

// After `break` and its label, if any.
constexpr Rule kBreakValueRules[] = {
    {BracesInside, Goto(IF_THEN)},
    {ExprStart, Goto(INIT)},
    {Always, Goto(POSTFIX)},
};

// After `move`, `static`, or the `for<` of a closure.
constexpr Rule kClosureRules[] = {
    {Word("async"), Goto(CLOSURE)},
    {Word("move"), Goto(CLOSURE)},
    {Symbol(","), Goto(CLOSURE)},
    {Symbol(">"), Goto(CLOSURE)},
    {Symbol("|"), Goto(CLOSURE_ARGS)},
    {LifetimeToken, Goto(CLOSURE)},
};

// Inside a closure's parameters.
constexpr Rule kClosureArgsRules[] = {
    {Symbol("|"), Goto(CLOSURE_RET)},
    {AnyTree, Goto(CLOSURE_ARGS)},
};

// After a closure's closing `|`.
constexpr Rule kClosureRetRules[] = {
    {Symbol("->"), Goto(CLOSURE_TYPE)},
    {Always, Goto(INIT)},
};

// After `const`.
constexpr Rule kConstRules[] = {
    {Symbol("|"), Goto(CLOSURE_ARGS)},
    {Braces, Goto(POSTFIX)},
};

// After `continue`.
constexpr Rule kContinueRules[] = {
    {LifetimeToken, Goto(POSTFIX)},
    {Always, Goto(POSTFIX)},
};

// After `.`.
constexpr Rule kDotRules[] = {
    {Word("await"), Goto(POSTFIX)},
    {Name, Goto(METHOD)},
    {LiteralToken, Goto(POSTFIX)},
};

// After `for`.
constexpr Rule kForRules[] = {
    {Symbol("<"), Goto(CLOSURE)},
    {Always, Goto(PATTERN)},
};

// After `else`.
constexpr Rule kIfElseRules[] = {
    {Word("if"), Goto(INIT)},
    {Braces, Leave},
};

// After the block of a condition.
constexpr Rule kIfThenRules[] = {
    {Word("else"), Goto(IF_ELSE)},
    {Always, Leave},
};

// After `.` and a name.
constexpr Rule kMethodRules[] = {
    {GenericArgs, Goto(POSTFIX)},
};

// After a path.
constexpr Rule kPathRules[] = {
    {Symbol("!="), Goto(INIT)},
    {Symbol("!"), Goto(INIT)},
    {BracesInside, Goto(IF_THEN)},
    {Always, Goto(POSTFIX)},
};

// Inside the pattern of `let` or `for`.
constexpr Rule kPatternRules[] = {
    {AnyGroup, Goto(PATTERN)},
    {Word("box"), Goto(PATTERN)},
    {Word("in"), Enter},
    {Word("mut"), Goto(PATTERN)},
    {Word("ref"), Goto(PATTERN)},
    {Word("_"), Goto(PATTERN)},
    {Symbol("!"), Goto(PATTERN)},
    {Symbol("&"), Goto(PATTERN)},
    {Symbol("..="), Goto(PATTERN)},
    {Symbol(".."), Goto(PATTERN)},
    {Symbol("="), Goto(INIT)},
    {Symbol("@"), Goto(PATTERN)},
    {Symbol("|"), Goto(PATTERN)},
    {LiteralToken, Goto(PATTERN)},
    {PathExpr, Goto(PATTERN)},
};

// After `..`.
constexpr Rule kRangeRules[] = {
    {Symbol("..="), Goto(INIT)},
    {Symbol(".."), Goto(RANGE)},
    {Symbol("."), Goto(DOT)},
    {BracesInside, Goto(IF_THEN)},
    {EndOrComma, Done},
    {Always, Goto(INIT)},
};

// After `&raw`.
constexpr Rule kRawRules[] = {
    {Word("const"), Goto(INIT)},
    {Word("mut"), Goto(INIT)},
    {Always, Goto(POSTFIX)},
};

// After `&`.
constexpr Rule kReferenceRules[] = {
    {Word("mut"), Goto(INIT)},
    {Word("raw"), Goto(RAW)},
    {Always, Goto(INIT)},
};

// After `return` or `yield`.
constexpr Rule kReturnRules[] = {
    {ExprStart, Goto(INIT)},
    {Always, Goto(POSTFIX)},
};

// After `#` at the start of an expression.
constexpr Rule kAttrRules[] = {
    {AnyGroup, Goto(INIT)},
};

// After a lifetime at the start of an expression.
constexpr Rule kLabelRules[] = {
    {Symbol(":"), Goto(INIT)},
};

// After `as`.
constexpr Rule kCastRules[] = {
    {TypeNoBounds, Goto(POSTFIX)},
};

// After a closure's `->`.
constexpr Rule kClosureTypeRules[] = {
    {TypeNoBounds, Goto(BLOCK)},
};

// clang-format on

struct TableRules {
  Table table;
  const Rule* rules;
  size_t count;

  const Rule* begin() const { return rules; }
  const Rule* end() const { return rules + count; }
};

template <size_t N>
constexpr TableRules table(Table table, const Rule (&rules)[N]) {
  return {table, rules, N};
}

// Indexed by `Table`.
constexpr TableRules kTables[] = {
    table(INIT, kInitRules),
    table(POSTFIX, kPostfixRules),
    table(ASYNC, kAsyncRules),
    table(BLOCK, kBlockRules),
    table(BREAK_LABEL, kBreakLabelRules),
    table(BREAK_VALUE, kBreakValueRules),
    table(CLOSURE, kClosureRules),
    table(CLOSURE_ARGS, kClosureArgsRules),
    table(CLOSURE_RET, kClosureRetRules),
    table(CONST, kConstRules),
    table(CONTINUE, kContinueRules),
    table(DOT, kDotRules),
    table(FOR, kForRules),
    table(IF_ELSE, kIfElseRules),
    table(IF_THEN, kIfThenRules),
    table(METHOD, kMethodRules),
    table(PATH, kPathRules),
    table(PATTERN, kPatternRules),
    table(RANGE, kRangeRules),
    table(RAW, kRawRules),
    table(REFERENCE, kReferenceRules),
    table(RETURN, kReturnRules),
    table(ATTR, kAttrRules),
    table(LABEL, kLabelRules),
    table(CAST, kCastRules),
    table(CLOSURE_TYPE, kClosureTypeRules),
};

constexpr bool tables_in_order() {
  constexpr size_t kCount = sizeof kTables / sizeof kTables[0];
  for (size_t i = 0; i < kCount; ++i)
    if (kTables[i].table != i) return false;
  return kCount == kTableCount;
}
static_assert(tables_in_order(), "kTables is indexed by Table");

// The keywords that begin expressions; `_` is left out, as it stands only
// on the left of an assignment.
constexpr std::string_view kExprKeywords[] = {
    "async", "break",  "const", "continue", "crate",  "false",  "for",
    "if",    "let",    "loop",  "match",    "move",   "return", "self",
    "Self",  "static", "super", "true",     "unsafe", "while",  "yield",
};

// Whether the next token can begin an expression: a literal; a group,
// macro fragments included; a name or one of `kExprKeywords`; a label; a
// prefix operator `!`, `-`, `*`, `&`, `&&`; a closure's `|` or `||`; a
// range's `..`; a qualified path's `<`; a leading `::`; an attribute's `#`.
bool begins_expr(const Cursor& c) {
  const TokenTree* t = c.peek();
  if (!t) return false;
  switch (t->kind) {
    case TokenKind::Literal:
    case TokenKind::Group:
      return true;
    case TokenKind::Ident:
      if (syntax::accepts_as_ident(*t)) return true;
      for (std::string_view keyword : kExprKeywords)
        if (t->is_word(keyword)) return true;
      return false;
    case TokenKind::Punct:
      break;
  }
  switch (t->ch) {
    case '!':
    case '-':
    case '*':
    case '&':
    case '|':
    case '<':
    case '#':
      return true;
    case '.':
      return syntax::peek_op(c, "..");
    case ':':
      return syntax::peek_op(c, "::");
    case '\'':
      return syntax::Lifetime::peek(c);
    default:
      return false;
  }
}

// Runs the tables over one cursor, counting the conditions still open.
class Scanner {
 public:
  explicit Scanner(Cursor& c) : c_(c) {}

  Result<void> run() {
    Table table = INIT;
    for (;;) {
      const Rule* rule = nullptr;
      VEXIL_TRY(first_passing(table, rule));
      if (!rule) return unsupported();
      const Action& action = rule->action;
      switch (action.step) {
        case Step::Goto:
          break;
        case Step::Enter:
          ++depth_;
          break;
        case Step::Leave:
          assert(depth_ > 0);
          --depth_;
          break;
        case Step::Done:
          if (depth_ > 0) return unsupported();
          return {};
      }
      table = action.next;
    }
  }

 private:
  Error unsupported() const { return syntax::error_at(c_, "unsupported expression"); }

  // The first rule of `table` whose test passes, having consumed what it
  // matched, into `found`; left null when none does.
  Result<void> first_passing(Table table, const Rule*& found) {
    for (const Rule& rule : kTables[table]) {
      bool passed = false;
      VEXIL_TRY(passes(rule.test, passed));
      if (passed) {
        found = &rule;
        return {};
      }
    }
    return {};
  }

  // Tests that parse a node: the parse's error fails the scan.
  Result<void> passes(const Test& test, bool& passed) {
    passed = true;
    switch (test.input) {
      case Input::PathExpr: {
        syntax::ExprPath path{};
        return syntax::ExprPath::read(c_, arena_, path);
      }
      case Input::GenericArgs: {
        if (!syntax::peek_op(c_, "::")) return {};
        const syntax::AngleBracketedGenericArguments* args = nullptr;
        return syntax::AngleBracketedGenericArguments::read(c_, arena_, args);
      }
      case Input::TypeNoBounds: {
        const syntax::Type* ty = nullptr;
        return syntax::read_type_without_plus(c_, arena_, ty);
      }
      default:
        passed = matches(test);
        return {};
    }
  }

  bool matches(const Test& test) {
    const TokenTree* t = c_.peek();
    switch (test.input) {
      case Input::Word:
        return c_.eat_word(test.text);
      case Input::Symbol:
        return syntax::optional_op(c_, test.text) != nullptr;
      case Input::AnyTree:
        return c_.bump() != nullptr;
      case Input::BinaryOp:
        for (std::string_view op : kBinaryOps)
          if (syntax::optional_op(c_, op)) return true;
        return false;
      case Input::Braces:
        return bump_if(t && t->is_group(Delimiter::Brace));
      case Input::AnyGroup:
        return bump_if(t && t->is_group());
      case Input::Name:
        return bump_if(t && syntax::accepts_as_ident(*t));
      case Input::LifetimeToken: {
        syntax::Lifetime lifetime{};
        return syntax::Lifetime::peek(c_) && syntax::Lifetime::read(c_, lifetime).ok();
      }
      case Input::LiteralToken:
        return literal();
      case Input::BracesInside:
        return bump_if(depth_ > 0 && t && t->is_group(Delimiter::Brace));
      case Input::PathExpr:
      case Input::GenericArgs:
      case Input::TypeNoBounds:
        break;  // parsed by `passes`
      case Input::ExprStart:
        return begins_expr(c_);
      case Input::Always:
        return true;
      case Input::EndOrComma:
        return !t || t->is_punct(',');
    }
    return false;
  }

  bool bump_if(bool matched) {
    if (matched) c_.bump();
    return matched;
  }

  // A token that does not read as a literal (a malformed escape) is none.
  bool literal() {
    if (!syntax::Lit::peek(c_)) return false;
    Cursor fork = c_.fork();
    const syntax::Lit* lit = nullptr;
    if (!syntax::Lit::read(fork, arena_, lit).ok()) return false;
    c_.advance_to(fork);
    return true;
  }

  Cursor& c_;
  syntax::Arena arena_;  // the parsed nodes, which nothing keeps
  uint32_t depth_ = 0;   // conditions still waiting for their block
};

}  // namespace expr_scanner
}  // namespace

Result<void> scan_expr(Cursor& c) { return expr_scanner::Scanner(c).run(); }

}  // namespace vexil
