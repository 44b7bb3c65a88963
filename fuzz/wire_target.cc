// libFuzzer target over the C interface: wire input as the bridge sends
// it. The mutator works on token trees, so that most inputs stay
// well-formed and reach the parser and the expansion.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "expand_check.h"
#include "platform/wire.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace vexil::fuzz {
namespace {

// Words, literals and punctuation that the derive reacts to.
constexpr std::string_view kWords[] = {
    "error", "source", "from",  "backtrace", "transparent", "fmt",   "Option", "Backtrace",
    "Box",   "dyn",    "Error", "struct",    "enum",        "union", "pub",    "crate",
    "where", "self",   "Self",  "_",         "T",           "U",     "a",      "b",
    "impl",  "for",    "const", "static",    "std",         "core",  "vexil",  "derive",
    "doc",   "repr",   "as",    "move",      "if",          "match", "fn",     "__formatter",
};
constexpr std::string_view kLiterals[] = {
    "\"{}\"",   "\"{a}\"",    "\"{0}\"",       "\"{0:?}\"", "\"{x:#p}\"",  "\"{:?}\"",
    "\"{{}}\"", "\"{a}{b}\"", "\"\\u{202E}\"", "1",         "0",           "'a'",
    "b\"x\"",   "r\"{}\"",    "1u8",           "\"x\"s",    "\"{a:>w$}\"", "\"{:.*}\"",
};
constexpr std::string_view kPuncts = "#<>,:;='&*!?.-+|$@";

enum class Edit { Delete, Duplicate, Insert, Replace, Wrap, Unwrap, Swap, Splice, Respell, Count };

// One edit of `in` at tree `at`, made in one pass that reopens every group,
// so that the groups around an edit keep their sizes right.
class Editor {
 public:
  Editor(const TokenStream& in, std::minstd_rand& rng) : trees_(in.trees()), rng_(rng) {}

  TokenStream apply(size_t at, Edit edit) {
    TokenStream out;
    std::vector<size_t> ends;  // where each open group of `out` closes
    for (size_t k = 0; k < trees_.size();) {
      while (!ends.empty() && ends.back() == k) close(out, ends);
      if (k == at) {
        k = edit_at(out, ends, at, edit);
        at = SIZE_MAX;
        continue;
      }
      copy_entry(out, ends, k++);
    }
    while (!ends.empty()) close(out, ends);
    return out;
  }

 private:
  size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  size_t end_of(size_t k) const { return k + trees_[k].size; }

  void close(TokenStream& out, std::vector<size_t>& ends) {
    out.close_group();
    ends.pop_back();
  }
  // A leaf, or a group's own entry, its contents to follow.
  void copy_entry(TokenStream& out, std::vector<size_t>& ends, size_t k) {
    TokenTree t = trees_[k];
    if (t.is_group()) {
      out.open_group(t.delimiter, t.span);
      ends.push_back(end_of(k));
    } else {
      out.push_tree(t);
    }
  }
  void copy_whole(TokenStream& out, size_t k) {
    out.append(TokenRange{&trees_[k], &trees_[k] + trees_[k].size});
  }
  // A name of the input, where there is one: placeholders and arguments
  // that name fields are what the message rewriting works on.
  std::string_view some_name() {
    const TokenTree& t = trees_[pick(trees_.size())];
    if (t.kind == TokenKind::Ident) return t.text;
    return kWords[pick(std::size(kWords))];
  }
  void push_new_token(TokenStream& out) {
    constexpr std::string_view kSpecs[] = {"", ":?", ":#?", ":p", ":x", ":>8"};
    switch (pick(4)) {
      case 0:
        out.push_new_ident(pick(2) ? some_name() : kWords[pick(std::size(kWords))],
                           Span::call_site());
        break;
      case 1:
        out.push_new_literal(kLiterals[pick(std::size(kLiterals))], Span::call_site());
        break;
      case 2:
        out.push_new_literal(
            "\"{" + std::string(some_name()) + std::string(kSpecs[pick(std::size(kSpecs))]) + "}\"",
            Span::call_site());
        break;
      default:
        out.push_punct(kPuncts[pick(kPuncts.size())], pick(2) ? Spacing::Joint : Spacing::Alone,
                       Span::call_site());
    }
  }
  // The tree after `at`'s siblings, short of its parent's end.
  size_t next_sibling(const std::vector<size_t>& ends, size_t at) const {
    size_t parent_end = ends.empty() ? trees_.size() : ends.back();
    size_t next = end_of(at);
    return next < parent_end ? next : SIZE_MAX;
  }
  // Another spelling of a leaf: bytes mutated, or a word from the list.
  void respell(TokenStream& out, size_t at) {
    TokenTree t = trees_[at];
    if (t.kind == TokenKind::Punct) {
      t.spacing = t.spacing == Spacing::Joint ? Spacing::Alone : Spacing::Joint;
      out.push_tree(t);
      return;
    }
    std::string text(t.text);
    text.resize(text.size() + 8);
    size_t len =
        LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(text.data()), t.text.size(), text.size());
    text.resize(len);
    if (t.kind == TokenKind::Ident)
      out.push_new_ident(text, t.span, t.raw);
    else
      out.push_new_literal(text, t.span);
  }

