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
  explicit Printer(std::string& out) : out_(out) {}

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

 private:
  void separate() {
    if (space_) out_ += ' ';
  }
  std::string& out_;
  bool space_ = false;  // whether the next tree is set off by a space
};

}  // namespace

std::string print(TokenRange range) {
  std::string out;
  out.reserve(static_cast<size_t>(range.end - range.begin) * 4);
  print_to(range, out);
  return out;
}

void print_to(TokenRange range, std::string& out) {
  Printer p(out);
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
}

}  // namespace vexil
