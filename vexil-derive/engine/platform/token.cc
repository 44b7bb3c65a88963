#include "platform/token.h"

#include <cstring>
#include <utility>

namespace vexil {

void TokenStream::open(uint32_t at) {
  trees_[at].size = open_;
  open_ = at;
}

TokenTree& TokenStream::push_blank(TokenKind kind) {
  TokenTree& t = trees_.emplace_back();
  t.kind = kind;
  if (kind == TokenKind::Group) open(static_cast<uint32_t>(trees_.size() - 1));
  return trees_.back();
}

void TokenStream::push_tree(const TokenTree& tree) {
  trees_.push_back(tree);
  if (tree.owned) trees_.back().text = keep(tree.text);
  if (tree.is_group()) open(static_cast<uint32_t>(trees_.size() - 1));
}

TextArena& TextArena::operator=(TextArena&& other) noexcept {
  std::swap(last_, other.last_);
  std::swap(at_, other.at_);
  std::swap(left_, other.left_);
  return *this;
}

TextArena::~TextArena() {
  while (last_) {
    char* prev;
    std::memcpy(&prev, last_, sizeof prev);
    delete[] last_;
    last_ = prev;
  }
}

// A chunk with room for `size` characters after its link to the last one.
char* TextArena::chunk(size_t size) {
  char* block = new char[sizeof(char*) + size];
  std::memcpy(block, &last_, sizeof last_);
  last_ = block;
  return block + sizeof(char*);
}

std::string_view TextArena::keep(std::string_view text) {
  constexpr size_t kChunk = 4096;
  if (text.empty()) return {};
  if (text.size() > left_) {
    if (text.size() > kChunk / 4) {  // a large text gets a chunk of its own
      char* own = chunk(text.size());
      std::memcpy(own, text.data(), text.size());
      return {own, text.size()};
    }
    at_ = chunk(kChunk);
    left_ = kChunk;
  }
  std::memcpy(at_, text.data(), text.size());
  std::string_view kept(at_, text.size());
  at_ += text.size();
  left_ -= text.size();
  return kept;
}

std::string_view TokenStream::keep(std::string_view text) { return owned_.keep(text); }

void TokenStream::push_ident(std::string_view text, Span span, bool raw) {
  TokenTree& t = trees_.emplace_back();
  t.kind = TokenKind::Ident;
  t.raw = raw;
  t.span = span;
  t.text = text;
}

void TokenStream::push_new_ident(std::string_view text, Span span, bool raw) {
  push_ident(keep(text), span, raw);
  trees_.back().owned = true;
}

void TokenStream::push_punct(char ch, Spacing spacing, Span span) {
  TokenTree& t = trees_.emplace_back();
  t.kind = TokenKind::Punct;
  t.ch = ch;
  t.spacing = spacing;
  t.span = span;
}

void TokenStream::push_op(std::string_view op, Span span) {
  for (size_t i = 0; i < op.size(); ++i)
    push_punct(op[i], i + 1 < op.size() ? Spacing::Joint : Spacing::Alone, span);
}

void TokenStream::push_literal(std::string_view text, Span span) {
  TokenTree& t = trees_.emplace_back();
  t.kind = TokenKind::Literal;
  t.span = span;
  t.text = text;
}

void TokenStream::push_new_literal(std::string_view text, Span span) {
  push_literal(keep(text), span);
  trees_.back().owned = true;
}

void TokenStream::open_group(Delimiter delimiter, Span span) {
  TokenTree t;
  t.kind = TokenKind::Group;
  t.delimiter = delimiter;
  t.span = t.open = t.close = span;
  push_tree(t);
}

void TokenStream::close_group() {
  uint32_t at = open_;
  open_ = trees_[at].size;
  trees_[at].size = static_cast<uint32_t>(trees_.size() - at);
}

void TokenStream::append(TokenRange range) {
  size_t first = trees_.size();
  trees_.insert(trees_.end(), range.begin, range.end);
  for (size_t i = first; i < trees_.size(); ++i)
    if (trees_[i].owned) trees_[i].text = keep(trees_[i].text);
}

}  // namespace vexil
