/*
 * Builds token streams as one growing array, with an arena for the texts a stream owns. Each push
 * writes an entry at the end; a group's entry stays linked to the group around it until
 * `close_group` replaces the link with the real size. Growing may move the trees, so pointers to
 * them last until the next push, while kept texts stay put in their chunks.
 */
#include "platform/token.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace vexil {

static_assert(std::is_trivially_copyable_v<TokenTree>, "streams copy trees as bytes");

TokenStream::~TokenStream() { std::free(trees_); }

// The arena has to travel with the trees, whose owned texts point into it.
void TokenStream::swap(TokenStream& other) noexcept {
  std::swap(trees_, other.trees_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  std::swap(open_, other.open_);
  std::swap(owned_, other.owned_);
}

// Doubles, or more when `n` asks for it. Out of memory is reported as the
// standard containers report it, which the C entry point turns into its
// internal-error status.
void TokenStream::grow(size_t n) {
  // With 16 of 16 entries used, one more gives 32, while 40 more give 56, since doubling would not
  // be enough.
  size_t needed = size_ + n, doubled = 2 * capacity_;
  size_t capacity = needed > doubled ? needed : doubled;
  if (capacity < 16) capacity = 16;
  // The result is held apart from `trees_`: if `realloc` fails, the old buffer is still owned and
  // gets freed by the destructor.
  void* trees = std::realloc(trees_, capacity * sizeof(TokenTree));
  if (!trees) throw std::bad_alloc();
  trees_ = static_cast<TokenTree*>(trees);
  capacity_ = capacity;
}

void TokenStream::open(uint32_t at) {
  trees_[at].size = open_;
  open_ = at;
}

TokenTree& TokenStream::push_blank(TokenKind kind) {
  TokenTree& t = add();
  t.kind = kind;
  if (kind == TokenKind::Group) open(static_cast<uint32_t>(size_ - 1));
  return t;
}

void TokenStream::push_tree(const TokenTree& tree) {
  TokenTree& t = add();
  t = tree;
  if (tree.owned) t.text = keep(tree.text);
  // `open` overwrites the size copied from `tree`, so the one it came with doesn't matter.
  if (tree.is_group()) open(static_cast<uint32_t>(size_ - 1));
}

// The old chunks go to `other`, whose destructor frees them.
TextArena& TextArena::operator=(TextArena&& other) noexcept {
  std::swap(last_, other.last_);
  std::swap(at_, other.at_);
  std::swap(left_, other.left_);
  std::swap(next_, other.next_);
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

// Most arenas keep a few names, so chunks start small and double: a stream
// that keeps one name should not cost a page.
std::string_view TextArena::keep(std::string_view text) {
  constexpr size_t kFirstChunk = 128, kChunk = 4096;
  if (text.empty()) return {};
  if (text.size() > left_) {
    // With nothing kept yet, a 200-byte text gets a 256-byte chunk and sets the next to 512. A
    // text above 1024 bytes that doesn't fit leaves `at_` and `left_` alone, so the current chunk
    // goes on filling.
    if (text.size() > kChunk / 4) {  // a large text gets a chunk of its own
      char* own = chunk(text.size());
      std::memcpy(own, text.data(), text.size());
      return {own, text.size()};
    }
    size_t size = next_ < kFirstChunk ? kFirstChunk : next_;
    while (size < text.size()) size *= 2;
    at_ = chunk(size);
    left_ = size;
    next_ = size < kChunk ? 2 * size : kChunk;
  }
  std::memcpy(at_, text.data(), text.size());
  std::string_view kept(at_, text.size());
  at_ += text.size();
  left_ -= text.size();
  return kept;
}

std::string_view TokenStream::keep(std::string_view text) { return owned_.keep(text); }

void TokenStream::push_ident(std::string_view text, Span span, bool raw) {
  TokenTree& t = add();
  t.kind = TokenKind::Ident;
  t.raw = raw;
  t.span = span;
  t.text = text;
}

void TokenStream::push_new_ident(std::string_view text, Span span, bool raw) {
  push_ident(keep(text), span, raw);
  // The mark makes `append` and `push_tree` store the text again in the stream they copy to;
  // without it the copy would point into this stream's arena.
  trees_[size_ - 1].owned = true;
}

void TokenStream::push_punct(char ch, Spacing spacing, Span span) {
  TokenTree& t = add();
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
  TokenTree& t = add();
  t.kind = TokenKind::Literal;
  t.span = span;
  t.text = text;
}

void TokenStream::push_new_literal(std::string_view text, Span span) {
  push_literal(keep(text), span);
  trees_[size_ - 1].owned = true;
}

void TokenStream::open_group(Delimiter delimiter, Span span) {
  TokenTree& t = add();
  t.kind = TokenKind::Group;
  t.delimiter = delimiter;
  t.span = t.open = t.close = span;
  open(static_cast<uint32_t>(size_ - 1));
}

// Needs an open group. One opened at index 1 and closed when the stream has 4 entries gets size 3.
void TokenStream::close_group() {
  uint32_t at = open_;
  open_ = trees_[at].size;
  trees_[at].size = static_cast<uint32_t>(size_ - at);
}

void TokenStream::append(TokenRange range) {
  size_t n = static_cast<size_t>(range.end - range.begin);
  // Also keeps the null pointers of an empty range away from `memcpy`.
  if (n == 0) return;
  if (capacity_ - size_ < n) {
    // Trees of this stream itself move with the buffer.
    bool own = range.begin >= trees_ && range.begin < trees_ + size_;
    size_t from = own ? static_cast<size_t>(range.begin - trees_) : 0;
    grow(n);
    if (own) range.begin = trees_ + from;
  }
  TokenTree* at = trees_ + size_;
  // Group sizes are relative, so closed groups stay correct at their new place.
  std::memcpy(at, range.begin, n * sizeof(TokenTree));
  size_ += n;
  for (size_t i = 0; i < n; ++i)
    if (at[i].owned) at[i].text = keep(at[i].text);
}

}  // namespace vexil
