#include "platform/token.h"

#include <cstring>

namespace vexil {

TokenTree& TokenStream::push_blank(TokenKind kind) {
  if (kind == TokenKind::Group) open_groups_.push_back(static_cast<uint32_t>(trees_.size()));
  TokenTree& t = trees_.emplace_back();
  t.kind = kind;
  return t;
}

void TokenStream::push_tree(const TokenTree& tree) {
  if (tree.is_group()) open_groups_.push_back(static_cast<uint32_t>(trees_.size()));
  trees_.push_back(tree);
  if (tree.owned) trees_.back().text = keep(tree.text);
}

std::string_view TextArena::keep(std::string_view text) {
  constexpr size_t kChunk = 4096;
  if (text.empty()) return {};
  if (text.size() > free_.left) {
    if (text.size() > kChunk / 4) {  // a large text gets a chunk of its own
      char* own = new char[text.size()];
      chunks_.push_back(own);
      std::memcpy(own, text.data(), text.size());
      return {own, text.size()};
    }
    chunks_.push_back(new char[kChunk]);
    free_ = {chunks_.back(), kChunk};
  }
  std::memcpy(free_.at, text.data(), text.size());
  std::string_view kept(free_.at, text.size());
  free_.at += text.size();
  free_.left -= text.size();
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
  uint32_t at = open_groups_.back();
  open_groups_.pop_back();
  trees_[at].size = static_cast<uint32_t>(trees_.size() - at);
}

void TokenStream::append(TokenRange range) {
  size_t first = trees_.size();
  trees_.insert(trees_.end(), range.begin, range.end);
  for (size_t i = first; i < trees_.size(); ++i)
    if (trees_[i].owned) trees_[i].text = keep(trees_[i].text);
}

}  // namespace vexil