  // Makes the edit and returns the tree the pass goes on with.
  size_t edit_at(TokenStream& out, std::vector<size_t>& ends, size_t at, Edit edit) {
    const TokenTree& t = trees_[at];
    switch (edit) {
      case Edit::Delete:
        return end_of(at);
      case Edit::Duplicate:
        copy_whole(out, at);
        break;
      case Edit::Insert:
        push_new_token(out);
        break;
      case Edit::Replace:
        push_new_token(out);
        return end_of(at);
      case Edit::Wrap: {
        // Up to three siblings from `at` into a new group.
        size_t last = at;
        for (size_t more = pick(3), next; more > 0; --more, last = next)
          if ((next = next_sibling(ends, last)) == SIZE_MAX) break;
        out.open_group(static_cast<Delimiter>(pick(4)), Span::call_site());
        ends.push_back(end_of(last));
        break;
      }
      case Edit::Unwrap:
        if (!t.is_group()) break;
        return at + 1;
      case Edit::Swap: {
        size_t next = next_sibling(ends, at);
        if (next == SIZE_MAX) break;
        copy_whole(out, next);
        copy_whole(out, at);
        return end_of(next);
      }
      case Edit::Splice:
        copy_whole(out, pick(trees_.size()));
        break;
      case Edit::Respell:
        if (t.is_group()) break;
        respell(out, at);
        return at + 1;
      case Edit::Count:
        break;
    }
    return at_rest(out, ends, at);
  }
  // The tree at `at`, unedited.
  size_t at_rest(TokenStream& out, std::vector<size_t>& ends, size_t at) {
    copy_entry(out, ends, at);
    return at + 1;
  }

  TokenSlice trees_;
  std::minstd_rand& rng_;
};

}  // namespace
}  // namespace vexil::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vexil::fuzz::expand_and_check(data, size);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
  using namespace vexil;
  std::optional<WireInput> in = decode_input(data, size);
  if (!in || in->tokens.empty()) return LLVMFuzzerMutate(data, size, max_size);
  std::minstd_rand rng(seed);
  TokenStream tokens = std::move(in->tokens);
  for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0 && !tokens.empty(); --edits) {
    fuzz::Editor editor(tokens, rng);
    size_t at = rng() % tokens.trees().size();
    auto edit = static_cast<fuzz::Edit>(rng() % static_cast<unsigned>(fuzz::Edit::Count));
    tokens = editor.apply(at, edit);
  }
  std::vector<uint8_t> bytes = encode_input(tokens, in->can_join);
  if (bytes.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::memcpy(data, bytes.data(), bytes.size());
  return bytes.size();
}
