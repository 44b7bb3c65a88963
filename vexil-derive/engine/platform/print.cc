#include "platform/print.h"

#include <cstring>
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

// The groups whose closing delimiter is due, innermost last. Most output
// nests only a few levels, so no allocation is needed for those.
class OpenGroups {
 public:
  explicit OpenGroups(const TokenTree* base) : base_(base) {}
  bool empty() const { return depth_ == 0; }
  const TokenTree* back() const {
    return depth_ <= kInline ? inline_[depth_ - 1] : base_ + deep_.back();
  }
  void push(const TokenTree* group) {
    if (depth_ < kInline)
      inline_[depth_] = group;
    else
      deep_.push_back(static_cast<uint32_t>(group - base_));
    ++depth_;
  }
  void pop() {
    if (depth_ > kInline) deep_.pop_back();
    --depth_;
  }

 private:
  static constexpr size_t kInline = 16;
  const TokenTree* base_;
  const TokenTree* inline_[kInline];
  std::vector<uint32_t> deep_;  // offsets from `base_`
  size_t depth_ = 0;
};

// Walks `range` once, handing `sink` each piece of text in order: one walk
// measures the text, the next writes it into place.
template <class Sink>
void print_with(TokenRange range, Sink& sink) {
  bool space = false;  // whether the next tree is set off by a space
  OpenGroups open(range.begin);
  for (const TokenTree* t = range.begin; t != range.end; ++t) {
    for (; !open.empty() && open.back()->next() == t; open.pop()) {
      if (open.back()->delimiter == Delimiter::None) continue;
      sink.put(closing(open.back()->delimiter));
      space = true;
    }
    // An invisible group leaves the spacing of its contents untouched.
    if (t->is_group() && t->delimiter == Delimiter::None) {
      open.push(t);
      continue;
    }
    if (space) sink.put(' ');
    switch (t->kind) {
      case TokenKind::Group:
        sink.put(opening(t->delimiter));
        open.push(t);
        space = false;
        continue;
      case TokenKind::Ident:
        if (t->raw) sink.put("r#");
        sink.put(t->text);
        break;
      case TokenKind::Punct:
        sink.put(t->ch);
        break;
      case TokenKind::Literal:
        sink.put(t->text);
        break;
    }
    space = !(t->kind == TokenKind::Punct && t->spacing == Spacing::Joint);
  }
  for (; !open.empty(); open.pop())
    if (open.back()->delimiter != Delimiter::None) sink.put(closing(open.back()->delimiter));
}

struct Measure {
  size_t size = 0;
  void put(char) { ++size; }
  void put(std::string_view text) { size += text.size(); }
};

struct Fill {
  char* at;
  void put(char c) { *at++ = c; }
  void put(std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  }
};

}  // namespace

std::string print(TokenRange range) {
  std::string out;
  print_to(range, out);
  return out;
}

void print_to(TokenRange range, std::string& out) {
  size_t at = out.size();
  out.resize(at + printed_size(range));
  print_into(range, out.data() + at);
}

size_t printed_size(TokenRange range) {
  Measure measure;
  print_with(range, measure);
  return measure.size;
}

void print_into(TokenRange range, char* out) {
  Fill fill{out};
  print_with(range, fill);
}

}  // namespace vexil
