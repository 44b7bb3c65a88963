// Token trees in one flat array: a group is followed by its contents, and
// stores how many entries it covers, so any run of sibling trees is a
// contiguous slice that can be copied, printed or parsed again.
#ifndef VEXIL_PLATFORM_TOKEN_H_
#define VEXIL_PLATFORM_TOKEN_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/span.h"

namespace vexil {

enum class TokenKind : uint8_t { Ident, Punct, Literal, Group };
enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };
enum class Spacing : uint8_t { Alone, Joint };

/// Marks a tree that is not a copy of an input tree.
inline constexpr uint32_t kNoOrigin = UINT32_MAX;

struct TokenTree {
  TokenKind kind = TokenKind::Punct;
  bool raw = false;                       // Ident: written `r#name`
  bool owned = false;                     // text kept by the holding stream
  Spacing spacing = Spacing::Alone;       // Punct
  Delimiter delimiter = Delimiter::None;  // Group
  char ch = 0;                            // Punct
  uint32_t size = 1;                      // entries covered, itself included
  uint32_t origin = kNoOrigin;            // index of the input tree this copies
  Span span;                              // Group: the whole group
  Span open, close;                       // Group: the delimiters
  std::string_view text;                  // Ident without `r#`; Literal as written

  const TokenTree* next() const { return this + size; }
  bool is_group() const { return kind == TokenKind::Group; }
  bool is_group(Delimiter d) const { return is_group() && delimiter == d; }
  bool is_punct(char c) const { return kind == TokenKind::Punct && ch == c; }
  /// An identifier spelled `word` and not raw.
  bool is_word(std::string_view word) const {
    return kind == TokenKind::Ident && !raw && text == word;
  }
  /// Span of the first token: a group's opening delimiter.
  Span first_span() const { return is_group() ? open : span; }
  /// Span of the last token: a group's closing delimiter.
  Span last_span() const { return is_group() ? close : span; }
};

/// A default tree, copied rather than constructed: a copy is inline even
/// where the compiler inlines nothing.
inline constexpr TokenTree kBlankTree{};

/// A run of sibling trees; `{}` is the empty one. No default values: every
/// node holds a range, and they would give each node type a constructor.
struct TokenRange {
  const TokenTree* begin;
  const TokenTree* end;

  bool empty() const { return begin == end; }
  /// Entries of the group's contents.
  static TokenRange inside(const TokenTree& group) { return {&group + 1, &group + group.size}; }
};

/// Storage for text made during a call: bump-allocated chunks that never
/// move, so views into them stay valid. Each chunk starts with a pointer to
/// the one made before it, so freeing them needs no container.
class TextArena {
 public:
  TextArena() = default;
  TextArena(TextArena&& other) noexcept
      : last_(other.last_), at_(other.at_), left_(other.left_), next_(other.next_) {
    other.last_ = other.at_ = nullptr;
    other.left_ = other.next_ = 0;
  }
  TextArena& operator=(TextArena&& other) noexcept;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;
  ~TextArena();

  std::string_view keep(std::string_view text);

 private:
  char* chunk(size_t size);
  char* last_ = nullptr;  // the newest chunk
  char* at_ = nullptr;    // free room in the current chunk
  size_t left_ = 0;
  size_t next_ = 0;  // the size of the next shared chunk
};

/// The trees of a stream, read in place.
struct TokenSlice {
  const TokenTree* first;
  size_t count;

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const TokenTree* data() const { return first; }
  const TokenTree* begin() const { return first; }
  const TokenTree* end() const { return first + count; }
  const TokenTree& operator[](size_t i) const { return first[i]; }
  const TokenTree& back() const { return first[count - 1]; }
};

/// An owning sequence of token trees. Text is borrowed from wherever the
/// tree came from (the input buffer, a template literal), which outlives
/// the stream, unless it was made for it: `keep` stores such text, and
/// copying a tree into another stream stores it again there. The trees sit
/// in one buffer of their own: they are trivially copyable, so copying and
/// growing is `memcpy`, with no per-element work even in an unoptimized
/// build.
class TokenStream {
 public:
  TokenStream() = default;
  TokenStream(TokenStream&& other) noexcept { swap(other); }
  TokenStream& operator=(TokenStream&& other) noexcept {
    swap(other);
    return *this;
  }
  TokenStream(const TokenStream& other) { append(other); }
  TokenStream& operator=(const TokenStream& other) {
    if (this != &other) {
      size_ = 0;
      open_ = kNoGroup;
      append(other);
    }
    return *this;
  }
  ~TokenStream();

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  TokenSlice trees() const { return {trees_, size_}; }
  TokenRange range() const { return {trees_, trees_ + size_}; }

  /// Makes room for `n` more trees at once, growing geometrically as
  /// pushing does.
  void reserve_more(size_t n) {
    if (capacity_ - size_ < n) grow(n);
  }

  void push_ident(std::string_view text, Span span, bool raw = false);
  /// Pushes an identifier whose text is copied into this stream.
  void push_new_ident(std::string_view text, Span span, bool raw = false);
  void push_punct(char ch, Spacing spacing, Span span);
  /// Pushes a multi-character operator such as `::` or `->`: every
  /// character but the last is joint.
  void push_op(std::string_view op, Span span);
  void push_literal(std::string_view text, Span span);
  /// Pushes a literal whose text is copied into this stream.
  void push_new_literal(std::string_view text, Span span);
  /// Opens a group; `close_group` ends the innermost open one. Both
  /// delimiters take `span`, as in a group the bridge rebuilds.
  void open_group(Delimiter delimiter, Span span);
  void close_group();
  /// Pushes a tree as given (a leaf, or a group's own entry to be ended by
  /// `close_group`), for readers that number spans and origins themselves.
  void push_tree(const TokenTree& tree);
  /// Appends a default tree of `kind` to fill in place, the fast way for a
  /// reader of many trees; a group must be ended by `close_group`, which
  /// sets its `size`.
  TokenTree& push_blank(TokenKind kind);

  /// The innermost group opened and not yet closed, or null.
  const TokenTree* innermost_open_group() const {
    return open_ == kNoGroup ? nullptr : trees_ + open_;
  }

  /// Gives the leaf at `index` another span; it then goes back as a new
  /// token, no longer as the input tree it copies.
  void set_span(size_t index, Span span) {
    trees_[index].span = span;
    trees_[index].origin = kNoOrigin;
  }

  /// Copies trees, keeping their spans and origins.
  void append(TokenRange range);
  void append(const TokenTree& tree) { append(TokenRange{&tree, tree.next()}); }
  void append(const TokenStream& other) { append(other.range()); }

 private:
  static constexpr uint32_t kNoGroup = UINT32_MAX;
  void open(uint32_t at);
  void grow(size_t n);
  void swap(TokenStream& other) noexcept;
  /// A default tree at the end, for the caller to fill.
  TokenTree& add() {
    if (size_ == capacity_) grow(1);
    TokenTree& t = trees_[size_++];
    t = kBlankTree;
    return t;
  }

  TokenTree* trees_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  // The innermost open group. Until it closes, its `size` holds the index
  // of the group around it, so the open groups need no stack of their own.
  uint32_t open_ = kNoGroup;
  TextArena owned_;
  std::string_view keep(std::string_view text);
};

}  // namespace vexil

#endif  // VEXIL_PLATFORM_TOKEN_H_
