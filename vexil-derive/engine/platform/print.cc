#include "platform/print.h"

#include <vector>

namespace vexil {
namespace {

char opening(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis:
      return '(';
    case Delimiter::Brace:
      return '{';
    case Delimiter::Bracket:
      return '[';
    case Delimiter::None:
      break;
  }
  return 0;
}

char closing(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis:
      return ')';
    case Delimiter::Brace:
      return '}';
    case Delimiter::Bracket:
      return ']';
    case Delimiter::None:
      break;
  }
  return 0;
}

class Printer {
 public:
  explicit Printer(size_t trees) { out_.reserve(trees * 4); }

  void open(const TokenTree& group) {
    // An invisible group leaves the spacing of its contents untouched.
    if (group.delimiter == Delimiter::None) return;
    separate();
    out_ += opening(group.delimiter);
    space_ = false;
  }
  void close(const TokenTree& group) {
    if (group.delimiter == Delimiter::None) return;
    out_ += closing(group.delimiter);
    space_ = true;
  }
  void leaf(const TokenTree& t) {
    separate();
    switch (t.kind) {
      case TokenKind::Ident:
        if (t.raw) out_ += "r#";
        out_ += t.text;
        break;
      case TokenKind::Punct:
        out_ += t.ch;
        break;
      case TokenKind::Literal:
        out_ += t.text;
        break;
      case TokenKind::Group:
        break;
    }
    space_ = !(t.kind == TokenKind::Punct && t.spacing == Spacing::Joint);
  }
  std::string take() { return std::move(out_); }

 private:
  void separate() {
    if (space_) out_ += ' ';
  }
  std::string out_;
  bool space_ = false;  // whether the next tree is set off by a space
};

}  // namespace

std::string print(TokenRange range) {
  Printer p(static_cast<size_t>(range.end - range.begin));
  std::vector<const TokenTree*> open;  // groups whose closing delimiter is due
  for (const TokenTree* t = range.begin; t != range.end; ++t) {
    for (; !open.empty() && open.back()->next() == t; open.pop_back()) p.close(*open.back());
    if (t->is_group()) {
      p.open(*t);
      open.push_back(t);
    } else {
      p.leaf(*t);
    }
  }
  for (; !open.empty(); open.pop_back()) p.close(*open.back());
  return p.take();
}

}  // namespace vexil
