// A list of nodes with the separators written between them, as in
// `a, b, c,` or `Clone + Send`.
#ifndef VEXIL_PLATFORM_SYNTAX_PUNCTUATED_H_
#define VEXIL_PLATFORM_SYNTAX_PUNCTUATED_H_

#include <cassert>
#include <utility>
#include <vector>

#include "platform/token.h"

namespace vexil::syntax {

/// Items of type `T` separated by the punctuation character `Sep`. Each
/// separator is an input token, or null for one added later, which prints
/// with the call-site span.
template <class T, char Sep = ','>
class Punctuated {
 public:
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  const T& operator[](size_t i) const { return items_[i]; }
  T& operator[](size_t i) { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  /// Whether a separator follows the last item.
  bool trailing() const { return !items_.empty() && puncts_.size() == items_.size(); }

  /// Appends an item where one is due: first, or after a separator.
  void push_value(T value) {
    assert(items_.size() == puncts_.size());
    items_.push_back(std::move(value));
  }
  /// Appends the separator after the last item.
  void push_punct(const TokenTree* punct) {
    assert(items_.size() == puncts_.size() + 1);
    puncts_.push_back(punct);
  }
  /// Appends an item, adding a separator first unless the list is empty or
  /// already ends with one.
  void push(T value) {
    if (!items_.empty() && !trailing()) puncts_.push_back(nullptr);
    items_.push_back(std::move(value));
  }

  /// Prints the items with `print(item, out)` and the separators between.
  template <class Print>
  void to_tokens_with(TokenStream& out, Print print) const {
    for (size_t i = 0; i < items_.size(); ++i) {
      print(items_[i], out);
      if (i < puncts_.size()) print_punct(puncts_[i], out);
    }
  }
  void to_tokens(TokenStream& out) const {
    to_tokens_with(out, [](const T& item, TokenStream& o) { item.to_tokens(o); });
  }

 private:
  static void print_punct(const TokenTree* punct, TokenStream& out) {
    if (punct)
      out.append(*punct);
    else
      out.push_punct(Sep, Spacing::Alone, Span::call_site());
  }

  std::vector<T> items_;
  std::vector<const TokenTree*> puncts_;  // puncts_[i] follows items_[i]
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_PUNCTUATED_H_
